#ifndef MV_PLATFORM_IPV4_ADDRESS_H_
#define MV_PLATFORM_IPV4_ADDRESS_H_

#include <netinet/in.h>

#include <string>

namespace mv {

// The IPv4 address of `host`: a dotted address as it stands, otherwise the
// first address the name resolves to. False when it resolves to none.
[[nodiscard]] bool ResolveIPv4(const std::string& host, in_addr* out);

// Whether `address` is one of the IPv4 addresses of `host` (a dotted address
// or a name, every address of the name counts). False when `host` resolves
// to none. Used to check that a connection comes from the host it claims.
[[nodiscard]] bool HostHasIPv4(const std::string& host, const in_addr& address);

}  // namespace mv

#endif  // MV_PLATFORM_IPV4_ADDRESS_H_
