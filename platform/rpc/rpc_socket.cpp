#include "platform/rpc/rpc_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>

#include "platform/byte_io.h"
#include "platform/file_util.h"
#include "platform/own_path.h"
#include "platform/socket_io.h"
#include "platform/unique_fd.h"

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

// Reads exactly `size` bytes, as the socket blocks (its receive timeout
// ends the read). 1 on success, 0 on end of stream before the first byte,
// -1 on an error or an end of stream after it.
int ReadAll(int fd, uint8_t* data, size_t size) {
  const IoResult r = ReceiveExactly(fd, data, size, kNoDeadline);
  if (r.status == IoStatus::kDone) return 1;
  return r.status == IoStatus::kClosed && r.bytes == 0 ? 0 : -1;
}

// Reads the bytes of a `size`-byte payload after the first `done` (already
// in `payload`) and leaves `payload` holding exactly the frame. The length
// word alone is no reason to allocate: beyond the memory the buffer has
// from earlier frames it grows step by step as the bytes arrive, each step
// at most as large as what came. What it has is read into at once. False
// when the stream breaks first.
bool ReadRest(int fd, size_t size, size_t done, std::vector<uint8_t>* payload) {
  while (done < size) {
    const size_t had = payload->size() > done ? payload->size() - done : 0;
    const size_t step = std::min(size - done, std::max({kReadStepBytes, done, had}));
    if (payload->size() < done + step) payload->resize(done + step);
    if (ReadAll(fd, payload->data() + done, step) != 1) return false;
    done += step;
  }
  payload->resize(size);
  return true;
}

}  // namespace

HRESULT EnsureRunDirectory(const std::string& home, std::string* run_dir, std::string* error) {
  if (home.empty()) {
    if (error) *error = "No home directory for the suite's run directory";
    return E_INVALIDARG;
  }
  std::string dir;
  std::string why;
  if (!EnsureOwnFolder(home, "run", &dir, &why)) {
    if (error) *error = why;
    return E_ACCESSDENIED;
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
  const IoDeadline deadline = DeadlineAfter(std::chrono::milliseconds(timeout_ms));
  return SendAllParts(fd, header, payload, deadline).status == IoStatus::kDone;
}

bool WriteFrame(int fd, const std::vector<uint8_t>& payload,
                std::span<const ByteWriter::Piece> pieces, int timeout_ms) {
  size_t size = payload.size();
  for (const ByteWriter::Piece& piece : pieces) size += piece.data.size();
  if (size > kMaxFrameBytes) return false;
  uint8_t header[4];
  PutU32(header, static_cast<uint32_t>(size));
  // The parts' list keeps its memory on this thread from frame to frame.
  thread_local std::vector<std::span<const uint8_t>> parts;
  parts.clear();
  parts.emplace_back(header, sizeof header);
  size_t at = 0;
  for (const ByteWriter::Piece& piece : pieces) {
    parts.emplace_back(payload.data() + at, piece.at - at);
    parts.push_back(piece.data);
    at = piece.at;
  }
  parts.emplace_back(payload.data() + at, payload.size() - at);
  const IoDeadline deadline = DeadlineAfter(std::chrono::milliseconds(timeout_ms));
  return SendAllGathered(fd, parts, deadline).status == IoStatus::kDone;
}

bool WriteFrameWithDescriptor(int fd, const std::vector<uint8_t>& payload, int passed) {
  if (payload.size() > kMaxFrameBytes) return false;
  uint8_t header[4];
  PutU32(header, static_cast<uint32_t>(payload.size()));
  iovec parts[2] = {{header, sizeof header},
                    {const_cast<uint8_t*>(payload.data()), payload.size()}};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr message{};
  message.msg_iov = parts;
  message.msg_iovlen = 2;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  cmsghdr* c = CMSG_FIRSTHDR(&message);
  c->cmsg_level = SOL_SOCKET;
  c->cmsg_type = SCM_RIGHTS;
  c->cmsg_len = CMSG_LEN(sizeof(int));
  std::memcpy(CMSG_DATA(c), &passed, sizeof passed);
  ssize_t n;
  do {
    n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
  } while (n < 0 && errno == EINTR);
  if (n <= 0) return false;
  // The descriptor went with the first byte; the rest goes as any bytes.
  const size_t sent = static_cast<size_t>(n);
  const size_t total = sizeof header + payload.size();
  if (sent == total) return true;
  const std::span<const uint8_t> head(header, sizeof header);
  const std::span<const uint8_t> body(payload);
  const std::span<const uint8_t> left[] = {
      sent < head.size() ? head.subspan(sent) : std::span<const uint8_t>(),
      sent < head.size() ? body : body.subspan(sent - head.size())};
  return SendAllGathered(fd, left, kNoDeadline).status == IoStatus::kDone;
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
  return ReadRest(fd, size, 0, payload) ? FrameStatus::kOk : FrameStatus::kBroken;
}

namespace {

// The receive timeout of socket `fd` in milliseconds, -1 when it has none.
int ReceiveTimeoutMs(int fd) {
  timeval tv{};
  socklen_t len = sizeof tv;
  if (::getsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, &len) != 0) return -1;
  const int64_t ms = static_cast<int64_t>(tv.tv_sec) * 1000 + (tv.tv_usec + 999) / 1000;
  if (ms <= 0) return -1;
  return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

}  // namespace

FrameReader::FrameReader(int fd, uint32_t max_bytes, bool take_descriptors)
    : fd_(fd),
      max_bytes_(std::min(max_bytes, kMaxFrameBytes)),
      wait_ms_(ReceiveTimeoutMs(fd)),
      buffer_(kReadStepBytes),
      take_descriptors_(take_descriptors) {}

UniqueFd FrameReader::TakeDescriptor() {
  if (descriptors_.empty()) return UniqueFd();
  UniqueFd fd = std::move(descriptors_.front());
  descriptors_.pop_front();
  return fd;
}

ssize_t FrameReader::Receive(size_t room) {
  if (!take_descriptors_) return ::recv(fd_, buffer_.data() + end_, room, MSG_DONTWAIT);
  iovec into{buffer_.data() + end_, room};
  alignas(cmsghdr) char control[CMSG_SPACE(kMaxHeldDescriptors * sizeof(int))];
  msghdr message{};
  message.msg_iov = &into;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t n = ::recvmsg(fd_, &message, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
  if (n < 0) return n;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (c->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (size_t i = 0; i < count; ++i) {
      int passed;
      std::memcpy(&passed, CMSG_DATA(c) + i * sizeof(int), sizeof passed);
      UniqueFd owned(passed);
      if (descriptors_.size() < kMaxHeldDescriptors) descriptors_.push_back(std::move(owned));
    }
  }
  return n;
}

int FrameReader::Fill() {
  if (begin_ == end_) {
    begin_ = end_ = 0;
  } else if (begin_ > 0 && buffer_.size() - end_ < sizeof(uint32_t)) {
    // Too little room behind a partial length word: move it to the front.
    std::memmove(buffer_.data(), buffer_.data() + begin_, held());
    end_ -= begin_;
    begin_ = 0;
  }
  // A receive that left the socket empty makes the next one wait first
  // instead of trying in vain.
  bool wait = drained_;
  for (;;) {
    if (wait) {
      pollfd p{fd_, POLLIN, 0};
      const int ready = ::poll(&p, 1, wait_ms_);
      if (ready == 0) return -1;  // the receive timeout
      if (ready < 0 && errno != EINTR) return -1;
    }
    const size_t room = buffer_.size() - end_;
    const ssize_t n = Receive(room);
    if (n > 0) {
      end_ += static_cast<size_t>(n);
      drained_ = static_cast<size_t>(n) < room;
      return 1;
    }
    if (n == 0) return 0;
    wait = errno != EINTR;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
  }
}

bool FrameReader::HasFrame() const {
  return held() >= sizeof(uint32_t) &&
         held() - sizeof(uint32_t) >= GetU32(buffer_.data() + begin_);
}

bool FrameReader::MoreArrived() const {
  if (held() > 0) return true;
  int waiting = 0;
  return ::ioctl(fd_, FIONREAD, &waiting) == 0 && waiting > 0;
}

bool FrameReader::FrameArrived() {
  if (HasFrame()) return true;
  if (begin_ == end_) begin_ = end_ = 0;
  // A frame that does not fit behind what the buffer holds is left to Next.
  const size_t room = buffer_.size() - end_;
  if (room == 0) return false;
  const ssize_t n = Receive(room);
  if (n > 0) {
    end_ += static_cast<size_t>(n);
    drained_ = static_cast<size_t>(n) < room;
  } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
    drained_ = true;  // Next waits for the socket first
  }
  return HasFrame();
}

FrameStatus FrameReader::Next(std::vector<uint8_t>* payload) {
  while (held() < sizeof(uint32_t)) {
    const bool between_frames = held() == 0;
    const int r = Fill();
    if (r == 0 && between_frames && held() == 0) return FrameStatus::kClosed;
    if (r != 1) return FrameStatus::kBroken;
  }
  const uint32_t size = GetU32(buffer_.data() + begin_);
  if (size > max_bytes_) return FrameStatus::kTooLarge;
  begin_ += sizeof(uint32_t);
  // What arrived with the length word is taken from the buffer; the rest
  // is read straight into the payload as ReadFrame reads it.
  const size_t taken = std::min<size_t>(size, held());
  if (payload->size() < taken) payload->resize(taken);
  if (taken > 0) std::memcpy(payload->data(), buffer_.data() + begin_, taken);
  begin_ += taken;
  if (taken < size) drained_ = false;  // the rest is read past the buffer
  if (!ReadRest(fd_, size, taken, payload)) return FrameStatus::kBroken;
  return FrameStatus::kOk;
}

HRESULT ListenAt(const std::string& path, int* fd, std::string* error) {
  const std::string temp = path + ".new" + std::to_string(::getpid());
  sockaddr_un addr;
  if (!FillAddress(temp, &addr)) {
    if (error) *error = "Endpoint path too long: " + path;
    return E_INVALIDARG;
  }
  UniqueFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) {
    if (error) *error = ErrnoText("socket", errno);
    return E_FAIL;
  }
  ::unlink(temp.c_str());
  if (::bind(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(s.get(), 128) != 0 || ::rename(temp.c_str(), path.c_str()) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    if (error) *error = ErrnoText("Cannot listen at " + path, err);
    return E_FAIL;
  }
  *fd = s.release();
  return S_OK;
}

HRESULT ConnectTo(const std::string& path, int* fd, std::string* error) {
  sockaddr_un addr;
  if (!FillAddress(path, &addr)) {
    if (error) *error = "Endpoint path too long: " + path;
    return E_INVALIDARG;
  }
  UniqueFd s(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!s.valid()) {
    if (error) *error = ErrnoText("socket", errno);
    return E_FAIL;
  }
  int rc;
  do {
    rc = ::connect(s.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    if (err == ENOENT || err == ECONNREFUSED) return S_FALSE;
    if (error) *error = ErrnoText("Cannot connect to " + path, err);
    return E_FAIL;
  }
  *fd = s.release();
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
