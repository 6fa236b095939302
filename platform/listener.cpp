/*
 * Wraps the socket calls of a listening server: binding, reading back the port and accepting.
 * AcceptConnection sorts the errno of a failed accept into the few outcomes an accept loop acts
 * on, and AcceptBackoff supplies growing waits for the loop to use when resources run short.
 */
#include "platform/listener.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace mv {

bool BindIPv4(int fd, const std::string& address, uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!address.empty() && ::inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) {
    // inet_pton does not set errno for malformed text, so it is set here for the caller to read.
    errno = EADDRNOTAVAIL;
    return false;
  }
  return ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

uint16_t LocalPortOf(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
  return ntohs(sa.sin_port);
}

AcceptStatus AcceptConnection(int listen_fd, bool nonblocking, UniqueFd* connection,
                              sockaddr_in* peer) {
  // Large enough for an address of any family, so the family can be checked before it is read as
  // IPv4.
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  const int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&address), &length,
                           SOCK_CLOEXEC | (nonblocking ? SOCK_NONBLOCK : 0));
  if (fd >= 0) {
    connection->reset(fd);
    if (peer != nullptr) {
      *peer = sockaddr_in{};
      if (address.ss_family == AF_INET) *peer = *reinterpret_cast<const sockaddr_in*>(&address);
    }
    return AcceptStatus::kAccepted;
  }
  switch (errno) {
    case EINTR:
    case ECONNABORTED:
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    // Compiled only where the two values differ, since equal ones would be a duplicate case label.
    case EWOULDBLOCK:
#endif
      return AcceptStatus::kRetry;
    case EINVAL:
    case EBADF:
    case ENOTSOCK:
      return AcceptStatus::kClosed;
    // Any errno not listed above ends up here, so an unforeseen error makes the caller wait rather
    // than stop accepting.
    default:
      return AcceptStatus::kShortOfResources;
  }
}

std::chrono::milliseconds AcceptBackoff::Next() {
  // Zero means no failure since the last Reset. With first 100 ms and max 500 ms the waits are
  // 100, 200, 400, 500, 500.
  current_ = current_.count() == 0 ? first_ : std::min(current_ * 2, max_);
  return current_;
}

}  // namespace mv
