/*
 * Ties one trips control to its window and to the program around it. The control's events set the
 * title and mark the document changed, while menu commands arrive by member name and are looked up
 * in a table of methods. Closing is decided by QueryClose, which may hide the window instead. The
 * event handler holds a bare pointer to the view, so the destructor must end the subscription made
 * in the constructor.
 */
#include "app/views/display/trips_view.h"

#include "app/shell/menu_members.h"
#include "app/shell/menu_receivers.h"
#include "app/shell/view_kinds.h"
#include "app/views/display/display_view_frame.h"
#include "controls/core/event_source.h"
#include "interfaces/vx_trips_members.h"

namespace mv {

TripsView::TripsView(VxTripsDispatch* object, DisplayWindow* window, DisplayViewHost* host)
    : object_(object), control_(&object->control()), window_(window), host_(host) {
  (void)object_->Advise(std::make_shared<FunctionEventSink>([this](DispId dispid,
                                                                   const ArgumentList&) {
                          // One sink receives all events of the object; those with other ids are
                          // answered with S_OK and have no effect.
                          if (dispid == kVxEventChangeName) ChangeName();
                          if (dispid == kVxEventConfigChange) ConfigChange();
                          return S_OK;
                        }),
                        &cookie_);
  window_->SetTitle(control_->Name());
  // Must precede the call below, which does nothing while the flag is false.
  loaded_ = true;
  RefreshContents();
}

TripsView::~TripsView() {
  // The cookie starts at 0, which here stands for no subscription.
  if (cookie_ != 0) (void)object_->Unadvise(cookie_);
}

void TripsView::ChangeName() { window_->SetTitle(control_->Name()); }

void TripsView::ConfigChange() {
  if (host_->DocumentOpen()) host_->MarkDocumentChanged();
}

void TripsView::RefreshContents() {
  if (loaded_) control_->RefreshContents();
}

void TripsView::SilentClose() {
  // Set before Close, so that a QueryClose asked while closing answers true without consulting the
  // control.
  silent_close_ = true;
  window_->Close();
}

bool TripsView::QueryClose(bool owner_closing) {
  if (owner_closing || silent_close_) return true;
  if (control_->CanCloseControl()) return true;
  // The control still has trips to act on: keep it running, out of sight.
  window_->Hide();
  return false;
}

void TripsView::StoreProperties(PropertyBag& bag) {
  // The view keeps no frame of its own; a temporary one writes the window's keys, and
  // LoadProperties reads them the same way.
  DisplayViewFrame(window_, host_).StoreWindowKeys(bag, RecordSectionOf(TypeName()));
  // A hidden view is still a view of the configuration: it comes back shown.
  (void)bag.WriteProperty("Visible", Variant(true));
  (void)control_->StoreProperties(&bag);
}

void TripsView::LoadProperties(const PropertyBag& bag) {
  DisplayViewFrame(window_, host_).LoadWindowKeys(bag);
  bool visible = true;
  // A stored value that does not convert to a boolean counts as shown.
  if (FAILED(bag.ReadProperty("Visible", Variant(true)).ToBool(&visible))) visible = true;
  if (visible) {
    window_->Show();
  } else {
    window_->Hide();
  }
  (void)control_->LoadProperties(bag);
}

void TripsView::TripsMenuOpens() {
  // The toggles change the control and not the menu, so the check marks are read from the control
  // here.
  host_->SetMenuChecked("mnuTripsHideWithout", control_->HideTripless());
  host_->SetMenuChecked("mnuTripsShowAsHistory", control_->ShowAsHistory());
  host_->SetMenuChecked("mnuTripsLogActive", control_->LogActive());
}

namespace {

namespace mm = menu_member;
// HandleMenuCommand and AnsweredMembers use the same table, so an entry added here is both
// answered and listed.
constexpr MenuReceiver<TripsView> kReceivers[] = {
    {mm::kTrips, &TripsView::TripsMenuOpens},
    {mm::kTripsHideWithout, &TripsView::HideWithout},
    {mm::kTripsLogActive, &TripsView::LogActive},
    {mm::kTripsShowAsHistory, &TripsView::ShowAsHistory},
    {mm::kTripsSelectChannels, &TripsView::SelectChannels},
    {mm::kTripsSettings, &TripsView::Settings},
};

}  // namespace

bool TripsView::HandleMenuCommand(std::string_view member) {
  return AnswerMenuCommand<TripsView>(kReceivers, *this, member);
}

std::vector<std::string_view> TripsView::AnsweredMembers() {
  return MembersOf<TripsView>(kReceivers);
}

}  // namespace mv
