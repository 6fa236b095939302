#ifndef MV_APP_VIEWS_DISPLAY_TRIPS_VIEW_H_
#define MV_APP_VIEWS_DISPLAY_TRIPS_VIEW_H_

#include <string>
#include <string_view>
#include <vector>

#include "app/shell/document_view.h"
#include "app/views/display/display_view_host.h"
#include "app/views/display/display_window.h"
#include "trips_control/vx_trips.h"
#include "trips_control/vx_trips_dispatch.h"

namespace mv {

// The trips view frmSharedTrips without its window: one trips control
// VX_Trips, the trips menu, the title that follows the control's name, the
// record "WindowSharedTripsView" and its own close rule: while the control
// may still start an outside program the window hides instead of closing.
// The control, window and host outlive the view.
class TripsView : public DocumentView {
 public:
  // Loads the view: handles the events of `object` (ChangeName,
  // ConfigChange); the title is the control's name.
  TripsView(VxTripsDispatch* object, DisplayWindow* window, DisplayViewHost* host);
  ~TripsView() override;

  std::string TypeName() const override { return kTripsView; }
  void RefreshContents() override;
  // Closes for good, whatever the control still has to do.
  void SilentClose() override;
  void StoreProperties(PropertyBag& bag) override;
  void LoadProperties(const PropertyBag& bag) override;
  bool HandleMenuCommand(std::string_view member) override;
  std::string Caption() const override { return window_->Title(); }
  void Show() override { window_->Show(); }
  bool Visible() const override { return window_->Visible(); }
  void ShowAndActivate() override { window_->ShowAndActivate(); }

  // --- The forwarded menu members (see menu_members.h) ---
  void TripsMenuOpens();
  void HideWithout() { control_->SetHideTripless(!control_->HideTripless()); }
  void LogActive() { control_->SetLogActive(!control_->LogActive()); }
  void ShowAsHistory() { control_->SetShowAsHistory(!control_->ShowAsHistory()); }
  void SelectChannels() { control_->ShowChannelSelection(); }
  void Settings() { control_->ShowProperties(); }
  // The members the view answers, for its test.
  static std::vector<std::string_view> AnsweredMembers();

  // Whether the window may close now: always when the main window closes
  // it (`owner_closing`) or after SilentClose; otherwise only when the
  // control can close, else the window is hidden and stays loaded.
  bool QueryClose(bool owner_closing);

 private:
  // The control's events.
  void ChangeName();
  void ConfigChange();

  VxTripsDispatch* object_;
  VX_Trips* control_;
  uint32_t cookie_ = 0;
  DisplayWindow* window_;
  DisplayViewHost* host_;
  bool loaded_ = false;
  bool silent_close_ = false;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_TRIPS_VIEW_H_
