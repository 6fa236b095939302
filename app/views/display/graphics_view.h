#ifndef MV_APP_VIEWS_DISPLAY_GRAPHICS_VIEW_H_
#define MV_APP_VIEWS_DISPLAY_GRAPHICS_VIEW_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/document_view.h"
#include "app/views/display/display_view_frame.h"
#include "controls/display/graphics_model.h"

namespace mv {

// The buttons of the graph view's toolbar, by key, in order ("" a
// separator), with the string id of each tool tip.
struct GraphicsToolButton {
  const char* key;
  int tip_id;
};
std::span<const GraphicsToolButton> GraphicsToolButtons();

// The toolbar as the view sets it: a button pressed (its property is on)
// and enabled.
class GraphicsToolbar {
 public:
  virtual ~GraphicsToolbar() = default;
  virtual void SetPressed(const std::string& key, bool pressed) = 0;
  virtual void SetEnabled(const std::string& key, bool enabled) = 0;
};

// The graph view frmGraphics without its window: one graphics control,
// the graphics menu and toolbar, unique names, archived time ranges for
// the manual-log retrieval, and its record "WindowGfxView" with the
// translation of channel identifiers of older files. The window, the
// toolbar and the control are not owned; all outlive the view.
class GraphicsView : public DocumentView, private GraphicsEvents {
 public:
  GraphicsView(GraphicsModel* control, DisplayWindow* window, GraphicsToolbar* toolbar,
               DisplayViewHost* host);
  ~GraphicsView() override;

  // --- DocumentView ---
  std::string TypeName() const override { return kGraphicsView; }
  void RefreshContents() override;
  void SilentClose() override { frame_.SilentClose(); }
  void StoreProperties(PropertyBag& bag) override;
  void LoadProperties(const PropertyBag& bag) override;
  void SetUniqueName(const std::string& names) override;
  void SetGraphicsTitle(const std::string& title) override { control_->SetTitleText(title); }
  void SetTimeRange(int64_t start, int64_t end, const std::string& name,
                    const std::vector<int32_t>& channel_ids) override;
  bool HandleMenuCommand(std::string_view member) override;
  std::string Caption() const override { return window_->Title(); }
  // The first Show finishes loading: the title, the flags and the
  // placement (the view counts among the loaded ones by then).
  void Show() override;
  bool Visible() const override { return window_->Visible(); }
  void ShowAndActivate() override { window_->ShowAndActivate(); }

  // --- The forwarded menu members (see menu_members.h) ---
  void GfxMenuOpens();
  void ClearGraph() { control_->ClearGraph(); }
  void LeftAutoscale() { ToggleAutoscale(kAxisLeftY); }
  void RightAutoscale() { ToggleAutoscale(kAxisRightY); }
  void MovingX();
  void ConnectMeasurements();
  void ShowDate();
  void ShowGrid();
  void ShowLegend();
  void ShowTitle();
  void ShowLogValuesOnly();
  void SelectChannels() { Synced(&GraphicsModel::SelectChannels); }
  void Settings() { Synced(&GraphicsModel::ShowSettings); }
  void ZoomBack() { Synced(&GraphicsModel::ZoomBack); }
  void ZoomIn() { Synced(&GraphicsModel::ZoomIn); }
  void ZoomOut() { Synced(&GraphicsModel::ZoomOut); }
  void ExportVisible() { control_->ExportVisible(); }
  void Print() { control_->PrintDisplay(); }
  void Copy() { control_->CopyToClipboard(); }
  // Commands of the toolbar alone.
  void ZoomInX() { Synced(&GraphicsModel::ZoomInX); }
  void ZoomOutX() { Synced(&GraphicsModel::ZoomOutX); }
  void ZoomInY() { Synced(&GraphicsModel::ZoomInY); }
  void ZoomOutY() { Synced(&GraphicsModel::ZoomOutY); }
  void AutoscaleX() { ToggleAutoscale(kAxisX); }
  // The members the view answers, for its test.
  static std::vector<std::string_view> AnsweredMembers();

  // --- The window's side ---
  // A toolbar button was clicked; unknown keys do nothing.
  void ToolbarClick(std::string_view key);
  // The toolbar's state from the control.
  void SyncGraphicsToolbar();
  // Whether the window may close now (see DisplayViewFrame::QueryClose).
  bool QueryClose(bool owner_closing) { return frame_.QueryClose(owner_closing); }
  const DisplayViewFrame& frame() const { return frame_; }
  GraphicsModel& control() { return *control_; }

 private:
  void Load();
  void ToggleAutoscale(int32_t axis);
  // Runs a method of the control, then the toolbar follows.
  void Synced(void (GraphicsModel::*method)());
  // Toggles one Boolean property of the control, then the toolbar follows.
  void Toggle(bool (GraphicsModel::*get)() const, void (GraphicsModel::*set)(bool));
  // GraphicsEvents.
  void NameChanged() override;
  void ExportRequest(int64_t start, int64_t end, bool flag, int32_t number) override;
  void SettingsChanged() override;

  GraphicsModel* control_;
  DisplayWindow* window_;
  GraphicsToolbar* toolbar_;
  DisplayViewHost* host_;
  DisplayViewFrame frame_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_GRAPHICS_VIEW_H_
