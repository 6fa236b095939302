#ifndef MV_PLATFORM_NAMED_MUTEX_H_
#define MV_PLATFORM_NAMED_MUTEX_H_

#include <string>

#include "platform/file_lock.h"

namespace mv {

// A lock known by name to every process of the user, held for the life of
// the object, in place of a Windows named mutex (a program uses one to keep a
// single instance running). It is an advisory lock on a file under
// <home>/locks/, so it disappears with its holder, even one that crashed.
// Movable, not copyable; one thread at a time per object.
class NamedMutex {
 public:
  // Locks live under SuiteHome().
  NamedMutex();
  // Locks live under `home` (tests).
  explicit NamedMutex(std::string home);

  // Takes the lock `name` and holds it until Release or destruction. False
  // when another holder (any process, or another NamedMutex of this one) has
  // it, when `name` is empty or longer than 200 bytes once escaped, or on an
  // I/O failure. Releases whatever this object held before. `error` (may be
  // null) is left empty when another holder has the lock and otherwise says
  // why it could not be taken (a locks folder another user could change is
  // refused, naming its path), so a caller can tell "another runs" apart.
  [[nodiscard]] bool TryAcquire(const std::string& name, std::string* error = nullptr);
  void Release() { lock_.Unlock(); }
  bool held() const { return lock_.held(); }

  // The file name stem of `name`: bytes outside [A-Za-z0-9._-] become "%XX"
  // and the names "." and ".." are encoded whole, so no name can reach
  // outside the locks folder.
  static std::string EscapeName(const std::string& name);

 private:
  std::string home_;
  FileLock lock_;
};

}  // namespace mv

#endif  // MV_PLATFORM_NAMED_MUTEX_H_
