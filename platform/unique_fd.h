#ifndef MV_PLATFORM_UNIQUE_FD_H_
#define MV_PLATFORM_UNIQUE_FD_H_

#include <utility>

namespace mv {

// Owns one file descriptor and closes it exactly once: on destruction, on
// reset, or never when released. Move-only. -1 means "none". Not
// thread-safe: one owner at a time (shutdown(2) on get() from another
// thread is fine; closing is the owner's).
class UniqueFd {
 public:
  UniqueFd() = default;
  // Takes ownership of `fd` (-1: none).
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  explicit operator bool() const { return valid(); }

  // Gives up ownership without closing; returns the descriptor (-1 if none).
  [[nodiscard]] int release() { return std::exchange(fd_, -1); }
  // Closes the owned descriptor (if any) and takes `fd` in its place.
  // Returns false when closing reported an error (the descriptor is gone
  // either way); writers that must know their data reached the file check it.
  bool reset(int fd = -1);

 private:
  int fd_ = -1;
};

// Closes `fd` once. A close(2) interrupted by a signal is not repeated: on
// Linux the descriptor is released already and may belong to another
// thread's open by now. False on an error other than EINTR.
[[nodiscard]] bool CloseFd(int fd);

// Makes a pipe whose two ends are close-on-exec (plus `extra_flags`, e.g.
// O_NONBLOCK). False with errno set when it cannot.
[[nodiscard]] bool MakePipe(UniqueFd* read_end, UniqueFd* write_end, int extra_flags = 0);

}  // namespace mv

#endif  // MV_PLATFORM_UNIQUE_FD_H_
