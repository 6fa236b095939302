#ifndef MV_SERVER_VCHANNEL_CONNECTION_H_
#define MV_SERVER_VCHANNEL_CONNECTION_H_

#include <atomic>

#include "interfaces/interface_types.h"
#include "platform/rpc/rpc_dispatch.h"
#include "server/call_args.h"
#include "server/dispatch_table.h"
#include "server/vchannels/vchannel_server.h"

namespace mv {

// One client's VChannels object: the IVChannels methods over the one
// virtual-channel server of the process. It holds no state of its own, so
// every client sees the same channels. Invoke checks each call against the
// method table (interfaces/vchannels_methods.h), converts the arguments and
// arrays, calls the server (which takes the global lock itself) and writes
// the results back into `args`. Every method except SetDecimalPoint and
// SetListSeparator runs under a guard, so a fault becomes RPC_E_SERVERFAULT
// with an exception report of the module "Calcmux" (ReportVChannelsFault).
// Thread-safe. The server must outlive the object.
class CConnection final : public DispatchObject {
 public:
  explicit CConnection(CVChannelServer& server) : server_(server) {}

  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;

 private:
  friend std::string VChannelsFaultContext(const CConnection& connection, DispIdNumber dispid,
                                           CallArgs& args);

  // One row per method: DISPID, body, fault text (null: unguarded).
  using Row = DispatchRow<CConnection>;
  static const Row kRows[];

  [[nodiscard]] HRESULT GetSourceMask(CallArgs& a, Variant* ret);
  HRESULT SetChannel(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT SetChannelFormula(CallArgs& a, Variant* ret);
  HRESULT SetChannelTrips(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetChannelIDs(CallArgs& a, Variant* ret);
  HRESULT GetChannelInformation(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetChannelFormula(CallArgs& a, Variant* ret);
  HRESULT CheckFormula(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetChannelTrips(CallArgs& a, Variant* ret);
  HRESULT GetChannelTripsDN(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT Trips(CallArgs& a, Variant* ret, VARTYPE timeout_vt);
  HRESULT RemoveChannel(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetProperties(CallArgs& a, Variant* ret);
  HRESULT SetProperties(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetChannelVTQ(CallArgs& a, Variant* ret);
  HRESULT SetDecimalPoint(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT SetOutput(CallArgs& a, Variant* ret);
  HRESULT IsRosetteChannel(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT FindMatchingRosette(CallArgs& a, Variant* ret);
  HRESULT SetListSeparator(CallArgs& a, Variant* ret);
  [[nodiscard]] HRESULT GetPossibleRosetteInputs(CallArgs& a, Variant* ret);
  HRESULT SetRosette(CallArgs& a, Variant* ret);

  // What a request of the decimal point or separator answers: S_OK when it
  // is in use or still waits for the other one this client has not set yet;
  // E_INVALIDARG for a character that can never serve, or for a pair this
  // client has asked for in full that cannot serve together.
  static HRESULT CharacterResult(CFormulaEngine::CharacterChange change, bool other_asked);

  CVChannelServer& server_;
  // Whether this client has asked for each character yet.
  std::atomic<bool> asked_decimal_point_{false};
  std::atomic<bool> asked_separator_{false};
};

// The text an exception report gives for a fault inside IVChannels method
// `dispid` of `connection`: its name with its leading arguments, client
// texts cut to 64 characters ("IVChannels" for an unguarded or unknown one).
std::string VChannelsFaultContext(const CConnection& connection, DispIdNumber dispid,
                                  CallArgs& args);

// Appends the report of `what` escaping the call described by `context` to
// the server's exception report file (that of the installed reporter),
// naming the module "Calcmux" and the interface IVChannels; the report's text
// goes to *text for the caller. Returns RPC_E_SERVERFAULT. Never throws.
[[nodiscard]] HRESULT ReportVChannelsFault(std::string_view context, std::string_view what,
                                           std::string* text);

}  // namespace mv

#endif  // MV_SERVER_VCHANNEL_CONNECTION_H_
