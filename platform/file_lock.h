#ifndef MV_PLATFORM_FILE_LOCK_H_
#define MV_PLATFORM_FILE_LOCK_H_

#include <string>

#include "platform/unique_fd.h"

namespace mv {

// An advisory lock (flock) on a lock file, held from a successful Lock or
// TryLock until Unlock or destruction. The kernel drops it when the process
// ends, so a crashed holder never leaves it stuck. Two FileLock objects
// exclude each other even inside one process. Movable, not copyable; one
// thread at a time per object.
class FileLock {
 public:
  enum class Result { kAcquired, kBusy, kError };

  FileLock() = default;
  FileLock(FileLock&& other) noexcept = default;
  FileLock& operator=(FileLock&& other) noexcept = default;

  // Creates `path` when missing (mode 0600; the folder must exist; a symbolic
  // link is refused) and waits
  // for the lock: exclusive, or shared with other shared holders. False on an
  // I/O failure. Releases any lock this object held before.
  [[nodiscard]] bool Lock(const std::string& path, bool exclusive = true);
  // The same without waiting: kBusy when another holder has it.
  Result TryLock(const std::string& path);
  void Unlock();
  bool held() const { return fd_.valid(); }

 private:
  // Closing the only descriptor of the open file releases the flock.
  UniqueFd fd_;
};

}  // namespace mv

#endif  // MV_PLATFORM_FILE_LOCK_H_
