#ifndef MV_PLATFORM_LISTENER_H_
#define MV_PLATFORM_LISTENER_H_

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/unique_fd.h"

namespace mv {

// Binds the IPv4 socket `fd` to `address` (dotted; empty: every address)
// and `port` (0: one the system chooses). False with errno set; an address
// that is not dotted IPv4 fails with EADDRNOTAVAIL.
[[nodiscard]] bool BindIPv4(int fd, const std::string& address, uint16_t port);

// The local port `fd` is bound to, or 0.
uint16_t LocalPortOf(int fd);

// What one accept(2) on a listening socket came to.
enum class AcceptStatus {
  kAccepted,          // a connection, close-on-exec
  kRetry,             // nothing to take now (interrupted, aborted by the client, none pending)
  kShortOfResources,  // out of descriptors, memory or buffers: passing, wait a little
  kClosed,            // the listener is closed or shut down: stop accepting
};

// Accepts one connection of `listen_fd` (plus SOCK_NONBLOCK when
// `nonblocking`). `peer`, when not null, receives an IPv4 peer's address
// (zeroed for other families).
AcceptStatus AcceptConnection(int listen_fd, bool nonblocking, UniqueFd* connection,
                              sockaddr_in* peer = nullptr);

// The waits of an acceptor that keeps failing for want of resources: `first`,
// doubled on each failure in a row up to `max`. Not thread-safe.
class AcceptBackoff {
 public:
  AcceptBackoff(std::chrono::milliseconds first, std::chrono::milliseconds max)
      : first_(first), max_(max) {}
  // The wait after one more failure.
  std::chrono::milliseconds Next();
  // A connection came: the next failure waits `first` again.
  void Reset() { current_ = std::chrono::milliseconds(0); }

 private:
  const std::chrono::milliseconds first_, max_;
  std::chrono::milliseconds current_{0};
};

}  // namespace mv

#endif  // MV_PLATFORM_LISTENER_H_
