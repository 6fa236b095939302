#include "platform/rpc/rpc_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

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

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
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

bool WriteFrame(int fd, const std::vector<uint8_t>& payload) {
  if (payload.size() > kMaxFrameBytes) return false;
  const uint32_t size = static_cast<uint32_t>(payload.size());
  uint8_t header[4];
  PutU32(header, size);
  return WriteAll(fd, header, sizeof header) && WriteAll(fd, payload.data(), payload.size());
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
  payload->resize(size);
  if (size > 0 && ReadAll(fd, payload->data(), size) != 1) return FrameStatus::kBroken;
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

HRESULT FileLock::Acquire(const std::string& path, bool wait, std::string* error) {
  Release();
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    if (error) *error = ErrnoText("Cannot open lock file " + path, errno);
    return E_FAIL;
  }
  int rc;
  do {
    rc = ::flock(fd, LOCK_EX | (wait ? 0 : LOCK_NB));
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd);
    if (err == EWOULDBLOCK) return S_FALSE;
    if (error) *error = ErrnoText("Cannot lock " + path, err);
    return E_FAIL;
  }
  fd_ = fd;
  return S_OK;
}

void FileLock::Release() {
  if (fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

}  // namespace mv
