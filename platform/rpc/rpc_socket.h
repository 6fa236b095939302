#ifndef MV_PLATFORM_RPC_RPC_SOCKET_H_
#define MV_PLATFORM_RPC_RPC_SOCKET_H_

#include <sys/types.h>

#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_io.h"
#include "platform/file_lock.h"
#include "platform/hresult.h"
#include "platform/unique_fd.h"

namespace mv {

// Largest frame payload either side accepts. A value batch of the busiest
// source is a few hundred kilobytes; anything near this is a broken peer.
inline constexpr uint32_t kMaxFrameBytes = 64u << 20;

// The per-user directory of server endpoints and locks: `home`/run, created
// with mode 0700. Refuses (E_ACCESSDENIED) a directory that is a symlink or
// belongs to another user, so no other account can plant a socket there;
// tightens the mode when it is looser.
[[nodiscard]] HRESULT EnsureRunDirectory(const std::string& home, std::string* run_dir,
                                         std::string* error);

// Sends one frame: the payload's length as a 32-bit little-endian word, then
// the payload, in one system call while the socket has room for the whole
// frame. Retries short writes and EINTR; never raises SIGPIPE. False
// when the peer is gone or the payload exceeds kMaxFrameBytes. Callers
// serialise writers on one socket themselves.
bool WriteFrame(int fd, const std::vector<uint8_t>& payload);
// The same, giving up (false) when the peer has not taken the whole frame
// within `timeout_ms` (negative: no limit). After a failure the frame may be
// partly sent: the connection is unusable.
[[nodiscard]] bool WriteFrame(int fd, const std::vector<uint8_t>& payload, int timeout_ms);
// The same for a payload encoded with pieces (see EncodeRpcMessage): the
// length word, the payload's bytes and the pieces in their places leave
// gathered, from where they lie, without being copied together first.
[[nodiscard]] bool WriteFrame(int fd, const std::vector<uint8_t>& payload,
                              std::span<const ByteWriter::Piece> pieces, int timeout_ms);
// Sends one frame as WriteFrame does, with the file descriptor `passed`
// (SCM_RIGHTS) on its first byte, waiting as long as the socket blocks.
[[nodiscard]] bool WriteFrameWithDescriptor(int fd, const std::vector<uint8_t>& payload,
                                            int passed);

enum class FrameStatus { kOk, kClosed, kTooLarge, kBroken };

// Reads one frame. kClosed when the peer closed between frames, kBroken on a
// frame cut short or a socket error (a receive timeout of the socket
// included), kTooLarge (nothing allocated) when the length word exceeds
// kMaxFrameBytes. The buffer grows with the bytes received, so a length
// word without its bytes costs no memory.
FrameStatus ReadFrame(int fd, std::vector<uint8_t>* payload);
// The same with a smaller cap: kTooLarge when the length word exceeds
// `max_bytes`. For endpoints other hosts reach, whose callers must not be
// able to make the server allocate much.
FrameStatus ReadFrame(int fd, std::vector<uint8_t>* payload, uint32_t max_bytes);

// Reads the frames of one stream socket through a buffer of its own, so
// that one receive takes whatever has arrived: an event's length word with
// its payload, a burst of acknowledgements. Each frame is checked and
// reported as ReadFrame does (the payload grows with the bytes received,
// never from the length word alone); what the buffer holds beyond it is
// kept for the next frame. Between frames it waits for bytes in poll(2),
// not in a blocking receive: a thread asleep in recv(2) is also woken each
// time the peer takes bytes another thread wrote on the socket (both sleep
// on one queue), which costs such a reader a context switch for nothing.
// The socket's receive timeout, as it is when the reader is made, still
// ends that wait. Not thread-safe: one reader per socket.
class FrameReader {
 public:
  // With `take_descriptors`, file descriptors passed with the bytes
  // (SCM_RIGHTS) are kept for TakeDescriptor instead of closed.
  FrameReader(int fd, uint32_t max_bytes, bool take_descriptors = false);

  FrameStatus Next(std::vector<uint8_t>* payload);
  // Whether a whole frame is read already, so that Next returns it without
  // waiting for the socket.
  bool HasFrame() const;
  // Whether bytes of the next frame have come (read already or waiting on
  // the socket): a peer that writes whole frames is then sending it, and
  // Next does not wait for the peer to decide on another.
  bool MoreArrived() const;
  // Whether Next has a whole frame to return without waiting: HasFrame,
  // after taking into the buffer what has arrived on the socket (one
  // receive that does not wait). An end of the stream or an error is left
  // for Next to find.
  bool FrameArrived();
  // The oldest descriptor received and not taken yet (invalid: none). A
  // descriptor comes with the first byte of the write that carried it, so
  // once a frame written with one has been read, that descriptor is here.
  // At most kMaxHeldDescriptors are kept; further ones are closed.
  UniqueFd TakeDescriptor();
  static constexpr size_t kMaxHeldDescriptors = 4;

 private:
  // Receives what has arrived into the buffer, behind what it holds.
  // 1 with at least one byte more, 0 at the end of the stream, -1 on an error.
  int Fill();
  // One receive of up to `room` bytes behind the buffer's end, without
  // waiting, keeping the descriptors that come with them.
  ssize_t Receive(size_t room);
  size_t held() const { return end_ - begin_; }

  const int fd_;
  const uint32_t max_bytes_;
  // The socket's receive timeout in milliseconds for poll(2); -1: none.
  const int wait_ms_;
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  // The last receive into the buffer took all the socket had.
  bool drained_ = false;
  const bool take_descriptors_;
  std::deque<UniqueFd> descriptors_;
};

// Creates a listening Unix-domain socket at `path` so that it appears only
// once it listens: bound under a temporary name, then renamed over `path`
// (which also replaces a stale socket of a dead server). Close-on-exec.
[[nodiscard]] HRESULT ListenAt(const std::string& path, int* fd, std::string* error);

// Connects to the endpoint at `path`. S_OK with `*fd` set (close-on-exec), or
// S_FALSE when nothing listens there (no socket file, or a stale one), or a
// failure for anything else.
[[nodiscard]] HRESULT ConnectTo(const std::string& path, int* fd, std::string* error);

// The access rule for a connecting process: only the server's own user.
bool PeerAllowed(uid_t peer_uid, uid_t own_uid);

// Applies PeerAllowed to the process at the other end of `fd` (SO_PEERCRED).
// S_OK, or E_ACCESSDENIED with a text naming the refused user id.
[[nodiscard]] HRESULT CheckPeer(int fd, std::string* error);

// Takes `lock` on `path` (exclusive), waiting for another holder when `wait`
// is set. S_OK when taken, S_FALSE when `wait` is clear and another process
// holds it, E_FAIL with *error naming the file otherwise.
[[nodiscard]] HRESULT AcquireFileLock(FileLock* lock, const std::string& path, bool wait,
                                      std::string* error);

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_SOCKET_H_
