#ifndef MV_INTERFACES_CONNECTOR_METHODS_H_
#define MV_INTERFACES_CONNECTOR_METHODS_H_

#include <span>

#include "interfaces/interface_types.h"

namespace mv {

// Identities of the main program's type library and its one creatable
// class. They are written into the registry and travel between programs, so
// they never change.
inline constexpr char kTessavoLibId[] = "{10960B2A-40CF-4449-8E7B-FC5BBEB5EE3B}";
inline constexpr char kTessavoLibHelp[] = "Tessavo 107.0 Type Library";
// The application identity of the main program's process (its class's).
inline constexpr char kTessavoAppId[] = "{5B3F13BD-BCB4-4F15-80B2-416231CB217F}";
inline constexpr char kTessavoAppName[] = "Tessavo";

inline constexpr char kConnectorClsid[] = "{5B3F13BD-BCB4-4F15-80B2-416231CB217F}";
inline constexpr char kConnectorIid[] = "{E9B003A1-45CC-4103-B335-5CC1F45F06A4}";
inline constexpr char kEFunctionCodesId[] = "{2232687C-FFF9-4E65-883E-43F68DDCDBF3}";
inline constexpr char kConnectorProgId[] = "Tessavo.Connector";
inline constexpr char kConnectorDescription[] = "Connector Class";

// _Connector: one method, PerformFunction(FunctionCode, Parameter) -> long.
inline constexpr DispIdNumber kDispPerformFunction = 0x60030000;

// The methods of _Connector in the order of its virtual table.
std::span<const MethodInfo> ConnectorMethods();

}  // namespace mv

#endif  // MV_INTERFACES_CONNECTOR_METHODS_H_
