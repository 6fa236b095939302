#ifndef MV_SERVER_CORE_PEERS_NETWORK_SHARE_INBOX_H_
#define MV_SERVER_CORE_PEERS_NETWORK_SHARE_INBOX_H_

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "platform/hresult.h"
#include "platform/mutex.h"
#include "server/core/delivery/mailbox.h"
#include "server/core/peers/peer_origin.h"
#include "server/core/base/queue_items.h"

namespace mv {

// The receive side of sharing through remote objects (ShareProtocol 2,
// DcomInboxLoop): the NetworkShare objects that the servers of other PCs
// have created here, and the "DCOM_IN" mailbox in which their messages wait
// until the inbox thread checks and dispatches them like messages received
// over TCP. Every inbound object keeps its own origin - the address its
// connection comes from and, after its first accepted configuration
// message, the PC it speaks for - so an object speaks for one PC only.
//
// Bounds: at most kMaxObjects inbound objects, at most kMaxQueuedBytes of
// messages waiting (a sender that finds no room waits up to kRoomWait, then
// is refused), besides the mailbox's own item bound.
//
// Thread-safe. The dispatcher runs on the inbox thread without any lock of
// the inbox held.
class NetworkShareInbox {
 public:
  // Checks and dispatches one message; may bind `origin` to a PC.
  using Dispatcher = std::function<void(PayloadView message, PeerOrigin* origin)>;

  static constexpr size_t kMaxObjects = 64;
  static constexpr size_t kMaxQueuedBytes = 32u << 20;
  static constexpr std::chrono::milliseconds kRoomWait{1000};
  static constexpr std::chrono::milliseconds kRound{100};

  // `round_hook` (may be empty) runs on the inbox thread at least every
  // kRound, without any lock.
  explicit NetworkShareInbox(Dispatcher dispatcher, std::function<void()> round_hook = {});
  // Stops the thread.
  ~NetworkShareInbox();
  NetworkShareInbox(const NetworkShareInbox&) = delete;
  NetworkShareInbox& operator=(const NetworkShareInbox&) = delete;

  // Starts the inbox thread; messages are taken from here on.
  void Start();
  // Ends the thread; messages still waiting are dropped and later ones are
  // refused. Idempotent.
  void Stop();

  // A new inbound object for a peer connected from `address` (dotted IPv4):
  // its identity (never 0), or 0 when kMaxObjects exist already.
  uint32_t Register(const std::string& address);
  // The object is gone. Messages it handed over before are still
  // dispatched with its origin; then the entry is forgotten.
  void Unregister(uint32_t identity);

  // INetworkShare.Message of object `identity`: the first `length` bytes of
  // `data` are one peer message. S_OK when queued; S_OK without queuing for
  // a keep-alive (length 0). E_FAIL when the inbox is not running or the
  // object unknown; E_INVALIDARG when `length` is negative, larger than
  // `data` or than a peer message may be; E_OUTOFMEMORY when there was no
  // room in time.
  [[nodiscard]] HRESULT Message(uint32_t identity, int32_t length, std::string_view data);

  // Inbound objects now (those unregistered but with messages still
  // waiting included).
  size_t object_count() const;

 private:
  struct Inbound {
    PeerOrigin origin;  // read and written by the inbox thread only
    bool released = false;
  };

  void Loop();
  void Take(MailboxItem& item);
  // Forgets every released object. Inbox thread only, with the mailbox
  // empty (nothing of theirs is waiting any more).
  void Sweep();

  const Dispatcher dispatch_;
  const std::function<void()> round_hook_;
  Mailbox mailbox_{"DCOM_IN"};
  std::thread thread_;

  mutable Mutex mutex_;
  CondVar room_;
  bool running_ GUARDED_BY(mutex_) = false;
  bool stopped_ GUARDED_BY(mutex_) = false;
  size_t queued_bytes_ GUARDED_BY(mutex_) = 0;
  uint32_t next_identity_ GUARDED_BY(mutex_) = 1;
  // Node-based, so the inbox thread may use an entry's origin without the
  // lock while other threads insert. Entries are erased by the inbox thread
  // only. Guarded by mutex_ (except each origin, see above).
  std::map<uint32_t, Inbound> objects_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_NETWORK_SHARE_INBOX_H_
