/*
 * Drives another program through an automation object and mirrors its groups into two lists that a
 * window draws. LoadSettings makes the object on demand, and StopProgram or the destructor ends
 * it; the start, stop and balance calls do nothing while it is absent. PollGroups updates the list
 * in place where it can and hands over to RebuildGroupLists when the groups themselves differ.
 * Selections are indexes into the current lists, so a rebuild clears them. Changes reach the
 * window through the callback that Changed calls.
 */
#include "app/views/display/control_panel_view.h"

#include <charconv>

#include "app/document/document_context.h"
#include "app/shell/view_kinds.h"
#include "app/views/display/display_view_frame.h"

namespace mv {
namespace {

constexpr int32_t kTitleId = 1313;
constexpr char kTitle[] = "Quovex NT Control";
constexpr int32_t kCallFailedId = 1497;
constexpr int32_t kCannotBeCreatedId = 1498;
constexpr int kPanelWidth = 5700;
constexpr int kPanelHeight = 4500;

// Group 7 becomes "G7". SelectedGroupNumber skips the one-character prefix to get the number back,
// so both must change together.
std::string GroupKey(int32_t number) { return "G" + std::to_string(number); }
int GroupImage(bool running) { return running ? kGroupRunningImage : kGroupStoppedImage; }

}  // namespace

ControlPanelView::ControlPanelView(DisplayWindow* window, DisplayViewHost* host,
                                   QuovexFactory factory)
    : window_(window), host_(host), factory_(std::move(factory)) {
  const std::string title = DocumentText(kTitleId);
  window_->SetTitle(title.empty() ? kTitle : title);
  window_->Resize(kPanelWidth, kPanelHeight);
}

ControlPanelView::~ControlPanelView() {
  if (remote_ != nullptr) (void)remote_->Quit();
}

// Success and embedded use stay silent. The program's LastError is appended when there is one, so
// call this directly after the call it reports on.
void ControlPanelView::Check(HRESULT hr, const char* what) {
  if (SUCCEEDED(hr) || host_->Embedded()) return;
  std::string text = DocumentTextWith(kCallFailedId, "Quovex NT: |1 failed", what);
  if (remote_ != nullptr && !remote_->LastError().empty()) text += ": " + remote_->LastError();
  host_->ShowError(text);
}

void ControlPanelView::EnsureRemoteObject() {
  if (remote_ != nullptr) return;
  // The text is preset so that a message remains when there is no factory or the factory leaves
  // the string alone. Callers must test remote_ again afterwards, since it can still be null.
  std::string error = DocumentTextOr(kCannotBeCreatedId, "cannot be created");
  if (factory_) remote_ = factory_(&error);
  if (remote_ == nullptr) {
    if (!host_->Embedded()) host_->ShowError("Quovex NT: " + error);
    return;
  }
  // A box set before the object existed was merely stored, so its state is passed on here.
  Check(remote_->SetAppVisible(show_checked_), "AppVisible");
}

void ControlPanelView::SetShowChecked(bool checked) {
  show_checked_ = checked;
  if (remote_ != nullptr) Check(remote_->SetAppVisible(checked), "AppVisible");
  Changed();
}

void ControlPanelView::SelectGroup(int index) {
  selected_group_ = index >= 0 && index < static_cast<int>(items_.size()) ? index : -1;
}

void ControlPanelView::SelectBalanceGroup(int index) {
  selected_balance_ = index >= 0 && index < static_cast<int>(lines_.size()) ? index : -1;
}

void ControlPanelView::LoadSettings() {
  EnsureRemoteObject();
  if (remote_ != nullptr) Check(remote_->LoadSettings(settings_path_), "LoadSettings");
}

void ControlPanelView::StopProgram() {
  if (remote_ == nullptr) return;
  (void)remote_->Quit();
  // The group list keeps its items until the next PollGroups counts zero groups and rebuilds.
  remote_.reset();
}

bool ControlPanelView::SelectedGroupNumber(int16_t* number) const {
  if (selected_group_ < 0) return false;
  const std::string& key = items_[static_cast<size_t>(selected_group_)].key;
  if (key.size() < 2) return false;
  const char* first = key.data() + 1;
  const char* last = key.data() + key.size();
  // The whole rest of the key must be a number that fits int16_t: "G12" gives 12, while "G40000"
  // is out of range and returns false, so no group is started or stopped.
  const auto [end, ec] = std::from_chars(first, last, *number);
  return ec == std::errc() && end == last;
}

void ControlPanelView::StartMeasurement() {
  int16_t number = 0;
  if (remote_ != nullptr && SelectedGroupNumber(&number)) {
    Check(remote_->StartGroup(number), "StartGroup");
  }
}

void ControlPanelView::StopMeasurement() {
  int16_t number = 0;
  if (remote_ != nullptr && SelectedGroupNumber(&number)) {
    Check(remote_->StopGroup(number), "StopGroup");
  }
}

void ControlPanelView::BalanceSelected(int16_t mode) {
  if (remote_ == nullptr || selected_balance_ < 0) return;
  const int32_t data = lines_[static_cast<size_t>(selected_balance_)].data;
  // The list holds 32-bit numbers but the call takes 16 bits; without this test 70000 would be
  // cast to 4464 and address another group.
  if (data < INT16_MIN || data > INT16_MAX) return;
  Check(remote_->BalanceGroup(static_cast<int16_t>(data), mode), "BalanceGroup");
}

void ControlPanelView::PollGroups() {
  std::vector<int32_t> numbers;
  std::vector<std::string> names;
  std::vector<bool> running;
  int32_t n = remote_ != nullptr ? remote_->GetMeasurementGroups(&numbers, &names, &running) : 0;
  // Never past what the program handed back.
  if (n < 0 || static_cast<size_t>(n) > numbers.size() || static_cast<size_t>(n) > names.size() ||
      static_cast<size_t>(n) > running.size()) {
    n = 0;
  }
  // A different count, or a different key at some position below, means the items no longer line
  // up with the groups. Balance groups are read again just in that rebuild.
  if (static_cast<size_t>(n) != items_.size()) {
    RebuildGroupLists();
    return;
  }
  bool changed = false;
  for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
    MeasurementGroupItem& item = items_[i];
    if (item.key != GroupKey(numbers[i])) {
      RebuildGroupLists();
      // The rebuild clears items_, which leaves `item` dangling, so the loop must not go on.
      return;
    }
    // A new name or icon is written in place, which keeps the user's selection.
    if (item.text != names[i]) {
      item.text = names[i];
      changed = true;
    }
    if (item.image != GroupImage(running[i])) {
      item.image = GroupImage(running[i]);
      changed = true;
    }
  }
  if (changed) Changed();
}

void ControlPanelView::RebuildGroupLists() {
  items_.clear();
  lines_.clear();
  selected_group_ = -1;
  selected_balance_ = -1;
  if (remote_ != nullptr) {
    std::vector<int32_t> numbers;
    std::vector<std::string> names;
    std::vector<bool> running;
    const int32_t n = remote_->GetMeasurementGroups(&numbers, &names, &running);
    // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
    // The loop also stops at the shortest list.
    for (size_t i = 0; i < static_cast<size_t>(std::max(n, 0)) && i < numbers.size() &&
                       i < names.size() && i < running.size();
         ++i) {
      items_.push_back({GroupKey(numbers[i]), names[i], GroupImage(running[i])});
    }
    const int32_t m = remote_->GetBalanceGroups(&numbers, &names);
    for (size_t i = 0;
         i < static_cast<size_t>(std::max(m, 0)) && i < numbers.size() && i < names.size(); ++i) {
      lines_.push_back({names[i], numbers[i]});
    }
  }
  Changed();
}

void ControlPanelView::StoreProperties(PropertyBag& bag) {
  DisplayViewFrame(window_, host_).StoreWindowKeys(bag, RecordSectionOf(TypeName()));
  (void)bag.WriteProperty("QVNTSettings", Variant(settings_path_));
  (void)bag.WriteProperty("QVNTVisible", Variant(static_cast<int16_t>(show_checked_ ? 1 : 0)));
}

void ControlPanelView::LoadProperties(const PropertyBag& bag) {
  DisplayViewFrame(window_, host_).LoadWindowKeys(bag);
  std::string path;
  if (FAILED(bag.ReadProperty("QVNTSettings", Variant(std::string())).ToString(&path))) path = "";
  settings_path_ = path;
  // A stored path creates the object and loads the file; an empty one creates nothing here. The
  // visible state follows, so an object just made with the old box state then gets the stored one.
  if (!settings_path_.empty()) LoadSettings();
  int32_t visible = 0;
  if (FAILED(bag.ReadProperty("QVNTVisible", Variant(int16_t{0})).ToInt32(&visible))) visible = 0;
  SetShowChecked(visible != 0);
}

void ControlPanelView::Changed() {
  if (changed_) changed_();
}

}  // namespace mv
