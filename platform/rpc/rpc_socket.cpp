#include "platform/rpc/rpc_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/byte_io.h"

namespace mv {
namespace {

std::string ErrnoText(const std::string& what, int err) {
  return what + ": " + std::strerror(err);
}

bool FillAddress(const std::string& path, sockaddr_un* addr) {
  std::memset(addr, 0, sizeof *addr);
  addr->sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr->sun_path) return false;
  std::memcpy(addr->sun_path, path.data(), path.size());
  return true;
}

// The first step of a frame's buffer; it grows with the bytes that arrive,
// never ahead of them by more than this or by its own size.
constexpr size_t kReadStepBytes = 64 * 1024;

using SteadyTime = std::chrono::steady_clock::time_point;

// Sends all `size` bytes. With a deadline (`timeout_ms` >= 0) the sends do
// not block and the wait for room ends at `deadline`.
bool WriteAll(int fd, const uint8_t* data, size_t size, int timeout_ms, SteadyTime deadline) {
  const int flags = MSG_NOSIGNAL | (timeout_ms >= 0 ? MSG_DONTWAIT : 0);
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, flags);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (timeout_ms < 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
      continue;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Reads exactly `size` bytes. 1 on success, 0 on end of stream before the
// first byte, -1 on an error or an end of stream after it.
int ReadAll(int fd, uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::recv(fd, data + done, size - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) return done == 0 ? 0 : -1;
    done += static_cast<size_t>(n);
  }
  return 1;
}

}  // namespace

HRESULT EnsureRunDirectory(const std::string& home, std::string* run_dir, std::string* error) {
  if (home.empty()) {
    if (error) *error = "No home directory for the suite's run directory";
    return E_INVALIDARG;
  }
  const std::string dir = home + "/run";
  if (::mkdir(home.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = ErrnoText("Cannot create " + home, errno);
    return E_FAIL;
  }
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    if (error) *error = ErrnoText("Cannot create " + dir, errno);
    return E_FAIL;
  }
  struct stat st;
  if (::lstat(dir.c_str(), &st) != 0) {
    if (error) *error = ErrnoText("Cannot examine " + dir, errno);
    return E_FAIL;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    if (error) *error = dir + " is not a directory of this user";
    return E_ACCESSDENIED;
  }
  if ((st.st_mode & 0777) != 0700 && ::chmod(dir.c_str(), 0700) != 0) {
    if (error) *error = ErrnoText("Cannot restrict " + dir, errno);
    return E_ACCESSDENIED;
  }
  *run_dir = dir;
  return S_OK;
}

bool WriteFrame(int fd, const std::vector<uint8_t>& payload) { return WriteFrame(fd, payload, -1); }

bool WriteFrame(int fd, const std::vector<uint8_t>& payload, int timeout_ms) {
  if (payload.size() > kMaxFrameBytes) return false;
  const uint32_t size = static_cast<uint32_t>(payload.size());
  uint8_t header[4];
  PutU32(header, size);
  const SteadyTime deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  return WriteAll(fd, header, sizeof header, timeout_ms, deadline) &&
         WriteAll(fd, payload.data(), payload.size(), timeout_ms, deadline);
}

FrameStatus ReadFrame(int fd, std::vector<uint8_t>* payload) {
  return ReadFrame(fd, payload, kMaxFrameBytes);
}

FrameStatus ReadFrame(int fd, std::vector<uint8_t>* payload, uint32_t max_bytes) {
  uint8_t header[4];
  const int r = ReadAll(fd, header, sizeof header);
  if (r == 0) return FrameStatus::kClosed;
  if (r < 0) return FrameStatus::kBroken;
  const uint32_t size = GetU32(header);
  if (size > kMaxFrameBytes || size > max_bytes) return FrameStatus::kTooLarge;
  // The length word alone is no reason to allocate: the buffer grows step
  // by step as the bytes arrive, each step at most as large as what came.
  payload->clear();
  size_t done = 0;
  while (done < size) {
    const size_t step = std::min<size_t>(size - done, std::max(kReadStepBytes, done));
    payload->resize(done + step);
    if (ReadAll(fd, payload->data() + done, step) != 1) return FrameStatus::kBroken;
    done += step;
  }
  return FrameStatus::kOk;
}

HRESULT ListenAt(const std::string& path, int* fd, std::string* error) {
  const std::string temp = path + ".new" + std::to_string(::getpid());
  sockaddr_un addr;
  if (!FillAddress(temp, &addr)) {
    if (error) *error = "Endpoint path too long: " + path;
    return E_INVALIDARG;
  }
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    if (error) *error = ErrnoText("socket", errno);
    return E_FAIL;
  }
  ::unlink(temp.c_str());
  if (::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(s, 128) != 0 ||
      ::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::close(s);
    ::unlink(temp.c_str());
    if (error) *error = ErrnoText("Cannot listen at " + path, err);
    return E_FAIL;
  }
  *fd = s;
  return S_OK;
}

HRESULT ConnectTo(const std::string& path, int* fd, std::string* error) {
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) {
    if (error) *error = "Endpoint path too long: " + path;
    return E_INVALIDARG;
  }
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) {
    if (error) *error = ErrnoText("socket", errno);
    return E_FAIL;
  }
  int rc;
  do {
    rc = ::connect(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(s);
    if (err == ENOENT || err == ECONNREFUSED) return S_FALSE;
    if (error) *error = ErrnoText("Cannot connect to " + path, err);
    return E_FAIL;
  }
  *fd = s;
  return S_OK;
}

bool PeerAllowed(uid_t peer_uid, uid_t own_uid) { return peer_uid == own_uid; }

HRESULT CheckPeer(int fd, std::string* error) {
  ucred cred;
  socklen_t len = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) {
    if (error) *error = ErrnoText("Cannot identify the connecting process", errno);
    return E_ACCESSDENIED;
  }
  if (!PeerAllowed(cred.uid, ::geteuid())) {
    if (error) *error = "Refused a connection of user id " + std::to_string(cred.uid);
    return E_ACCESSDENIED;
  }
  return S_OK;
}

HRESULT AcquireFileLock(FileLock* lock, const std::string& path, bool wait,
                        std::string* error) {
  if (wait) {
    if (lock->Lock(path)) return S_OK;
  } else {
    const FileLock::Result result = lock->TryLock(path);
    if (result == FileLock::Result::kAcquired) return S_OK;
    if (result == FileLock::Result::kBusy) return S_FALSE;
  }
  if (error) *error = ErrnoText("Cannot lock " + path, errno);
  return E_FAIL;
}

}  // namespace mv
