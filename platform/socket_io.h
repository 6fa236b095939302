#ifndef MV_PLATFORM_SOCKET_IO_H_
#define MV_PLATFORM_SOCKET_IO_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/unique_fd.h"

namespace mv {

// Sending and receiving on a stream socket with a deadline and a wake-up:
// the one place that loops over send(2)/recv(2), retries EINTR and short
// transfers, never raises SIGPIPE and waits with poll(2).

using IoDeadline = std::chrono::steady_clock::time_point;
// No limit: the calls block as the socket does (its SO_RCVTIMEO and
// SO_SNDTIMEO, when set, end them with kTimedOut).
inline constexpr IoDeadline kNoDeadline = IoDeadline::max();

// Only what can move at once: a zero-wait attempt (a deadline long past).
inline constexpr IoDeadline kNoWait{};

// The deadline `timeout` from now; a negative timeout means kNoDeadline.
IoDeadline DeadlineAfter(std::chrono::milliseconds timeout);

// Something another thread raises to end every wait on it at once (an
// eventfd). It stays raised until Clear, so later waits end at once too.
class WakeUp {
 public:
  WakeUp();
  WakeUp(const WakeUp&) = delete;
  WakeUp& operator=(const WakeUp&) = delete;

  // False when the descriptor could not be made; such a wake-up never fires.
  [[nodiscard]] bool ok() const { return fd_.valid(); }
  // Raises it. Thread-safe and async-signal-safe.
  void Signal() const;
  // Lowers it again.
  void Clear() const;
  // Whether it is raised now (looks without waiting).
  bool signalled() const;
  // Readable while raised; for poll sets of callers with more to watch.
  int fd() const { return fd_.get(); }

 private:
  UniqueFd fd_;
};

enum class IoStatus {
  kDone,      // everything asked for moved (ReceiveSome: at least one byte)
  kTimedOut,  // the deadline passed (or the socket's own timeout)
  kWoken,     // the wake-up was raised
  kClosed,    // the peer closed its end (receiving only)
  kError,     // a socket error; `error` holds its errno
};

struct IoResult {
  IoStatus status = IoStatus::kDone;
  size_t bytes = 0;  // moved before `status` (kClosed with 0: closed before the first byte)
  int error = 0;     // errno of kError
};

// Waits until `fd` is ready for `events` (POLLIN/POLLOUT; an error or hang-up
// counts as ready, so the next call reports it), the deadline passes or
// `wake` (may be null) is raised. kDone when ready.
IoStatus WaitReady(int fd, short events, IoDeadline deadline, const WakeUp* wake);

// Sends all `size` bytes of `data`.
IoResult SendAll(int fd, const void* data, size_t size, IoDeadline deadline,
                 const WakeUp* wake = nullptr);
// Sends all of `head`, then all of `body`, gathered into one system call
// while the socket has room for both (a frame's length word and payload
// then cost the peer one wake-up, not two).
IoResult SendAllParts(int fd, std::span<const uint8_t> head, std::span<const uint8_t> body,
                      IoDeadline deadline, const WakeUp* wake = nullptr);
// Sends all of `parts`, one after another, gathered into as few system
// calls as the socket's room allows.
IoResult SendAllGathered(int fd, std::span<const std::span<const uint8_t>> parts,
                         IoDeadline deadline, const WakeUp* wake = nullptr);
// Receives exactly `size` bytes into `data`.
IoResult ReceiveExactly(int fd, void* data, size_t size, IoDeadline deadline,
                        const WakeUp* wake = nullptr);
// Receives what has arrived, at most `size` bytes, waiting for the first.
IoResult ReceiveSome(int fd, void* data, size_t size, IoDeadline deadline,
                     const WakeUp* wake = nullptr);

}  // namespace mv

#endif  // MV_PLATFORM_SOCKET_IO_H_
