/*
 * Takes in peer messages that other PCs hand over as remote calls. The listener admits connections
 * by address, its factory makes an object registered with the inbox under that address, and
 * Message calls then reach the inbox under the identity gained there. The destructor gives that
 * identity back.
 */
#include "server/network_share.h"

#include "interfaces/class_ids.h"
#include "interfaces/network_share_methods.h"

namespace mv {

std::shared_ptr<CNetworkShare> CNetworkShare::Create(std::shared_ptr<NetworkShareInbox> inbox,
                                                     const std::string& address) {
  uint32_t identity = 0;
  if (inbox) {
    // Registering comes before construction, so a refused peer gets null and no object exists
    // whose destructor would unregister identity 0.
    identity = inbox->Register(address);
    if (identity == 0) return nullptr;
  }
  return std::shared_ptr<CNetworkShare>(new CNetworkShare(std::move(inbox), identity));
}

CNetworkShare::~CNetworkShare() {
  if (inbox_) inbox_->Unregister(identity_);
}

InvokeResult CNetworkShare::Invoke(DispId dispid, ArgumentList& args) {
  InvokeResult r;
  if (dispid != kDispNetworkShareMessage) {
    r.hr = DISP_E_MEMBERNOTFOUND;
  } else if (args.size() != 2) {
    r.hr = DISP_E_BADPARAMCOUNT;
  } else {
    int32_t length = 0;
    const Variant& data = args[1].value;
    // The length may be of another type if ToInt32 can convert it, but the data must already be a
    // BSTR. Both are checked before the inbox, so bad arguments give DISP_E_TYPEMISMATCH even
    // without one.
    if (FAILED(args[0].value.ToInt32(&length)) || data.vt() != VT_BSTR) {
      r.hr = DISP_E_TYPEMISMATCH;
    } else if (!inbox_) {
      r.hr = E_FAIL;  // sharing is not by remote objects
    } else {
      r.hr = inbox_->Message(identity_, length, data.String().Text());
    }
  }
  if (FAILED(r.hr)) r.error_text = HResultText(r.hr);
  return r;
}

std::unique_ptr<RemoteObjectServer> MakeNetworkShareListener(PeerNetwork& network,
                                                             const PeerNetworkOptions& options) {
  RemoteObjectServerConfig config;
  config.bind_address = options.bind_address;
  config.port = network.remote_object_port();
  config.max_connections = options.max_connections;
  config.max_frame_bytes = kNetworkShareMaxFrameBytes;
  config.idle_timeout_ms = network.settings().network_timeout_ms;
  config.admit = [&network](const std::string& address) { return network.IsPeerAddress(address); };
  RemoteServedClass share;
  share.prog_id = kNetworkShareProgId;
  share.version_independent_prog_id = kNetworkShareVersionIndependentProgId;
  // Runs when a peer creates an object; a null from Create is handed on as the factory's result.
  share.factory = [&network](const std::string& address) -> std::shared_ptr<DispatchObject> {
    return CNetworkShare::Create(network.network_share_inbox(), address);
  };
  config.classes.push_back(std::move(share));
  return std::make_unique<RemoteObjectServer>(std::move(config));
}

}  // namespace mv
