#ifndef MV_APP_VIEWS_DISPLAY_CONTROL_PANEL_VIEW_H_
#define MV_APP_VIEWS_DISPLAY_CONTROL_PANEL_VIEW_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/document_view.h"
#include "app/views/display/display_view_host.h"
#include "app/views/display/display_window.h"
#include "controls/quovex/quovex_automation.h"

namespace mv {

// Milliseconds between two polls of the program's groups.
inline constexpr int kControlPanelPollMs = 300;
// Icons of measurement groups.
inline constexpr int kGroupRunningImage = 1;
inline constexpr int kGroupStoppedImage = 2;

// An item of the measurement-group list: key "G<number>", the name, the icon.
struct MeasurementGroupItem {
  std::string key;
  std::string text;
  int image = kGroupStoppedImage;
  bool operator==(const MeasurementGroupItem&) const = default;
};

// A line of the balance-group list with the group number as its item data.
struct BalanceGroupLine {
  std::string text;
  int32_t data = 0;
  bool operator==(const BalanceGroupLine&) const = default;
};

// The control panel frmQVNTControl without its window: it drives the other
// measurement program through its automation object (made on demand, never
// at load), keeps the settings file box, the show box and the two group
// lists that the window shows, polls the groups and keeps its record
// "WindowQVNTView". Closing the view ends the program it drives. The window
// and host outlive the view.
class ControlPanelView : public DocumentView {
 public:
  ControlPanelView(DisplayWindow* window, DisplayViewHost* host, QuovexFactory factory);
  // Unload: ends the program when the view holds its object.
  ~ControlPanelView() override;

  std::string TypeName() const override { return kControlPanelView; }
  void RefreshContents() override {}
  void SilentClose() override { window_->Close(); }
  void StoreProperties(PropertyBag& bag) override;
  void LoadProperties(const PropertyBag& bag) override;
  std::string Caption() const override { return window_->Title(); }
  void Show() override { window_->Show(); }
  bool Visible() const override { return window_->Visible(); }
  void ShowAndActivate() override { window_->ShowAndActivate(); }

  // --- The window's controls ---
  const std::string& settings_path() const { return settings_path_; }
  void SetSettingsPath(const std::string& path) { settings_path_ = path; }
  bool show_checked() const { return show_checked_; }
  // A change of the box acts as a click on it.
  void SetShowChecked(bool checked);
  const std::vector<MeasurementGroupItem>& measurement_groups() const { return items_; }
  const std::vector<BalanceGroupLine>& balance_groups() const { return lines_; }
  int selected_group() const { return selected_group_; }
  int selected_balance() const { return selected_balance_; }
  // 0-based; -1 or out of range selects nothing.
  void SelectGroup(int index);
  void SelectBalanceGroup(int index);
  // Called after the lists or boxes changed (the window redraws them).
  void SetChanged(std::function<void()> changed) { changed_ = std::move(changed); }

  // --- The buttons ---
  void LoadSettings();           // cmdLoad
  void StopProgram();            // cmdStopQVNT
  void StartMeasurement();       // cmdStartMeas
  void StopMeasurement();        // cmdStop
  void Balance() { BalanceSelected(1); }  // cmdBalance
  void Zero() { BalanceSelected(0); }     // cmdZero
  // Timer1: polls the measurement groups.
  void PollGroups();

  bool has_program() const { return remote_ != nullptr; }

 private:
  void EnsureRemoteObject();
  void RebuildGroupLists();
  // The group number of the selected item's key; false without one.
  bool SelectedGroupNumber(int16_t* number) const;
  void BalanceSelected(int16_t mode);
  // Reports a failed call of the program.
  void Check(HRESULT hr, const char* what);
  void Changed();

  DisplayWindow* window_;
  DisplayViewHost* host_;
  QuovexFactory factory_;
  std::shared_ptr<QuovexAutomation> remote_;
  std::string settings_path_;
  bool show_checked_ = false;
  std::vector<MeasurementGroupItem> items_;
  std::vector<BalanceGroupLine> lines_;
  int selected_group_ = -1;
  int selected_balance_ = -1;
  std::function<void()> changed_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_CONTROL_PANEL_VIEW_H_
