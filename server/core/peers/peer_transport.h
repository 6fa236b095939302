#ifndef MV_SERVER_CORE_PEERS_PEER_TRANSPORT_H_
#define MV_SERVER_CORE_PEERS_PEER_TRANSPORT_H_

#include <cstdint>

#include "server/core/base/queue_items.h"

namespace mv {

// How a peer link reaches the server of its PC: TCP (ShareProtocol 1) or the
// remote NetworkShare object (ShareProtocol 2). Used by the link's thread
// only; implementations need no locking of their own.
class PeerTransport {
 public:
  virtual ~PeerTransport() = default;
  // The first connection attempt, made when the link thread starts.
  virtual void Connect() = 0;
  // True once after each connection was established.
  virtual bool TakeJustConnected() = 0;
  virtual bool Connected() const = 0;
  // Hands one message to the peer. False when it was not taken (not
  // connected, or the outgoing queue is full: try again next round).
  [[nodiscard]] virtual bool Send(PayloadView message) = 0;
  // One round of upkeep: connecting, keep-alives, reconnection, and
  // discarding anything the peer sent back on this connection.
  virtual void Pump() = 0;
  // New timing from a peer's configuration.
  virtual void ApplySettings(uint16_t port, uint32_t timeout_ms, uint32_t delay_ms) = 0;
  // A down transport tries again at its next round.
  virtual void ResetReconnect() = 0;
  // The link is stopping: a connection attempt or send in progress gives up
  // at once and none is started any more. The one call that may come from
  // another thread (and under the server's locks): it must not block.
  virtual void Interrupt() {}
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_PEER_TRANSPORT_H_
