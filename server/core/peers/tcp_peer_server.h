#ifndef MV_SERVER_CORE_PEERS_TCP_PEER_SERVER_H_
#define MV_SERVER_CORE_PEERS_TCP_PEER_SERVER_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/mutex.h"
#include "server/core/peers/peer_origin.h"
#include "server/core/base/queue_items.h"
#include "server/core/peers/tcp_socket.h"

namespace mv {

// The network receive thread of TCP sharing (TcpServerLoop): listens for
// the links of the other PCs, answers the "test" command, and hands every
// message to the dispatcher with the origin of its connection. One thread
// serves every accepted connection in 10 ms rounds.
//
// Slots are kept for the configured peers: a connection from an address
// `admit` refuses is closed as it arrives, and when every slot is taken a
// newcomer replaces the oldest connection that has not introduced itself
// (bound to no PC by its configuration message). A PC has one connection:
// when another one introduces itself as the same PC, the older is closed.
class TcpPeerServer {
 public:
  struct Config {
    uint16_t port = CVXSocket::kDefaultPort;
    std::string bind_address;  // empty: every address
    uint32_t timeout_ms = 20000;
    uint32_t delay_ms = 60000;
    // Connections beyond this are closed as soon as they are accepted.
    size_t max_connections = 64;
    size_t max_buffered_bytes = CVXSocket::kDefaultMaxBufferedBytes;
    // Whether a connection from this dotted address may stay: asked as it
    // is accepted, at most once per address and round; a refused one is
    // closed at once. Empty: every address may stay.
    std::function<bool(const std::string& address)> admit;
  };
  // Checks and dispatches one message; may bind `origin` to a PC.
  using Dispatcher = std::function<void(PayloadView message, PeerOrigin* origin)>;

  static constexpr std::chrono::milliseconds kRound{10};
  static constexpr std::chrono::milliseconds kListenRetry{500};

  // `clock` must outlive the server. `round_hook` (may be empty) runs on the
  // thread after each round, without any lock.
  TcpPeerServer(const Clock& clock, Config config, Dispatcher dispatcher,
                std::function<void()> round_hook = {});
  // Stops and joins the thread.
  ~TcpPeerServer();
  TcpPeerServer(const TcpPeerServer&) = delete;
  TcpPeerServer& operator=(const TcpPeerServer&) = delete;

  // Tries to listen at once, then starts the thread.
  void Start();
  void Stop();

  // New timing for every accepted connection (a changed port closes them;
  // the listener keeps its port until restarted). Thread-safe.
  void SetParameters(uint16_t port, uint32_t timeout_ms, uint32_t delay_ms);
  // Waits up to `deadline` until the listener is open; its port, or 0.
  uint16_t WaitListening(std::chrono::milliseconds deadline);
  // Accepted connections now. Thread-safe.
  size_t connection_count() const;

 private:
  struct Connection {
    std::unique_ptr<CVXSocket> socket;
    PeerOrigin origin;
    uint64_t bound_order = 0;  // when it introduced itself, counted up; 0: not yet
  };

  // A listening socket, or null (the loop tries again every 500 ms).
  std::unique_ptr<CVXSocket> OpenListener();
  void ServerLoop(std::unique_ptr<CVXSocket> listener);
  void ServeConnection(Connection& c);
  // Closes every connection of a PC but the one that introduced itself last.
  void DropReplacedConnections(std::vector<Connection>& connections);
  // Takes `accepted` into `connections` when its address is admitted and a
  // slot is free or can be freed. `verdicts` caches admit per address for
  // this round.
  void Take(std::unique_ptr<CVXSocket> accepted, std::vector<Connection>& connections,
            std::map<std::string, bool>& verdicts);

  const Clock& clock_;
  Config config_;
  const Dispatcher dispatch_;
  const std::function<void()> round_hook_;
  std::thread thread_;
  uint64_t bound_count_ = 0;  // only the server thread counts

  mutable Mutex mutex_;
  CondVar changed_;
  bool stop_ GUARDED_BY(mutex_) = false;
  uint16_t listening_port_ GUARDED_BY(mutex_) = 0;
  size_t connection_count_ GUARDED_BY(mutex_) = 0;
  std::optional<std::tuple<uint16_t, uint32_t, uint32_t>> pending_ GUARDED_BY(mutex_);
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_TCP_PEER_SERVER_H_
