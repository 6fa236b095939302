/*
 * Runs the load, edit and apply cycle that subclasses fill in through Load, Save and Applied, and
 * keeps the page factories by id. While loading_ is set MarkDirty does nothing, so filling the
 * editors leaves the page clean.
 */
#include "controls/core/qt/property_page.h"

#include <map>
#include <mutex>

namespace mv {

void PropertyPage::SetObjects(std::vector<std::shared_ptr<ControlObject>> objects) {
  objects_ = std::move(objects);
  loading_ = true;
  if (!objects_.empty() && objects_.front() != nullptr) Load(*objects_.front());
  loading_ = false;
  SetDirty(false);
}

bool PropertyPage::Apply(std::string* error) {
  if (!dirty_) return true;
  for (const auto& object : objects_) {
    if (object == nullptr) continue;
    std::string why;
    if (FAILED(Save(*object, &why))) {
      if (error != nullptr) *error = why;
      return false;
    }
  }
  // Runs before the page turns clean, so a slot on DirtyChanged already finds the subclass's own
  // state reset.
  Applied();
  SetDirty(false);
  return true;
}

void PropertyPage::MarkDirty() {
  if (!loading_) SetDirty(true);
}

void PropertyPage::SetDirty(bool dirty) {
  if (dirty_ == dirty) return;
  dirty_ = dirty;
  emit DirtyChanged(dirty);
}

namespace {

std::mutex& PagesMutex() {
  // Never deleted, so it outlives the destruction of other statics at exit.
  static std::mutex* mutex = new std::mutex;
  return *mutex;
}

std::map<std::string, PropertyPageFactory>& Pages() {
  static auto* pages = new std::map<std::string, PropertyPageFactory>;
  return *pages;
}

}  // namespace

void RegisterPropertyPage(const std::string& page_id, PropertyPageFactory factory) {
  std::lock_guard lock(PagesMutex());
  Pages()[page_id] = std::move(factory);
}

PropertyPage* CreatePropertyPage(const std::string& page_id, QWidget* parent) {
  PropertyPageFactory factory;
  {
    std::lock_guard lock(PagesMutex());
    auto it = Pages().find(page_id);
    if (it == Pages().end()) return nullptr;
    factory = it->second;
  }
  // Called without the lock, since a factory may register pages itself and std::mutex is not
  // recursive.
  return factory ? factory(parent) : nullptr;
}

}  // namespace mv
