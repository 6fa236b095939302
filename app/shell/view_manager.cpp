/*
 * Keeps the list of open views and creates, finds and addresses them through it. Create obtains a
 * view from the create hook, lists it, names it where needed and shows it; Terminated takes it out
 * again. The list holds plain pointers and nothing here deletes them, so a view must be reported
 * to Terminated before it is destroyed. Calls to several views go through ForEach, which allows
 * for views that close on the way.
 */
#include "app/shell/view_manager.h"

#include <algorithm>

#include "app/shell/view_kinds.h"

namespace mv {

bool ViewManager::IsKnownType(std::string_view type_name) {
  return FindViewKind(type_name) != nullptr;
}

// Null and views already listed are ignored. Terminated erases one entry only, so a duplicate
// would leave a stale pointer behind.
void ViewManager::Add(DocumentView* view) {
  if (view != nullptr && !Contains(view)) views_.push_back(view);
}

// The pointer is only compared, not followed. A second report of the same view finds nothing and
// does not run the hook again.
void ViewManager::Terminated(DocumentView* view) {
  const auto it = std::find(views_.begin(), views_.end(), view);
  if (it == views_.end()) return;
  views_.erase(it);
  if (active_ == view) active_ = nullptr;
  // Runs last, so the hook already sees the list without the view and no active pointer to it.
  if (hooks_.view_terminated) hooks_.view_terminated();
}

// Null or a view that is not listed clears the active view instead of keeping the former one.
void ViewManager::SetActive(DocumentView* view) { active_ = Contains(view) ? view : nullptr; }

bool ViewManager::Contains(const DocumentView* view) const {
  return std::find(views_.begin(), views_.end(), view) != views_.end();
}

DocumentView* ViewManager::First(const std::string& type_name) const {
  for (DocumentView* view : views_) {
    if (view->TypeName() == type_name) return view;
  }
  return nullptr;
}

// Bringing an existing view to the front does not mark the document as changed; only the way
// through CreateNewForm does.
DocumentView* ViewManager::CreateOrActivateForm(const std::string& type_name) {
  if (DocumentView* view = First(type_name)) {
    view->ShowAndActivate();
    return view;
  }
  return CreateNewForm(type_name);
}

DocumentView* ViewManager::CreateNewForm(const std::string& type_name, bool* component_missing) {
  return Create(type_name, true, component_missing);
}

// Differs from CreateNewForm only in leaving the document's changed flag alone.
DocumentView* ViewManager::CreateInitialForm(const std::string& type_name,
                                             bool* component_missing) {
  return Create(type_name, false, component_missing);
}

DocumentView* ViewManager::Create(const std::string& type_name, bool mark_changed,
                                  bool* component_missing) {
  // Cleared before the first return, so the caller's flag has a defined value on every path.
  if (component_missing != nullptr) *component_missing = false;
  const ViewKind* kind = FindViewKind(type_name);
  if (kind == nullptr || !hooks_.create) return nullptr;
  // The views of a kind that has several are named apart; their captions
  // are gathered before the new view is loaded.
  const bool named = !SingleInstance(*kind);
  const std::string names = named ? GetFormCaptions(type_name) : std::string();
  const ViewCreation made = hooks_.create(type_name);
  if (made.view == nullptr) {
    // A missing component is reported to the hook and to the caller, and the document is not
    // marked as changed.
    if (made.component_missing) {
      if (hooks_.report_missing_components) hooks_.report_missing_components();
      if (component_missing != nullptr) *component_missing = true;
      return nullptr;
    }
    // Any other failure to make a view leaves it out; the document counts
    // as changed all the same.
    if (mark_changed && hooks_.mark_document_changed) hooks_.mark_document_changed();
    return nullptr;
  }
  // The view is listed before it is named and shown, so calls that come back to the manager during
  // Show already find it. The captions in `names` were gathered earlier and do not include its
  // own.
  Add(made.view);
  if (named) made.view->SetUniqueName(names);
  made.view->Show();
  if (mark_changed && hooks_.mark_document_changed) hooks_.mark_document_changed();
  return made.view;
}

// True from the second view of the type on; a single view gives false.
bool ViewManager::HasForm(const std::string& type_name) const {
  return std::count_if(views_.begin(), views_.end(), [&](const DocumentView* view) {
           return view->TypeName() == type_name;
         }) >= 2;
}

// Closes the earliest added view of the type; others of the same type stay open.
void ViewManager::CloseForm(const std::string& type_name) {
  if (DocumentView* view = First(type_name)) view->SilentClose();
}

// Bars enclose each caption, as in "|Graph 1|Graph 12|", so a search for "|Graph 1|" does not hit
// the longer name. Without views the result is "|".
std::string ViewManager::GetFormCaptions(const std::string& type_name) const {
  std::string captions = "|";
  for (const DocumentView* view : views_) {
    if (view->TypeName() == type_name) captions += view->Caption() + "|";
  }
  return captions;
}

void ViewManager::ForEach(const std::string& type_name,
                          const std::function<void(DocumentView*)>& call) {
  // A call may close views, and Terminated then erases from views_, which would upset a loop over
  // the list itself. The loop runs over a copy and skips views that have left the list meanwhile;
  // views added during the loop are not visited. An empty type name stands for every type.
  const std::vector<DocumentView*> snapshot = views_;
  for (DocumentView* view : snapshot) {
    if (!Contains(view)) continue;
    if (!type_name.empty() && view->TypeName() != type_name) continue;
    call(view);
  }
}

void ViewManager::UpdateValues(int32_t channel_id) {
  ForEach(kChannelTableView, [&](DocumentView* view) { view->UpdateValues(channel_id); });
}

void ViewManager::SetGraphicsTitles(const std::string& title) {
  ForEach(kGraphicsView, [&](DocumentView* view) { view->SetGraphicsTitle(title); });
}

void ViewManager::RefreshConnections() {
  ForEach(kDeviceTreeView, [](DocumentView* view) { view->RefreshConnection(); });
}

void ViewManager::RefreshAllContents() {
  ForEach("", [](DocumentView* view) { view->RefreshContents(); });
}

void ViewManager::SilentCloseAll() {
  ForEach("", [](DocumentView* view) { view->SilentClose(); });
}

// The records come in the order in which the views were added, each from a property bag of its
// own.
std::vector<std::vector<uint8_t>> ViewManager::StoreViewRecords() {
  std::vector<std::vector<uint8_t>> records;
  ForEach("", [&](DocumentView* view) {
    PropertyBag bag;
    view->StoreProperties(bag);
    records.push_back(bag.Contents());
  });
  return records;
}

// False means either that no view is active or that the active one did not handle the member.
bool ViewManager::ForwardToActive(std::string_view member) {
  return active_ != nullptr && active_->HandleMenuCommand(member);
}

}  // namespace mv
