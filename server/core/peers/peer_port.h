#ifndef MV_SERVER_CORE_PEERS_PEER_PORT_H_
#define MV_SERVER_CORE_PEERS_PEER_PORT_H_

#include "server/core/base/queue_items.h"

namespace mv {

// The links to the servers on the other PCs, as the server core sees them:
// somewhere to post a message for every linked PC. The core calls it with
// the global lock held; an implementation only queues (each link has its own
// mailbox and thread) and never blocks or calls back into the core.
// Implementations must not throw.
class PeerPort {
 public:
  virtual ~PeerPort() = default;
  // Whether at least one peer PC has a link.
  virtual bool HasLinks() const = 0;
  // Posts a copy of `payload` as `kind` to the mailbox of every linked PC.
  virtual void PostToLinks(ItemKind kind, const Payload& payload, int priority) = 0;
};

// No peer links: the core runs alone until the links are plugged in.
class NullPeerPort final : public PeerPort {
 public:
  bool HasLinks() const override { return false; }
  void PostToLinks(ItemKind, const Payload&, int) override {}
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_PEER_PORT_H_
