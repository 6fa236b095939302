/*
 * Keeps a list of maker functions by view type name and calls the matching one to create a view.
 * Names are checked at registration, so lookups only compare strings.
 */
#include "app/main_window/view_registry.h"

#include "app/shell/view_kinds.h"

namespace mv {

bool ViewRegistry::Register(std::string_view type_name, ViewMaker make) {
  // Refusing an empty function here lets Make call an entry without testing it.
  if (FindViewKind(type_name) == nullptr || !make) return false;
  for (Entry& entry : makers_) {
    if (entry.type_name == type_name) {
      // Replacing in place keeps one entry per name, so the latest maker is the one found.
      entry.make = std::move(make);
      return true;
    }
  }
  makers_.push_back(Entry{std::string(type_name), std::move(make)});
  return true;
}

DocumentView* ViewRegistry::Make(std::string_view type_name, const ViewPlace& place) const {
  for (const Entry& entry : makers_) {
    if (entry.type_name == type_name) return entry.make(place);
  }
  return nullptr;
}

bool ViewRegistry::Has(std::string_view type_name) const {
  for (const Entry& entry : makers_) {
    if (entry.type_name == type_name) return true;
  }
  return false;
}

}  // namespace mv
