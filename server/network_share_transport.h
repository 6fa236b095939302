#ifndef MV_SERVER_NETWORK_SHARE_TRANSPORT_H_
#define MV_SERVER_NETWORK_SHARE_TRANSPORT_H_

#include <cstdint>
#include <string>

#include "platform/clock.h"
#include "platform/rpc/rpc_tcp_client.h"
#include "server/core/peers/peer_network.h"
#include "server/core/peers/peer_transport.h"

namespace mv {

// A peer link of ShareProtocol 2: creates the NetworkShare object of the
// PC's server through its remote-object listener and hands over every
// message with INetworkShare.Message. The link is connected while it holds
// the object.
//
// Timing, from NetworkTimeout and ReconnectDelay: after half the timeout
// without a message a keep-alive (Message(0, "")) is sent; a call that
// gets no answer within the timeout fails. A failed call drops the object
// and the connection; reconnection follows a twelfth of the delay after
// the failure for the first three attempts, then the whole delay. A peer
// that closes the connection is noticed in the next round.
//
// Used by the link's thread only, except Interrupt.
class NetworkShareTransport final : public PeerTransport {
 public:
  // Longest and shortest wait for one connect or call.
  static constexpr uint32_t kMinCallTimeoutMs = 1000;
  static constexpr int kQuickRetries = 3;

  // `clock` must outlive the transport.
  NetworkShareTransport(const Clock& clock, const RemoteObjectLinkSetup& setup);

  void Connect() override;
  bool TakeJustConnected() override;
  bool Connected() const override { return connected_; }
  bool Send(PayloadView message) override;
  void Pump() override;
  void ApplySettings(uint16_t port, uint32_t timeout_ms, uint32_t delay_ms) override;
  void ResetReconnect() override { retry_now_ = true; }
  void Interrupt() override { client_.Interrupt(); }

  uint32_t identity() const { return identity_; }

 private:
  void SetTiming(uint32_t timeout_ms, uint32_t delay_ms);
  // Drops the object and the connection after a failure.
  void Disconnect();
  // Message(length, bytes); false (logged, disconnected) when it failed.
  [[nodiscard]] bool CallMessage(PayloadView message);

  const Clock& clock_;
  const uint32_t identity_;
  const std::string host_;
  const std::string bind_address_;
  uint16_t port_;
  RemoteObjectClient client_;
  uint32_t handle_ = 0;
  bool connected_ = false;
  bool just_connected_ = false;
  bool retry_now_ = false;
  int attempts_ = 0;
  uint64_t last_contact_ms_ = 0;
  uint64_t last_failure_ms_ = 0;
  uint64_t keep_alive_ms_ = 10000;
  uint64_t quick_retry_ms_ = 5000;
  uint64_t slow_retry_ms_ = 30000;
};

}  // namespace mv

#endif  // MV_SERVER_NETWORK_SHARE_TRANSPORT_H_
