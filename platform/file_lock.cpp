/*
 * Takes flock locks on a descriptor opened afresh for each attempt. Both ways of locking first
 * drop the lock held before, so a failed attempt leaves the object holding nothing.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace mv {

namespace {

int OpenLockFile(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

bool FileLock::Lock(const std::string& path, bool exclusive) {
  Unlock();
  UniqueFd fd(OpenLockFile(path));
  if (!fd.valid()) return false;
  int rc;
  do {
    rc = ::flock(fd.get(), exclusive ? LOCK_EX : LOCK_SH);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return false;
  // Stored only once the lock is granted, so a valid fd_ means a held lock; on the failure paths
  // the local descriptor closes itself.
  fd_ = std::move(fd);
  return true;
}

FileLock::Result FileLock::TryLock(const std::string& path) {
  Unlock();
  UniqueFd fd(OpenLockFile(path));
  if (!fd.valid()) return Result::kError;
  int rc;
  do {
    rc = ::flock(fd.get(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return errno == EWOULDBLOCK ? Result::kBusy : Result::kError;
  fd_ = std::move(fd);
  return Result::kAcquired;
}

void FileLock::Unlock() { fd_.reset(); }

}  // namespace mv
