#include "app/views/display/numeric_view.h"

namespace mv {
namespace {

constexpr char kNumericsFontName[] = "Arial";
constexpr double kNumericsFontSize = 16;

}  // namespace

NumericView::NumericView(NumericsModel* control, DisplayWindow* window, DisplayViewHost* host)
    : control_(control), window_(window), host_(host), frame_(window, host) {
  control_->SetEvents(this);
}

NumericView::~NumericView() { control_->SetEvents(nullptr); }

void NumericView::Show() {
  if (!frame_.loaded()) Load();
  window_->Show();
}

void NumericView::Load() {
  window_->SetTitle(control_->Name());
  frame_.MarkLoaded();
  control_->Font() = NumericsFont{kNumericsFontName, kNumericsFontSize};
  frame_.Place(NumericViewPlacement(host_->HasForm(kNumericView), host_->MainInnerSize()));
}

void NumericView::RefreshContents() {
  if (frame_.loaded()) control_->RefreshDisplay();
}

void NumericView::StoreProperties(PropertyBag& bag) {
  frame_.StoreWindowKeys(bag, kNumericSection);
  control_->SaveToBag(bag);
}

void NumericView::LoadProperties(const PropertyBag& bag) {
  frame_.LoadWindowKeys(bag);
  const ControlLoadRule rule = ChooseControlLoad(*host_);
  if (rule.mapped) {
    control_->LoadFromBagMapped(bag, rule.base_id, rule.source_mask);
  } else {
    control_->LoadFromBag(bag);
  }
}

void NumericView::SetUniqueName(const std::string& names) {
  control_->SetName(UniqueViewName(control_->Name(), names));
}

bool NumericView::HandleMenuCommand(std::string_view member) {
  NumericsModel& c = *control_;
  if (member == "mnuNumerics_Click") {
    host_->SetMenuChecked("mnuNumDataInRows", c.DataInRows());
    host_->SetMenuChecked("mnuNumShowLogValuesOnly", c.LogValuesOnly());
    host_->SetMenuChecked("mnuNumShowDateTime", c.ShowDateTime());
    host_->SetMenuChecked("mnuNumFastRefresh", c.FastRefresh());
  } else if (member == "mnuNumDataInRows_Click") {
    c.SetDataInRows(!c.DataInRows());
  } else if (member == "mnuNumShowDateTime_Click") {
    c.SetShowDateTime(!c.ShowDateTime());
  } else if (member == "mnuNumShowLogValuesOnly_Click") {
    c.SetLogValuesOnly(!c.LogValuesOnly());
  } else if (member == "mnuNumFastRefresh_Click") {
    c.SetFastRefresh(!c.FastRefresh());
  } else if (member == "mnuNumSelectChannels_Click") {
    c.SelectChannels();
  } else if (member == "mnuNumSettings_Click") {
    c.ShowSettings();
  } else if (member == "mnuFilePrint_Click") {
    c.PrintDisplay();
  } else if (member == "mnuEditCopy_Click") {
    c.CopyToClipboard();
  } else {
    return false;
  }
  return true;
}

void NumericView::NameChanged() { window_->SetTitle(control_->Name()); }

void NumericView::SettingsChanged() {
  if (host_->DocumentOpen()) host_->MarkDocumentChanged();
}

void NumericView::ConfigureChannelRequest(int32_t id) { host_->ConfigureChannel(id); }

}  // namespace mv
