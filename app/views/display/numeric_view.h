#ifndef MV_APP_VIEWS_DISPLAY_NUMERIC_VIEW_H_
#define MV_APP_VIEWS_DISPLAY_NUMERIC_VIEW_H_

#include <string>
#include <string_view>
#include <vector>

#include "app/shell/document_view.h"
#include "app/views/display/display_view_frame.h"
#include "controls/display/numerics_model.h"

namespace mv {

// The numeric view frmNumOutput without its window: one numerics control,
// the numerics menu, unique names and its record "WindowNumView" with the
// translation of channel identifiers of older files. The window and the
// control are not owned; both outlive the view.
class NumericView : public DocumentView, private NumericsEvents {
 public:
  NumericView(NumericsModel* control, DisplayWindow* window, DisplayViewHost* host);
  ~NumericView() override;

  std::string TypeName() const override { return kNumericView; }
  void RefreshContents() override;
  void SilentClose() override { frame_.SilentClose(); }
  void StoreProperties(PropertyBag& bag) override;
  void LoadProperties(const PropertyBag& bag) override;
  void SetUniqueName(const std::string& names) override;
  bool HandleMenuCommand(std::string_view member) override;
  std::string Caption() const override { return window_->Title(); }
  // The first Show finishes loading (title, flags, font, placement).
  void Show() override;
  bool Visible() const override { return window_->Visible(); }
  void ShowAndActivate() override { window_->ShowAndActivate(); }

  // --- The forwarded menu members (see menu_members.h) ---
  void NumericsMenuOpens();
  void DataInRows();
  void ShowDateTime();
  void ShowLogValuesOnly();
  void FastRefresh();
  void SelectChannels() { control_->SelectChannels(); }
  void Settings() { control_->ShowSettings(); }
  void Print() { control_->PrintDisplay(); }
  void Copy() { control_->CopyToClipboard(); }
  // The members the view answers, for its test.
  static std::vector<std::string_view> AnsweredMembers();

  bool QueryClose(bool owner_closing) { return frame_.QueryClose(owner_closing); }
  const DisplayViewFrame& frame() const { return frame_; }
  NumericsModel& control() { return *control_; }

 private:
  void Load();
  // NumericsEvents.
  void NameChanged() override;
  void SettingsChanged() override;
  void ConfigureChannelRequest(int32_t id) override;

  NumericsModel* control_;
  DisplayWindow* window_;
  DisplayViewHost* host_;
  DisplayViewFrame frame_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_NUMERIC_VIEW_H_
