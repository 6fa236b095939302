#ifndef MV_SERVER_NETWORK_SHARE_H_
#define MV_SERVER_NETWORK_SHARE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/rpc/rpc_dispatch.h"
#include "platform/rpc/rpc_tcp_server.h"
#include "server/core/peers/network_share_inbox.h"
#include "server/core/peers/peer_network.h"

namespace mv {

// The largest frame the NetworkShare listener reads: one Message call
// carrying the largest peer message (padded to an even length) with the
// call's own fields.
inline constexpr uint32_t kNetworkShareMaxFrameBytes =
    static_cast<uint32_t>(kMaxPeerMessageBytes) + 1 + 256;

// One NetworkShare object (CNetworkShare): what the server of another PC
// creates here to hand over its peer messages with INetworkShare.Message
// (DISPID 1; every other DISPID is DISP_E_MEMBERNOTFOUND). nLength is the
// message's byte count, byData a BSTR whose bytes are the message (an odd
// length padded by one byte); nLength 0 is a keep-alive. The object is an
// inbound object of the inbox for its whole life, with the origin address
// it was created from. Thread-safe.
class CNetworkShare final : public DispatchObject {
 public:
  // A new object for a peer at `address`, or null when the inbox has no
  // room for another object. `inbox` may be null (sharing is not by remote
  // objects): Message then answers E_FAIL.
  static std::shared_ptr<CNetworkShare> Create(std::shared_ptr<NetworkShareInbox> inbox,
                                               const std::string& address);
  ~CNetworkShare() override;

  // Message: DISP_E_BADPARAMCOUNT unless two arguments; DISP_E_TYPEMISMATCH
  // when nLength is no number or byData no string; otherwise the inbox's
  // answer (NetworkShareInbox::Message).
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;

 private:
  CNetworkShare(std::shared_ptr<NetworkShareInbox> inbox, uint32_t identity)
      : inbox_(std::move(inbox)), identity_(identity) {}

  const std::shared_ptr<NetworkShareInbox> inbox_;
  const uint32_t identity_;  // 0 without an inbox
};

// The listener through which the servers of the other PCs create
// NetworkShare objects here (ShareProtocol 2): on PeerBindAddress and the
// remote-object port, serving only connections from the address of a
// configured peer PC and only the NetworkShare class, with frames capped at
// kNetworkShareMaxFrameBytes and connections silent for NetworkTimeout
// closed. `network` must have been started and must outlive the listener.
// Not started yet.
std::unique_ptr<RemoteObjectServer> MakeNetworkShareListener(PeerNetwork& network,
                                                             const PeerNetworkOptions& options);

}  // namespace mv

#endif  // MV_SERVER_NETWORK_SHARE_H_
