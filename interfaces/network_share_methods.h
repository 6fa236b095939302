#ifndef MV_INTERFACES_NETWORK_SHARE_METHODS_H_
#define MV_INTERFACES_NETWORK_SHARE_METHODS_H_

#include <span>

#include "interfaces/interface_types.h"

namespace mv {

// INetworkShare: the one method through which the server on another PC
// hands over a peer message (nLength bytes carried in byData).
inline constexpr DispIdNumber kDispNetworkShareMessage = 1;

// The methods of INetworkShare in the order of its virtual table.
std::span<const MethodInfo> INetworkShareMethods();

}  // namespace mv

#endif  // MV_INTERFACES_NETWORK_SHARE_METHODS_H_
