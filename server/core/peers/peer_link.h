#ifndef MV_SERVER_CORE_PEERS_PEER_LINK_H_
#define MV_SERVER_CORE_PEERS_PEER_LINK_H_

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "server/core/delivery/mailbox.h"
#include "server/core/peers/peer_transport.h"

namespace mv {

// What a peer link needs of the server. Called from the link's thread
// without any lock held; implementations take the global lock themselves
// and must not wait for the link.
class CNetworkCommunicationThread;

class PeerLinkHost {
 public:
  virtual ~PeerLinkHost() = default;
  // Records that the PC of `link` is reachable or not (the link reports
  // changes only). Reports of a link the host has already let go are to be
  // ignored.
  virtual void SetPeerConnected(const CNetworkCommunicationThread& link, bool connected) = 0;
  // The configuration exchange for PC `pc` from this server as PC `own_id`:
  // the kind-1 message, the kind-5 list of the own channels and, when there
  // are any, the kind-9 trip list.
  virtual std::vector<Payload> ConfigExchange(uint32_t own_id, uint32_t pc) = 0;
};

// The link to one peer PC (CNetworkCommunicationThread): a thread with its
// own mailbox "NETWORK" that connects through its transport, sends the
// configuration exchange each time it connects, then turns mailbox items
// into peer messages. Rounds of 20 ms; a round wakes early when mail
// arrives. Items posted while the link is down wait in the mailbox.
class CNetworkCommunicationThread {
 public:
  static constexpr std::chrono::milliseconds kRound{20};

  // Starts the thread at once. `host` must outlive the link.
  CNetworkCommunicationThread(PeerLinkHost& host, std::unique_ptr<PeerTransport> transport,
                              uint32_t own_id, uint32_t pc);
  // Stops the thread and waits for it.
  ~CNetworkCommunicationThread();
  CNetworkCommunicationThread(const CNetworkCommunicationThread&) = delete;
  CNetworkCommunicationThread& operator=(const CNetworkCommunicationThread&) = delete;

  // The link's mailbox; any thread may post to it.
  Mailbox& mailbox() { return mailbox_; }
  uint32_t pc() const { return pc_; }

  // Posts the stop item and wakes the thread; returns at once. The thread
  // also stops while its peer is down. Thread-safe.
  void Stop();
  // Waits for the thread to end. Not from the link's own thread.
  void Join();

  // New timing for the transport, applied at the start of the next round.
  // Thread-safe.
  void ApplySettings(uint16_t port, uint32_t timeout_ms, uint32_t delay_ms);
  // A down link tries to reconnect in its next round. Thread-safe.
  void ResetReconnect();

 private:
  struct Settings {
    uint16_t port;
    uint32_t timeout_ms;
    uint32_t delay_ms;
  };

  void ThreadLoop();
  void ApplyPending();
  void ReportConnected(bool connected);
  void SendConfig();
  // Offers the held messages to the transport; false while some remain.
  bool FlushHeld();
  // Drains the mailbox while connected; false when the stop item came.
  [[nodiscard]] bool DrainMailbox();

  PeerLinkHost& host_;
  const std::unique_ptr<PeerTransport> transport_;
  const uint32_t pc_;
  uint32_t own_id_;  // link thread only
  Mailbox mailbox_{"NETWORK"};
  std::optional<bool> reported_;  // link thread only
  // Translated messages the transport has not taken yet; link thread only.
  std::deque<Payload> held_;

  Mutex mutex_;
  CondVar wake_;
  bool stop_ GUARDED_BY(mutex_) = false;
  std::optional<Settings> pending_ GUARDED_BY(mutex_);
  bool reset_reconnect_ GUARDED_BY(mutex_) = false;
  std::thread thread_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_PEER_LINK_H_
