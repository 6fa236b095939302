#ifndef MV_CONTROLS_VCHANNEL_VCHANNELS_SERVER_SINK_H_
#define MV_CONTROLS_VCHANNEL_VCHANNELS_SERVER_SINK_H_

#include <functional>
#include <memory>
#include <string>

#include "controls/vchannel/vchannel.h"
#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// Hands the control's channels to the virtual-channel server through one
// VChannels object (IVChannels), which calculates them and publishes their
// values to every sink of the data-sharing server. Formula channels are
// defined with their formula, interval and trips; a rosette is defined with
// one SetRosette request, and the server makes its output channels and
// calculates them. User-interface thread.
class VChannelsServerSink final : public VirtualChannelSink {
 public:
  // One call of an IVChannels method by DISPID.
  using Invoker = std::function<InvokeResult(DispId dispid, ArgumentList& args)>;

  explicit VChannelsServerSink(Invoker invoke) : invoke_(std::move(invoke)) {}
  // Over a VChannels object the caller created ("Valdock.VChannels.1").
  explicit VChannelsServerSink(std::shared_ptr<RemoteObject> object);
  // Creates a VChannels object (starting the server when none runs); null
  // with *error when it could not be created.
  static std::unique_ptr<VChannelsServerSink> Connect(std::string* error);

  // The top 8 bits of the identifiers the server gives out (0 on failure).
  int32_t SourcePart() override;

  bool DefineChannel(VirtualChannelSpec* channel) override;
  // Hands the set to the server as one property block first (SetProperties),
  // which creates each channel under its own identifier (a rosette output
  // with its rosette code), then defines each rosette once (SetRosette,
  // which finds its outputs there and keeps them) and each formula channel.
  void DefineAllChannels(std::vector<VirtualChannelSpec>* channels) override;
  // SetRosette, then the outputs found among the server's channels
  // (FindMatchingRosette).
  bool DefineRosette(const RosetteDefinition& rosette,
                     std::vector<std::pair<int16_t, int32_t>>* outputs) override;
  std::vector<RosetteGauge> PossibleRosetteInputs() override;
  void RemoveChannel(int32_t id) override;
  bool LatestValue(int32_t id, VirtualValue* value) override;
  bool SetOutput(int32_t id, double value) override;

 private:
  bool DefineTrips(int32_t id, const std::array<VirtualTrip, 4>& trips);
  std::vector<int32_t> ServerChannelIds();

  Invoker invoke_;
};

}  // namespace mv

#endif  // MV_CONTROLS_VCHANNEL_VCHANNELS_SERVER_SINK_H_
