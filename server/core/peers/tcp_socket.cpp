/*
 * Moves length-prefixed messages over one non-blocking IPv4 TCP socket, which listens, serves an
 * accepted peer or connects out and reconnects. The owner calls Pump once per round; it polls
 * without waiting, finishes connects, reads and writes what the system takes, and applies timeouts
 * and keep-alives. QueueMessage frames outgoing bodies into a send queue, while arriving bytes
 * gather in one partial buffer until a whole message or command moves to the queue that Receive
 * empties. State and queues have no lock, so one thread must drive a socket.
 */
#include "server/core/peers/tcp_socket.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/ipv4_address.h"
#include "platform/listener.h"
#include "platform/socket_io.h"
#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {
namespace {

// Bytes read per round at most, so one busy peer cannot hold the thread
// that serves every connection.
constexpr size_t kMaxReadPerRound = 1u << 20;
// The first piece of a message body's buffer; it doubles as the bytes
// arrive, so a length word alone costs little memory.
constexpr size_t kFirstBodyBytes = 16u << 10;

// Atomic because sockets may be constructed on different threads; the number tells their log lines
// apart.
std::atomic<uint32_t> g_next_identity{0x00A10000};

}  // namespace

CVXSocket::CVXSocket(const Clock& clock) : clock_(clock), identity_(g_next_identity++) {}

CVXSocket::~CVXSocket() = default;

char CVXSocket::Letter() const {
  return role_ == kRoleServer ? 'S' : role_ == kRoleClient ? 'C' : 'N';
}

// Derives the working intervals from two settings: a timeout of 20000 ms gives a keep-alive after
// 10000 ms of not sending, and a delay of 60000 ms gives quick retries every 5000 ms and slow ones
// every 60000 ms.
void CVXSocket::SetParameters(uint16_t port, uint32_t timeout_ms, uint32_t delay_ms) {
  timeout_ms_ = timeout_ms;
  keep_alive_ms_ = timeout_ms / 2;
  slow_retry_ms_ = delay_ms;
  quick_retry_ms_ = delay_ms / 12;
  if (port != port_) {
    port_ = port;
    // A changed port ends a live connection. On an accepted socket the next Pump then returns
    // false, which tells the owner to discard it.
    if (fd_.valid() && (state_ == kConnecting || state_ == kConnected || state_ == kClosing)) {
      Fail();  // a client reopens on the new port in its next round
      retry_now_ = true;
    }
  }
}

bool CVXSocket::CreateSocket() {
  fd_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  return fd_.valid();
}

// A port of 0 keeps the one already set. state_ is left alone, so a later port change in
// SetParameters does not close the listener.
bool CVXSocket::Listen(uint16_t port) {
  if (port != 0) port_ = port;
  role_ = kRoleServer;
  if (!CreateSocket()) {
    LogLine("%08X %c Server Create failed #%d", identity_, Letter(), errno);
    return false;
  }
  // Lets the port be bound again while connections of an earlier listener still linger in
  // TIME_WAIT.
  const int on = 1;
  ::setsockopt(fd_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (!BindIPv4(fd_.get(), bind_address_, port_) || ::listen(fd_.get(), 5) != 0) {
    LogLine("%08X %c Server Listen failed #%d", identity_, Letter(), errno);
    fd_.reset();
    return false;
  }
  return true;
}

uint16_t CVXSocket::local_port() const { return LocalPortOf(fd_.get()); }

// Null means that no connection could be taken now, so callers can loop until they get it. The new
// socket inherits timing and buffer limit from the listener.
std::unique_ptr<CVXSocket> CVXSocket::Accept() {
  if (!fd_.valid()) return nullptr;
  sockaddr_in sa{};
  UniqueFd fd;
  if (AcceptConnection(fd_.get(), true, &fd, &sa) != AcceptStatus::kAccepted) return nullptr;
  auto s = std::make_unique<CVXSocket>(clock_);
  s->fd_ = std::move(fd);
  s->port_ = port_;
  s->timeout_ms_ = timeout_ms_;
  s->keep_alive_ms_ = keep_alive_ms_;
  s->quick_retry_ms_ = quick_retry_ms_;
  s->slow_retry_ms_ = slow_retry_ms_;
  s->max_buffered_bytes_ = max_buffered_bytes_;
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
  s->peer_address_ = text;
  s->MarkAccepted();
  LogLine("%08X %c Accept socket", s->identity_, s->Letter());
  return s;
}

// Both clocks start at acceptance, so a peer that connects and stays silent is dropped after the
// timeout like any other.
void CVXSocket::MarkAccepted() {
  role_ = kRoleServer;
  state_ = kConnected;
  last_send_ms_ = last_received_ms_ = clock_.MonotonicMillis();
}

// Drops the descriptor and all half-done work, since a frame cut off midway cannot continue on
// another connection. Complete messages in received_ stay readable, and role_ and host_ survive so
// that a client can reconnect. The state changes before Close, which would otherwise log a close
// on a connected socket.
void CVXSocket::Fail() {
  state_ = kFailed;
  Close();
  last_failure_ms_ = clock_.MonotonicMillis();
  send_queue_.clear();
  send_pos_ = 0;
  partial_.clear();
  filled_ = 0;
  body_size_ = 0;
  reading_body_ = false;
}

// Half-closes: the peer sees the end of our stream, while Pump goes on reading what it still sends
// until it closes or the timeout runs out.
void CVXSocket::ShutdownSending() {
  if (fd_.valid()) ::shutdown(fd_.get(), SHUT_WR);
  state_ = kClosing;
}

bool CVXSocket::ClientConnect(const std::string& host, uint16_t port) {
  if (role_ == kRoleServer) {
    LogLine("%08X %c Ignore ClientConnect on server-socket", identity_, Letter());
    return false;
  }
  if (state_ == kConnecting || state_ == kConnected) {
    LogLine("%08X %c Ignore ClientConnect on connect(ing/ed) socket", identity_, Letter());
    return true;
  }
  // What remains here is a closing socket. It is failed rather than reconnected at once, and
  // Pump's retry schedule takes over.
  if (state_ != kNew && state_ != kFailed) {
    LogLine("%08X %c Client Connect unexpected state %d", identity_, Letter(), state_);
    Fail();
    return false;
  }
  // Set before anything can fail, because Pump retries only sockets with the client role.
  role_ = kRoleClient;
  if (port != 0) port_ = port;
  host_ = host.substr(0, kMaxHostNameChars);
  if (fd_.valid()) Close();
  // Local port 0 lets the system choose one; only the source address is fixed.
  if (!CreateSocket() || (!bind_address_.empty() && !BindIPv4(fd_.get(), bind_address_, 0))) {
    LogLine("%08X %c Client Create failed #%d", identity_, Letter(), errno);
    Fail();
    return false;
  }
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port_);
  if (!ResolveIPv4(host_, &sa.sin_addr)) {
    LogLine("%08X %c Connect to '%s' failed: invalid address", identity_, Letter(), host_.c_str());
    Fail();
    return false;
  }
  // A non-blocking connect normally reports EINPROGRESS. Immediate success takes the same path, so
  // Pump is the one place that declares the connection established.
  if (::connect(fd_.get(), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ||
      errno == EINPROGRESS) {
    state_ = kConnecting;
    LogLine("%08X %c Client Connect to '%s' initiated", identity_, Letter(), host_.c_str());
    return true;
  }
  LogLine("%08X %c Client Connect to '%s' failed #%d", identity_, Letter(), host_.c_str(), errno);
  Fail();
  return false;
}

// True means queued, not delivered: a later Fail discards the queue. Messages are also accepted
// while connecting and wait until the connection stands.
bool CVXSocket::QueueMessage(PayloadView body) {
  if (state_ != kConnecting && state_ != kConnected) return false;
  if (body.size() + 4 > kMaxLengthWord) return false;
  if (send_queue_.size() >= kMaxQueuedBuffers) {
    LogLine("%08X %c Send buffer overflow!", identity_, Letter());
    return false;
  }
  // The length word is little-endian and counts itself: a 10-byte body makes a 14-byte frame
  // starting 0E 00 00 00. An empty body gives the bare word 4, the keep-alive.
  Payload frame(4 + body.size());
  const uint32_t length = static_cast<uint32_t>(frame.size());
  for (int i = 0; i < 4; ++i) frame[i] = static_cast<uint8_t>(length >> (8 * i));
  if (!body.empty()) std::memcpy(frame.data() + 4, body.data(), body.size());
  send_queue_.push_back(std::move(frame));
  last_send_ms_ = clock_.MonotonicMillis();  // the attempt counts, not its completion
  if (state_ == kConnected) SendQueue();
  return true;
}

void CVXSocket::SendQueue() {
  while (!send_queue_.empty() && state_ == kConnected) {
    const Payload& frame = send_queue_.front();
    // The system may take part of a frame. If 600 of 1000 bytes go, send_pos_ becomes 600 and the
    // next call continues there; the frame stays at the front until its last byte is taken.
    const IoResult sent =
        SendAll(fd_.get(), frame.data() + send_pos_, frame.size() - send_pos_, kNoWait);
    if (sent.bytes > 0) {
      last_send_ms_ = clock_.MonotonicMillis();
      send_pos_ += sent.bytes;
    }
    if (sent.status == IoStatus::kError) {
      LogLine("%08X %c Send error #%d", identity_, Letter(), sent.error);
      ShutdownSending();
      return;
    }
    if (sent.status != IoStatus::kDone) return;  // the socket takes no more now
    send_queue_.pop_front();
    send_pos_ = 0;
  }
}

// Decides what the four gathered bytes are. A value above the limit is taken as command text
// rather than a length. False means the stream can no longer be split into messages, and the
// caller fails the connection.
bool CVXSocket::FinishHeader() {
  uint32_t length = 0;
  for (int i = 0; i < 4; ++i) length |= static_cast<uint32_t>(partial_[i]) << (8 * i);
  if (length > kMaxLengthWord) {
    TcpReceived r;
    r.is_command = true;
    std::memcpy(r.command.data(), partial_.data(), 4);
    partial_.clear();
    filled_ = 0;
    received_.push_back(std::move(r));
    return true;
  }
  if (length < 4) return false;  // no sound peer frames this
  if (length == 4) {             // keep-alive: nothing to hand on
    partial_.clear();
    filled_ = 0;
    return true;
  }
  // The header's own 4 bytes are taken out of the count because the body replaces them in
  // partial_. Checking the announced size here refuses a message before any of its body is stored.
  if (BufferedBytes() - 4 + (length - 4) > max_buffered_bytes_) return false;
  body_size_ = length - 4;
  // For a length word of 40004 the buffer starts at 16384 bytes, then grows to 32768 and finally
  // to 40000 as each size fills.
  partial_.assign(std::min<size_t>(body_size_, kFirstBodyBytes), 0);
  filled_ = 0;
  reading_body_ = true;
  return true;
}

void CVXSocket::FinishBuffer() {
  TcpReceived r;
  r.body = std::move(partial_);
  // A moved-from buffer has no promised content; ReceiveSome needs it empty to begin the next
  // header.
  partial_.clear();
  filled_ = 0;
  reading_body_ = false;
  if (received_.size() >= kMaxQueuedBuffers) {
    LogLine("%08X %c Receive buffer overflow!!!", identity_, Letter());
    return;  // the newest message is lost
  }
  received_bytes_ += r.body.size();
  received_.push_back(std::move(r));
}

// Alternates between a 4-byte header and its body, keeping the progress in partial_ and filled_,
// so a message may arrive in pieces over many rounds.
void CVXSocket::ReceiveSome() {
  size_t taken = 0;
  bool first = true;
  while (fd_.valid() && taken < kMaxReadPerRound) {
    if (partial_.empty() && !reading_body_) {
      partial_.assign(4, 0);
      filled_ = 0;
    }
    const IoResult r =
        mv::ReceiveSome(fd_.get(), partial_.data() + filled_, partial_.size() - filled_, kNoWait);
    if (r.status == IoStatus::kTimedOut) return;  // nothing more has arrived
    if (r.status == IoStatus::kClosed) {
      LogLine("%08X %c Receive 0 bytes", identity_, Letter());
      Fail();
      return;
    }
    if (r.status != IoStatus::kDone) {
      LogLine("%08X %c Receive error #%d", identity_, Letter(), r.error);
      Fail();
      return;
    }
    const size_t got = r.bytes;
    if (first) {
      last_received_ms_ = clock_.MonotonicMillis();
      attempts_ = 0;  // the peer serves this connection
      first = false;
    }
    taken += got;
    filled_ += got;
    // The current piece is incomplete; the next read appends at filled_.
    if (filled_ < partial_.size()) continue;
    if (reading_body_ && partial_.size() < body_size_) {
      partial_.resize(std::min(body_size_, 2 * partial_.size()));
      continue;
    }
    if (reading_body_) {
      FinishBuffer();
    } else if (!FinishHeader()) {
      LogLine("%08X %c Receive buffer overflow!!!", identity_, Letter());
      Fail();
      return;
    }
  }
}

bool CVXSocket::Receive(TcpReceived* out) {
  if (received_.empty()) return false;
  *out = std::move(received_.front());
  received_.pop_front();
  received_bytes_ -= out->body.size();
  return true;
}

bool CVXSocket::TakeJustConnected() {
  const bool was = just_connected_;
  just_connected_ = false;
  return was;
}

// Leaves state_ to the caller. Clearing the flag keeps a connection that is already gone from
// being reported as just made.
void CVXSocket::Close() {
  if (state_ == kConnected && fd_.valid()) {
    LogLine("%08X %c Close on connected socket!", identity_, Letter());
  }
  fd_.reset();
  just_connected_ = false;
}

// False tells the owner to discard a failed accepted connection; a client gets true even after
// failing, since it retries by itself.
bool CVXSocket::Pump() {
  const uint64_t now = clock_.MonotonicMillis();
  if (role_ == kRoleClient && state_ == kFailed) {
    const uint64_t since = now - last_failure_ms_;
    // With a delay of 60000 ms, tries come 5 s after each failure until kQuickRetries is used up,
    // then 60 s after.
    if (retry_now_ || (attempts_ < kQuickRetries && since >= quick_retry_ms_) ||
        since >= slow_retry_ms_) {
      retry_now_ = false;
      ++attempts_;
      LogLine("%08X %c Reconnect attempt %d", identity_, Letter(), attempts_);
      (void)ClientConnect(host_);  // a failure is retried on the same schedule
    }
    return true;
  }
  if (fd_.valid()) {
    pollfd p{fd_.get(), static_cast<short>(POLLIN | POLLOUT), 0};
    const int ready = ::poll(&p, 1, 0);
    if (ready < 0 && errno != EINTR) {
      LogLine("%08X %c select error #%d", identity_, Letter(), errno);
    } else if (ready > 0) {
      if (state_ == kConnecting && (p.revents & (POLLOUT | POLLERR | POLLHUP))) {
        int error = 0;
        socklen_t len = sizeof error;
        ::getsockopt(fd_.get(), SOL_SOCKET, SO_ERROR, &error, &len);
        if (error != 0 || (p.revents & POLLERR)) {
          LogLine("%08X %c Connect failed #%d", identity_, Letter(), error);
          Fail();
        } else {
          LogLine("%08X %c Connect success", identity_, Letter());
          // The attempts count on until the peer sends something: a peer
          // that accepts and closes at once (it refuses us) is a failed
          // attempt, so the link still moves to the slow interval.
          state_ = kConnected;
          last_send_ms_ = last_received_ms_ = now;
          just_connected_ = true;
        }
      } else {
        if ((p.revents & (POLLIN | POLLHUP | POLLERR)) &&
            (state_ == kConnected || state_ == kClosing)) {
          ReceiveSome();
        }
        // The state is checked again because the read just above may have failed the connection.
        if ((p.revents & POLLOUT) && state_ == kConnected && !send_queue_.empty()) SendQueue();
      }
    }
  }
  if (role_ == kRoleNone) return true;
  if (role_ == kRoleServer && state_ == kFailed) return false;
  if (state_ != kConnected && state_ != kClosing) return true;
  // Read again: the round's sending and receiving have stamped times after
  // `now`, and an earlier reading would make them look like long ago.
  const uint64_t after = clock_.MonotonicMillis();
  if (after - last_received_ms_ > timeout_ms_) {
    LogLine("%08X %c Other side inactive... disconnect!", identity_, Letter());
    ShutdownSending();
    Fail();
    return role_ != kRoleServer;
  }
  // QueueMessage stamps last_send_ms_, so the next keep-alive is due a full interval later. If the
  // queue is full, sending is shut down instead.
  if (state_ == kConnected && after - last_send_ms_ > keep_alive_ms_) {
    if (!QueueMessage({})) ShutdownSending();
  }
  // Picks up bytes that arrived since the poll, or right after a connect completed, without
  // waiting for another round.
  if (state_ == kConnected) ReceiveSome();
  return true;
}

}  // namespace mv
