/*
 * Resolves hosts to IPv4 addresses through one shared walk, AnyAddressOf, which both public
 * functions call with their own visitor. The visitor's return value ends the walk and becomes the
 * result.
 */
#include "platform/ipv4_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <functional>

namespace mv {
namespace {

// Calls `visit` with each IPv4 address of `host` until it returns true.
bool AnyAddressOf(const std::string& host, const std::function<bool(const in_addr&)>& visit) {
  in_addr direct{};
  // A dotted address is handled without asking the resolver.
  if (::inet_pton(AF_INET, host.c_str(), &direct) == 1) return visit(direct);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Naming one socket type keeps getaddrinfo from listing the same address once per type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return false;
  bool hit = false;
  for (addrinfo* a = found; a != nullptr && !hit; a = a->ai_next) {
    hit = visit(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr);
  }
  ::freeaddrinfo(found);
  return hit;
}

}  // namespace

bool ResolveIPv4(const std::string& host, in_addr* out) {
  return AnyAddressOf(host, [out](const in_addr& a) {
    *out = a;
    // Stops at the first address; when there is none, `out` is left untouched.
    return true;
  });
}

bool HostHasIPv4(const std::string& host, const in_addr& address) {
  // Both sides are in network byte order, so they compare without conversion.
  return AnyAddressOf(host, [&address](const in_addr& a) { return a.s_addr == address.s_addr; });
}

}  // namespace mv
