#ifndef MV_SERVER_CORE_PEERS_TCP_SOCKET_H_
#define MV_SERVER_CORE_PEERS_TCP_SOCKET_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/unique_fd.h"
#include "server/core/base/queue_items.h"

namespace mv {

// What Receive hands out: a message body, or a 4-byte command (a length word
// above kMaxLengthWord is no length but the command itself).
struct TcpReceived {
  bool is_command = false;
  std::array<char, 4> command{};
  Payload body;
};

// One non-blocking TCP connection of the peer protocol: length-framed
// message queues, inactivity detection, keep-alives and timed reconnection.
// Every message travels as a 32-bit little-endian length that counts itself,
// then the body. Driven by Pump() once per round of its owner's thread
// (zero-wait poll, no blocking call except a host-name lookup in
// ClientConnect); a CVXSocket is used by that one thread only.
//
// Intervals are read from the injected clock's monotonic milliseconds, so
// tests move a ManualClock instead of waiting for timeouts.
//
// Bounds against a misbehaving peer: at most kMaxQueuedBuffers messages
// waiting in each direction, at most max_buffered_bytes() received bytes
// held (the connection closes when more would be needed), and a length word
// below 4 closes the connection.
class CVXSocket {
 public:
  enum Role { kRoleNone = 0, kRoleServer = 1, kRoleClient = 2 };
  enum State { kNew = 0, kConnecting = 3, kConnected = 4, kClosing = 6, kFailed = 100 };

  static constexpr uint16_t kDefaultPort = 5049;
  static constexpr size_t kMaxQueuedBuffers = 1024;
  static constexpr uint32_t kMaxLengthWord = 999999;
  static constexpr size_t kDefaultMaxBufferedBytes = 8u << 20;
  static constexpr int kQuickRetries = 3;
  static constexpr size_t kMaxHostNameChars = 255;

  // `clock` must outlive the socket.
  explicit CVXSocket(const Clock& clock);
  ~CVXSocket();
  CVXSocket(const CVXSocket&) = delete;
  CVXSocket& operator=(const CVXSocket&) = delete;

  // Timeout (ms) without received data before the connection counts as
  // lost; keep-alive after half of it; reconnection after a twelfth of the
  // delay for the first kQuickRetries attempts, then after the whole delay.
  // Attempts count from the last connection on which the peer sent data, so
  // connections the peer closes unheard count as failed attempts.
  // A different port is taken (0 lets Listen choose one) and an open
  // connection is closed (a client reconnects on the new port at once).
  void SetParameters(uint16_t port, uint32_t timeout_ms, uint32_t delay_ms);
  // The local address to listen on and to connect from; empty = any.
  void SetBindAddress(const std::string& address) { bind_address_ = address; }
  void SetMaxBufferedBytes(size_t bytes) { max_buffered_bytes_ = bytes; }
  size_t max_buffered_bytes() const { return max_buffered_bytes_; }

  // Listens on `port` (0: the current port) of the bind address, backlog 5.
  // False, with a log line, on failure.
  [[nodiscard]] bool Listen(uint16_t port = 0);
  // One pending connection of a listening socket, marked accepted and with
  // this socket's parameters; null when none is pending.
  std::unique_ptr<CVXSocket> Accept();
  // Server side, connected, both activity times now.
  void MarkAccepted();

  // Starts connecting to `host` (dotted address or name) on `port` (0: the
  // current port). True when connecting or already connected or connecting;
  // false (state failed, failure time now) when the socket cannot be made,
  // the name does not resolve or connect fails at once.
  [[nodiscard]] bool ClientConnect(const std::string& host, uint16_t port = 0);

  // Queues one message (an empty one is a keep-alive) and sends what the
  // socket takes now. False unless connecting or connected, when the body
  // exceeds the framing, or when kMaxQueuedBuffers are waiting (logged).
  bool QueueMessage(PayloadView body);
  // Takes the oldest complete message or command; false when none.
  [[nodiscard]] bool Receive(TcpReceived* out);
  // One round of connecting, reconnecting, sending and receiving. False only
  // for a server-side connection that is dead (its owner deletes it).
  [[nodiscard]] bool Pump();
  // Closes the handle and clears just-connected; the state stays.
  void Close();

  // True once after each established connection (client side).
  bool TakeJustConnected();
  // The next Pump of a failed client reconnects at once.
  void ResetReconnect() { retry_now_ = true; }

  State state() const { return state_; }
  Role role() const { return role_; }
  // 'S' server side, 'C' client, 'N' none: the role in log lines.
  char Letter() const;
  uint32_t identity() const { return identity_; }
  uint16_t port() const { return port_; }
  // Messages queued and not yet wholly sent.
  size_t send_queue_size() const { return send_queue_.size(); }
  // The port actually bound by Listen (useful with port 0 in tests).
  uint16_t local_port() const;
  // The dotted address of the other end of an accepted connection.
  const std::string& peer_address() const { return peer_address_; }
  // Memory held for received data: complete messages and the buffer of the
  // one being read, which grows with its bytes, not with its length word.
  size_t held_bytes() const { return received_bytes_ + partial_.capacity(); }

 private:
  bool CreateSocket();
  void Fail();
  void ShutdownSending();
  void SendQueue();
  void ReceiveSome();
  // Called when a complete length word or message has arrived.
  bool FinishHeader();
  void FinishBuffer();
  size_t BufferedBytes() const { return received_bytes_ + partial_.size(); }

  const Clock& clock_;
  const uint32_t identity_;
  UniqueFd fd_;
  Role role_ = kRoleNone;
  State state_ = kNew;
  std::string host_;
  std::string bind_address_;
  std::string peer_address_;
  uint16_t port_ = kDefaultPort;
  uint64_t last_send_ms_ = 0;
  uint64_t last_received_ms_ = 0;
  uint64_t last_failure_ms_ = 0;
  uint64_t timeout_ms_ = 20000;
  uint64_t keep_alive_ms_ = 10000;
  uint64_t quick_retry_ms_ = 5000;
  uint64_t slow_retry_ms_ = 30000;
  int attempts_ = 0;
  bool retry_now_ = false;
  bool just_connected_ = false;
  size_t max_buffered_bytes_ = kDefaultMaxBufferedBytes;

  // Frames waiting to be sent (length word included); the first is sent
  // from send_pos_.
  std::deque<Payload> send_queue_;
  size_t send_pos_ = 0;
  // Complete messages waiting for Receive, and the one being read: first
  // its 4-byte length word, then the body.
  std::deque<TcpReceived> received_;
  size_t received_bytes_ = 0;
  Payload partial_;
  size_t filled_ = 0;
  size_t body_size_ = 0;  // the length of the body being read
  bool reading_body_ = false;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_TCP_SOCKET_H_
