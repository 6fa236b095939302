/*
 * Moves bytes over a stream socket until the request is met, the deadline passes, a wake-up is
 * raised, the peer closes or an error occurs. The public calls hand Transfer a small function that
 * makes one system call, given the bytes already moved; Transfer keeps the count and decides
 * whether to retry, wait in WaitReady or stop. A WakeUp is an eventfd polled next to the socket,
 * and it stays raised until Clear.
 */
#include "platform/socket_io.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace mv {
namespace {

// Whether the calls may block in the kernel as the socket does.
bool Blocking(IoDeadline deadline, const WakeUp* wake) {
  // A wake-up rules blocking out because a thread asleep in send or recv wouldn't notice it; poll
  // watches both descriptors.
  return deadline == kNoDeadline && wake == nullptr;
}

// Milliseconds for poll(2): -1 without a deadline, rounded up otherwise so a
// wait never ends just before its deadline and spins.
int PollMillis(IoDeadline deadline) {
  if (deadline == kNoDeadline) return -1;
  const auto left = deadline - std::chrono::steady_clock::now();
  // A deadline already past, kNoWait included, makes poll look once without waiting.
  if (left <= left.zero()) return 0;
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

IoResult Failed(IoStatus status, size_t bytes, int error = 0) { return {status, bytes, error}; }

// One transfer loop for both directions. `some` ends after the first bytes.
template <typename Op>
IoResult Transfer(int fd, size_t size, short events, IoDeadline deadline, const WakeUp* wake,
                  bool some, Op op) {
  const bool blocking = Blocking(deadline, wake);
  // MSG_DONTWAIT applies to the one call, so the descriptor's own blocking mode stays as the
  // caller set it.
  const int flags = MSG_NOSIGNAL | (blocking ? 0 : MSG_DONTWAIT);
  size_t done = 0;
  while (done < size) {
    // The attempt comes before the deadline is looked at, so a kNoWait call still moves what is
    // ready. A wake-up is noticed just when the transfer has to wait.
    const ssize_t n = op(done, flags);
    if (n > 0) {
      done += static_cast<size_t>(n);
      if (some) break;
      continue;
    }
    if (n == 0) return Failed(IoStatus::kClosed, done);  // only recv returns 0
    const int err = errno;
    if (err == EINTR) continue;
    if (!WouldBlock(err)) return Failed(IoStatus::kError, done, err);
    if (blocking) return Failed(IoStatus::kTimedOut, done);  // the socket's own timeout
    // A deadline already gone costs no further system call.
    if (deadline == kNoWait || std::chrono::steady_clock::now() >= deadline) {
      return Failed(IoStatus::kTimedOut, done);
    }
    const IoStatus ready = WaitReady(fd, events, deadline, wake);
    if (ready != IoStatus::kDone) return Failed(ready, done, ready == IoStatus::kError ? errno : 0);
  }
  return {IoStatus::kDone, done, 0};
}

}  // namespace

IoDeadline DeadlineAfter(std::chrono::milliseconds timeout) {
  if (timeout.count() < 0) return kNoDeadline;
  return std::chrono::steady_clock::now() + timeout;
}

// Non-blocking, so Clear on a lowered wake-up returns at once instead of waiting for a signal.
WakeUp::WakeUp() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void WakeUp::Signal() const {
  if (!fd_.valid()) return;
  const uint64_t one = 1;
  (void)!::write(fd_.get(), &one, sizeof one);
}

void WakeUp::Clear() const {
  if (!fd_.valid()) return;
  // One read takes the whole counter back to zero, so a single Clear undoes several Signals.
  uint64_t count = 0;
  (void)!::read(fd_.get(), &count, sizeof count);
}

bool WakeUp::signalled() const {
  if (!fd_.valid()) return false;
  // Polling leaves the counter alone, where a read would lower the wake-up.
  pollfd p{fd_.get(), POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

IoStatus WaitReady(int fd, short events, IoDeadline deadline, const WakeUp* wake) {
  const bool watch_wake = wake != nullptr && wake->ok();
  for (;;) {
    // Set up anew on each pass, with the time left worked out again, so interruptions by signals
    // don't stretch the wait.
    pollfd fds[2] = {{fd, events, 0}, {watch_wake ? wake->fd() : -1, POLLIN, 0}};
    const int n = ::poll(fds, watch_wake ? 2 : 1, PollMillis(deadline));
    if (n < 0) {
      if (errno == EINTR) continue;
      return IoStatus::kError;
    }
    // Checked before the socket, so a raised wake-up wins even when the socket is ready too.
    if (watch_wake && fds[1].revents != 0) return IoStatus::kWoken;
    if (n == 0) return IoStatus::kTimedOut;
    if (fds[0].revents & POLLNVAL) {
      // poll itself succeeds on a bad descriptor, so errno is set by hand for Transfer to report.
      errno = EBADF;
      return IoStatus::kError;
    }
    return IoStatus::kDone;
  }
}

IoResult SendAll(int fd, const void* data, size_t size, IoDeadline deadline, const WakeUp* wake) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  return Transfer(fd, size, POLLOUT, deadline, wake, false, [&](size_t done, int flags) {
    // A 0 must leave here as -1, because Transfer takes 0 to mean that the peer closed.
    const ssize_t n = ::send(fd, bytes + done, size - done, flags);
    if (n == 0) errno = EPIPE;  // no progress on a stream socket: treat as broken
    return n == 0 ? ssize_t{-1} : n;
  });
}

IoResult SendAllParts(int fd, std::span<const uint8_t> head, std::span<const uint8_t> body,
                      IoDeadline deadline, const WakeUp* wake) {
  const std::span<const uint8_t> parts[] = {head, body};
  return SendAllGathered(fd, parts, deadline, wake);
}

IoResult SendAllGathered(int fd, std::span<const std::span<const uint8_t>> parts,
                         IoDeadline deadline, const WakeUp* wake) {
  size_t total = 0;
  for (std::span<const uint8_t> part : parts) total += part.size();
  // The first part not yet wholly sent, and the bytes of the parts before it.
  size_t first = 0;
  size_t before_first = 0;
  return Transfer(fd, total, POLLOUT, deadline, wake, false, [&](size_t done, int flags) {
    // After 6 bytes of parts sized 4 and 10, `first` is 1 and `before_first` 4, so the next call
    // skips 2 bytes of the second part. The position can carry over between calls since `done`
    // doesn't go down.
    while (first < parts.size() && done >= before_first + parts[first].size()) {
      before_first += parts[first].size();
      ++first;
    }
    // Parts beyond this go with a later pass: Transfer sees a short send and calls again.
    constexpr size_t kMaxParts = 64;  // per system call
    iovec vec[kMaxParts];
    size_t count = 0;
    for (size_t i = first; i < parts.size() && count < kMaxParts; ++i) {
      const size_t skip = i == first ? done - before_first : 0;
      // Empty parts take no slot. The part at `first` still has bytes to send, so `count` is at
      // least 1.
      if (parts[i].size() == skip) continue;
      vec[count++] = iovec{const_cast<uint8_t*>(parts[i].data()) + skip, parts[i].size() - skip};
    }
    msghdr message{};
    message.msg_iov = vec;
    message.msg_iovlen = count;
    const ssize_t n = ::sendmsg(fd, &message, flags);
    if (n == 0) errno = EPIPE;  // no progress on a stream socket: treat as broken
    return n == 0 ? ssize_t{-1} : n;
  });
}

IoResult ReceiveExactly(int fd, void* data, size_t size, IoDeadline deadline,
                        const WakeUp* wake) {
  auto* bytes = static_cast<uint8_t*>(data);
  return Transfer(fd, size, POLLIN, deadline, wake, false, [&](size_t done, int flags) {
    // MSG_NOSIGNAL is a flag for sending, so it is taken out for recv.
    return ::recv(fd, bytes + done, size - done, flags & ~MSG_NOSIGNAL);
  });
}

IoResult ReceiveSome(int fd, void* data, size_t size, IoDeadline deadline, const WakeUp* wake) {
  if (size == 0) return {};
  auto* bytes = static_cast<uint8_t*>(data);
  // The count is ignored because the loop ends after the first bytes, so it is still 0 whenever
  // this runs.
  return Transfer(fd, size, POLLIN, deadline, wake, true, [&](size_t, int flags) {
    return ::recv(fd, bytes, size, flags & ~MSG_NOSIGNAL);
  });
}

}  // namespace mv
