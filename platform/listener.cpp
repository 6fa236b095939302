#include "platform/listener.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>

namespace mv {

AcceptStatus AcceptConnection(int listen_fd, bool nonblocking, UniqueFd* connection,
                              sockaddr_in* peer) {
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
    case EWOULDBLOCK:
#endif
      return AcceptStatus::kRetry;
    case EINVAL:
    case EBADF:
    case ENOTSOCK:
      return AcceptStatus::kClosed;
    default:
      return AcceptStatus::kShortOfResources;
  }
}

std::chrono::milliseconds AcceptBackoff::Next() {
  current_ = current_.count() == 0 ? first_ : std::min(current_ * 2, max_);
  return current_;
}

}  // namespace mv
