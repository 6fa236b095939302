#ifndef MV_SERVER_CORE_PEERS_PEER_NETWORK_H_
#define MV_SERVER_CORE_PEERS_PEER_NETWORK_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/filetime.h"
#include "common/server_types.h"
#include "platform/mutex.h"
#include "server/core/peers/peer_core.h"
#include "server/core/peers/peer_link.h"
#include "server/core/peers/peer_messages.h"
#include "server/core/peers/peer_origin.h"
#include "server/core/peers/peer_port.h"
#include "server/core/base/server_settings.h"
#include "server/core/peers/tcp_socket.h"

namespace mv {

class NetworkShareInbox;
class TcpPeerServer;

// Registry values of the network that the server adds to its settings.
// "PeerBindAddress" (string): the local address to listen on and connect
// from; empty or missing = every address. "AcceptPeerConfig" (DWORD): a
// newer configuration received from a peer may change this server's
// settings only when non-zero (0 by default).
inline constexpr char kPeerBindAddressValue[] = "PeerBindAddress";
inline constexpr char kAcceptPeerConfigValue[] = "AcceptPeerConfig";
// "RemoteObjectPort" (DWORD): the TCP port on which the servers of
// ShareProtocol 2 serve their NetworkShare objects to each other; missing
// or 0 = TCPPort + 1.
inline constexpr char kRemoteObjectPortValue[] = "RemoteObjectPort";

// What a link of ShareProtocol 2 needs to reach the NetworkShare object of
// its PC.
struct RemoteObjectLinkSetup {
  uint32_t pc = 0;
  std::string host;          // the PC's server name up to its first '|'
  uint16_t port = 0;         // the PC's remote-object port
  uint32_t timeout_ms = 0;   // NetworkTimeout
  uint32_t delay_ms = 0;     // ReconnectDelay
  std::string bind_address;  // PeerBindAddress
};

struct PeerNetworkOptions {
  std::string bind_address;
  bool accept_peer_config = false;
  size_t max_connections = 64;
  size_t max_buffered_bytes = CVXSocket::kDefaultMaxBufferedBytes;
  // Port of the NetworkShare listener of ShareProtocol 2 (0: TCPPort + 1).
  uint16_t network_share_port = 0;
  // Makes the transport of a ShareProtocol 2 link (the remote-object
  // client lives outside the core). Without it such links are not made.
  std::function<std::unique_ptr<PeerTransport>(const RemoteObjectLinkSetup&)> remote_transport;

  static PeerNetworkOptions Load(const SettingsRegistry& registry);
};

// What the server's archive part does with archive requests and answers
// from peers. Each hook is optional (a missing one drops its messages) and
// is called with the global lock held.
struct PeerServices {
  // Kind 6: the answer goes back as a kind-10 item to the asking PC's link
  // (PostToLink).
  std::function<void(const ArchiveRequestItem&)> archive_request;
  // Kind 7.
  std::function<void(const PeerArchiveAnswerItem&)> archive_answer;
};

// One PC's entry of GetNetworkStatus.
struct PcStatus {
  int32_t info = kPcNotConfigured;  // PCInfo
  std::string name;
  FileTime change_time = 0;
};

// Network sharing of one server: the links to the listed PCs, the receive
// side, the connection state of every PC, and the checks and dispatch of
// received messages. The core posts to the links through PeerPort.
//
// Locking: the server's global lock, then this object's mutex, then a
// mailbox lock. Links are never joined while a lock is held: a link let go
// under the lock is parked and joined by the receive thread or by Stop().
class PeerNetwork final : public PeerPort, public PeerLinkHost {
 public:
  // `clock` must outlive the object; `registry` may be null (nothing is
  // written back) and must outlive it otherwise.
  PeerNetwork(const Clock& clock, SettingsRegistry* registry, ServerSettings settings,
              PeerNetworkOptions options, PeerServices services = {});
  ~PeerNetwork() override;
  PeerNetwork(const PeerNetwork&) = delete;
  PeerNetwork& operator=(const PeerNetwork&) = delete;

  // With sharing on, creates a link for every listed PC but this one and
  // starts the receive side. `core` must outlive Stop(). Not under the
  // global lock.
  void Start(PeerCore& core);
  // Stops every link and the receive side, marking the PCs disconnected.
  // Not under the global lock.
  void Stop();

  // --- PeerPort (global lock held by the caller) ---
  bool HasLinks() const override;
  void PostToLinks(ItemKind kind, const Payload& payload, int priority) override;
  // Posts `payload` as `kind` to the mailbox of PC `pc`'s link only; false
  // (nothing posted) when that PC has no link or its mailbox has no room.
  // Global lock held.
  [[nodiscard]] bool PostToLink(uint32_t pc, ItemKind kind, const Payload& payload, int priority);

  // --- PeerLinkHost (link threads) ---
  void SetPeerConnected(const CNetworkCommunicationThread& link, bool connected) override;
  std::vector<Payload> ConfigExchange(uint32_t own_id, uint32_t pc) override;

  // Checks and dispatches one received message (both transports). A
  // connection is bound to PC n by its first configuration message from n,
  // and only when it comes from an address of n's server name; after that
  // only messages speaking for n's channels are taken. False when dropped.
  [[nodiscard]] bool DispatchPeerMessage(PayloadView message, PeerOrigin* origin);

  // GetNetworkStatus. n <= 0: n becomes the highest PC number that is this
  // PC or has a server name, and the result tells whether sharing is on.
  // Otherwise `pcs` gets min(n, 31) entries, entry i for PC i + 1; false
  // (nothing filled) when sharing is off.
  bool GetNetworkStatus(int32_t* n, std::vector<PcStatus>* pcs) const;

  // The listening port of the receive side once it listens (tests), or 0.
  uint16_t WaitListening(std::chrono::milliseconds deadline) const;
  ServerSettings settings() const;

  // ShareProtocol 2: the inbox of the NetworkShare objects peers create
  // here; null before Start, after Stop and with another protocol. The
  // objects share it, so it outlives them.
  std::shared_ptr<NetworkShareInbox> network_share_inbox() const;
  // The port this server serves NetworkShare objects on, and links reach
  // their PCs' objects on.
  uint16_t remote_object_port() const;
  // Whether `address` (dotted IPv4) is that of a PC other than this one
  // that has a server name: the only hosts served at all. May look names up.
  bool IsPeerAddress(const std::string& address) const;
  // Whether `address` is that of any PC with a server name, this one
  // included: the hosts that may hold a connection to the TCP receive side
  // (the own host may try its "test" command). May look names up.
  bool IsListedAddress(const std::string& address) const;

 private:
  struct Pc {
    std::string name;
    std::unique_ptr<CNetworkCommunicationThread> link;
    bool connected = false;
    FileTime change_time = 0;
  };

  int32_t PcInfoLocked(uint32_t pc) const REQUIRES(mutex_);
  uint16_t RemoteObjectPortLocked() const REQUIRES(mutex_);
  // The port a link of the current protocol connects to.
  uint16_t LinkPortLocked() const REQUIRES(mutex_);
  void CreateLinkLocked(uint32_t pc) REQUIRES(mutex_);
  // Lets the link of `pc` go (parked for joining) and marks it disconnected;
  // returns whether the status changed.
  bool DropLinkLocked(uint32_t pc) REQUIRES(mutex_);
  void JoinParked();
  void PostStatus(uint32_t pc);
  bool AddressBelongsTo(uint32_t pc, const std::string& address) const;
  void AdoptPeerConfig(uint32_t sender, const PeerConfig& config);
  Payload BuildChannelList(uint32_t own_id) const;
  // The kind-9 list of the own channels' trips, none without own channels.
  std::optional<Payload> BuildTripList(uint32_t own_id) const;
  std::string BuildNetworkConfigText() const REQUIRES(mutex_);

  const Clock& clock_;
  SettingsRegistry* const registry_;
  const PeerNetworkOptions options_;
  const PeerServices services_;
  PeerCore* core_ = nullptr;
  std::unique_ptr<TcpPeerServer> tcp_server_;
  std::shared_ptr<NetworkShareInbox> inbox_ GUARDED_BY(mutex_);

  mutable Mutex mutex_;
  ServerSettings settings_ GUARDED_BY(mutex_);
  std::array<Pc, kPeerCount + 1> pcs_ GUARDED_BY(mutex_);  // [1..31]
  std::vector<std::unique_ptr<CNetworkCommunicationThread>> parked_ GUARDED_BY(mutex_);
  bool started_ GUARDED_BY(mutex_) = false;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_PEER_NETWORK_H_
