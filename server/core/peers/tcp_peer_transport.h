#ifndef MV_SERVER_CORE_PEERS_TCP_PEER_TRANSPORT_H_
#define MV_SERVER_CORE_PEERS_TCP_PEER_TRANSPORT_H_

#include <string>

#include "server/core/peers/peer_transport.h"
#include "server/core/peers/tcp_socket.h"

namespace mv {

// A peer link over TCP: one client CVXSocket to the peer's listener.
class TcpPeerTransport final : public PeerTransport {
 public:
  // `host` is the peer's server name (dotted address or host name); the
  // socket connects from `bind_address` (empty: any) to `port`.
  TcpPeerTransport(const Clock& clock, std::string host, uint16_t port, uint32_t timeout_ms,
                   uint32_t delay_ms, const std::string& bind_address);

  // A failed attempt leaves the socket failed; Pump retries on its schedule.
  void Connect() override { (void)socket_.ClientConnect(host_); }
  bool TakeJustConnected() override { return socket_.TakeJustConnected(); }
  bool Connected() const override { return socket_.state() == CVXSocket::kConnected; }
  bool Send(PayloadView message) override;
  void Pump() override;
  void ApplySettings(uint16_t port, uint32_t timeout_ms, uint32_t delay_ms) override {
    socket_.SetParameters(port, timeout_ms, delay_ms);
  }
  void ResetReconnect() override { socket_.ResetReconnect(); }

 private:
  const std::string host_;
  CVXSocket socket_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_TCP_PEER_TRANSPORT_H_
