#include "server/core/peers/tcp_peer_transport.h"

namespace mv {

TcpPeerTransport::TcpPeerTransport(const Clock& clock, std::string host, uint16_t port,
                                   uint32_t timeout_ms, uint32_t delay_ms,
                                   const std::string& bind_address)
    : host_(std::move(host)), socket_(clock) {
  socket_.SetParameters(port, timeout_ms, delay_ms);
  socket_.SetBindAddress(bind_address);
}

bool TcpPeerTransport::Send(PayloadView message) {
  // A full queue is not an overflow here: the link keeps the message and
  // offers it again next round.
  if (!Connected() || socket_.send_queue_size() >= CVXSocket::kMaxQueuedBuffers) return false;
  return socket_.QueueMessage(message);
}

void TcpPeerTransport::Pump() {
  (void)socket_.Pump();  // false only for a server-side connection; this one connects out
  // The peer sends nothing on our link but keep-alives and command answers.
  TcpReceived discarded;
  while (socket_.Receive(&discarded)) {
  }
}

}  // namespace mv
