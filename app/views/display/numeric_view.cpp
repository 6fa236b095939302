/*
 * Joins a numerics control to its window, the numerics menu and the document. The first Show loads
 * the view; menu commands are looked up in kReceivers and run the method listed there, most of
 * which change the control. The control's events come back through NameChanged and
 * SettingsChanged, which update the title and mark the document. Placement and the stored record
 * go through frame_.
 */
#include "app/views/display/numeric_view.h"

#include "app/shell/menu_members.h"
#include "app/shell/menu_receivers.h"
#include "app/shell/view_kinds.h"

namespace mv {
namespace {

constexpr char kNumericsFontName[] = "Arial";
constexpr double kNumericsFontSize = 16;

}  // namespace

NumericView::NumericView(NumericsModel* control, DisplayWindow* window, DisplayViewHost* host)
    : control_(control), window_(window), host_(host), frame_(window, host) {
  control_->SetEvents(this);
}

// Unhooks the view so that the control keeps no pointer to a destroyed object.
NumericView::~NumericView() { control_->SetEvents(nullptr); }

void NumericView::Show() {
  if (!frame_.loaded()) Load();
  window_->Show();
}

void NumericView::Load() {
  window_->SetTitle(control_->Name());
  // Marked before the placement below is worked out, which asks the host whether a numeric view
  // form exists.
  frame_.MarkLoaded();
  control_->Font() = NumericsFont{kNumericsFontName, kNumericsFontSize};
  frame_.Place(NumericViewPlacement(host_->HasForm(kNumericView), host_->MainInnerSize()));
}

void NumericView::RefreshContents() {
  // A refresh before the first Show does nothing.
  if (frame_.loaded()) control_->RefreshDisplay();
}

void NumericView::StoreProperties(PropertyBag& bag) {
  frame_.StoreRecord(bag, RecordSectionOf(TypeName()), *control_);
}

void NumericView::LoadProperties(const PropertyBag& bag) {
  frame_.LoadRecord(bag, *control_);
}

void NumericView::SetUniqueName(const std::string& names) {
  // The title is not set here; it follows when the control reports NameChanged.
  control_->SetName(UniqueViewName(control_->Name(), names));
}

void NumericView::NumericsMenuOpens() {
  // The check marks are read from the control each time the menu opens, so the toggles below need
  // not touch them.
  host_->SetMenuChecked("mnuNumDataInRows", control_->DataInRows());
  host_->SetMenuChecked("mnuNumShowLogValuesOnly", control_->LogValuesOnly());
  host_->SetMenuChecked("mnuNumShowDateTime", control_->ShowDateTime());
  host_->SetMenuChecked("mnuNumFastRefresh", control_->FastRefresh());
}

void NumericView::DataInRows() { control_->SetDataInRows(!control_->DataInRows()); }
void NumericView::ShowDateTime() { control_->SetShowDateTime(!control_->ShowDateTime()); }
void NumericView::ShowLogValuesOnly() {
  control_->SetLogValuesOnly(!control_->LogValuesOnly());
}
void NumericView::FastRefresh() { control_->SetFastRefresh(!control_->FastRefresh()); }

namespace {

namespace mm = menu_member;
// HandleMenuCommand and AnsweredMembers both read this table, so a command added here is answered
// and listed alike.
constexpr MenuReceiver<NumericView> kReceivers[] = {
    {mm::kNumerics, &NumericView::NumericsMenuOpens},
    {mm::kNumDataInRows, &NumericView::DataInRows},
    {mm::kNumShowDateTime, &NumericView::ShowDateTime},
    {mm::kNumShowLogValuesOnly, &NumericView::ShowLogValuesOnly},
    {mm::kNumFastRefresh, &NumericView::FastRefresh},
    {mm::kNumSelectChannels, &NumericView::SelectChannels},
    {mm::kNumSettings, &NumericView::Settings},
    {mm::kFilePrint, &NumericView::Print},
    {mm::kEditCopy, &NumericView::Copy},
};

}  // namespace

bool NumericView::HandleMenuCommand(std::string_view member) {
  return AnswerMenuCommand<NumericView>(kReceivers, *this, member);
}

std::vector<std::string_view> NumericView::AnsweredMembers() {
  return MembersOf<NumericView>(kReceivers);
}

void NumericView::NameChanged() { window_->SetTitle(control_->Name()); }

void NumericView::SettingsChanged() {
  // A setting changed while no document is open marks nothing.
  if (host_->DocumentOpen()) host_->MarkDocumentChanged();
}

void NumericView::ConfigureChannelRequest(int32_t id) { host_->ConfigureChannel(id); }

}  // namespace mv
