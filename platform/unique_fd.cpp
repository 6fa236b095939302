/*
 * Descriptor closing runs through CloseFd, while MakePipe hands both new ends to their owners by
 * reset.
 */
#include "platform/unique_fd.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace mv {

bool CloseFd(int fd) {
  if (fd < 0) return true;
  return ::close(fd) == 0 || errno == EINTR;
}

bool UniqueFd::reset(int fd) {
  const int old = std::exchange(fd_, fd);
  // Setting the descriptor already held closes nothing, so it stays usable.
  return old == fd || CloseFd(old);
}

bool MakePipe(UniqueFd* read_end, UniqueFd* write_end, int extra_flags) {
  int fds[2];
  // Setting close-on-exec atomically leaves no gap for another thread's fork and exec.
  if (::pipe2(fds, O_CLOEXEC | extra_flags) != 0) return false;
  read_end->reset(fds[0]);
  write_end->reset(fds[1]);
  return true;
}

}  // namespace mv
