#ifndef MV_TOOLS_VALDOCK_CLIENT_INTERFACE_CATALOG_H_
#define MV_TOOLS_VALDOCK_CLIENT_INTERFACE_CATALOG_H_

#include <string_view>

#include "interfaces/interface_types.h"

namespace mv {

// What the client knows of one class: how to find a method by its name (a
// property get by its property name) and an event by its DISPID. Both
// lookups give null for names and numbers the class does not have.
struct InterfaceCatalog {
  const MethodInfo* (*find_method)(std::string_view name);
  const EventInfo* (*find_event)(DispIdNumber dispid);
  // Whether the class raises events, so that a sink is advised on each of
  // its objects.
  bool has_events;
};

// The catalog of the class with ProgID `prog_id` (with or without its
// version), or null for a class the client has no interface table of.
const InterfaceCatalog* CatalogForProgId(std::string_view prog_id);

}  // namespace mv

#endif  // MV_TOOLS_VALDOCK_CLIENT_INTERFACE_CATALOG_H_
