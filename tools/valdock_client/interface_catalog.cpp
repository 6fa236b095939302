/*
 * Maps a ProgID to a constant table of lookup functions, through which the session finds methods
 * by name and events by DISPID. CatalogForProgId picks the table, and the functions above it fill
 * the slots. The tables are never copied or freed, so callers may keep the pointer.
 */
#include "tools/valdock_client/interface_catalog.h"

#include "interfaces/class_ids.h"
#include "interfaces/connector_methods.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "interfaces/network_share_methods.h"
#include "interfaces/vchannels_methods.h"

namespace mv {
namespace {

// Has the exact signature that the find_method pointer in InterfaceCatalog requires.
const MethodInfo* FindDataShareMethodByName(std::string_view name) {
  return FindDataShareMethod(name);
}

const EventInfo* FindDataShareEventById(DispIdNumber dispid) {
  return FindDataShareEvent(dispid);
}

const MethodInfo* FindNetworkShareMethod(std::string_view name) {
  for (const MethodInfo& method : INetworkShareMethods()) {
    // The address is used after the return, so the list behind INetworkShareMethods() must outlive
    // this call.
    if (method.name == name) return &method;
  }
  return nullptr;
}

const MethodInfo* FindConnectorMethod(std::string_view name) {
  for (const MethodInfo& method : ConnectorMethods()) {
    if (method.name == name) return &method;
  }
  return nullptr;
}

// Fills the find_event slot, so that it can be called without a null check.
const EventInfo* NoEvent(DispIdNumber) { return nullptr; }

const MethodInfo* FindVChannelsMethodByName(std::string_view name) {
  return FindVChannelsMethod(name);
}

constexpr InterfaceCatalog kDataShare{FindDataShareMethodByName, FindDataShareEventById, true};
constexpr InterfaceCatalog kNetworkShare{FindNetworkShareMethod, NoEvent, false};
constexpr InterfaceCatalog kVChannels{FindVChannelsMethodByName, NoEvent, false};
constexpr InterfaceCatalog kConnector{FindConnectorMethod, NoEvent, false};

}  // namespace

const InterfaceCatalog* CatalogForProgId(std::string_view prog_id) {
  // The comparison is exact, including case; a ProgID spelled otherwise falls through to null.
  if (prog_id == kDataShareProgId || prog_id == kDataShareVersionIndependentProgId) {
    return &kDataShare;
  }
  if (prog_id == kNetworkShareProgId || prog_id == kNetworkShareVersionIndependentProgId) {
    return &kNetworkShare;
  }
  if (prog_id == kVChannelsProgId || prog_id == kVChannelsVersionIndependentProgId) {
    return &kVChannels;
  }
  if (prog_id == kConnectorProgId) return &kConnector;
  return nullptr;
}

}  // namespace mv
