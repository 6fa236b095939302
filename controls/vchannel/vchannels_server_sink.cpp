#include "controls/vchannel/vchannels_server_sink.h"

#include <cmath>

#include "interfaces/class_ids.h"
#include "interfaces/vchannels_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "server/vchannels/property_block.h"

namespace mv {
namespace {

constexpr int32_t kNewChannel = -1;
constexpr int16_t kTripCount = 4;

Argument In(Variant value) { return Argument{std::move(value), false}; }
Argument Ref(Variant value) { return Argument{std::move(value), true}; }

// Milliseconds as a CURRENCY raw value (× 10000).
int64_t MillisecondsAsCurrency(double ms) {
  if (!std::isfinite(ms) || ms <= 0) return 0;
  return static_cast<int64_t>(std::llround(ms * 10000.0));
}

}  // namespace

VChannelsServerSink::VChannelsServerSink(std::shared_ptr<RemoteObject> object)
    : invoke_([object = std::move(object)](DispId dispid, ArgumentList& args) {
        return object->Invoke(dispid, args);
      }) {}

std::unique_ptr<VChannelsServerSink> VChannelsServerSink::Connect(std::string* error) {
  std::shared_ptr<RemoteObject> object;
  if (FAILED(CreateObject(kVChannelsProgId, &object, error)) || !object) return nullptr;
  return std::make_unique<VChannelsServerSink>(std::move(object));
}

int32_t VChannelsServerSink::SourcePart() {
  ArgumentList args;
  const InvokeResult result = invoke_(kDispVcGetSourceMask, args);
  int32_t mask = 0;
  if (FAILED(result.hr) || FAILED(result.value.ToInt32(&mask))) return 0;
  return static_cast<int32_t>(static_cast<uint32_t>(mask) & 0xFF000000u);
}

bool VChannelsServerSink::DefineChannel(VirtualChannelSpec* channel) {
  auto set_channel = [this, channel](int32_t id) -> int32_t {
    ArgumentList args{Ref(Variant(id)),
                      In(Variant(channel->name)),
                      In(Variant(channel->description)),
                      In(Variant(channel->units)),
                      In(Variant(channel->exponent)),
                      In(Variant(channel->lower_limit)),
                      In(Variant(channel->upper_limit))};
    if (FAILED(invoke_(kDispVcSetChannel, args).hr)) return kNewChannel;
    int32_t given = kNewChannel;
    if (FAILED(args[0].value.ToInt32(&given))) return kNewChannel;
    return given;
  };
  // A channel the server does not know (also one numbered by an earlier
  // session) is created anew and takes the server's number.
  int32_t id = channel->id != 0 ? set_channel(channel->id) : kNewChannel;
  if (id == kNewChannel) id = set_channel(kNewChannel);
  if (id == kNewChannel || id == 0) return false;
  channel->id = id;
  // A rosette's formula is its rosette call.
  ArgumentList formula_args{In(Variant(id)), In(Variant(channel->formula)),
                            In(Variant::Currency(MillisecondsAsCurrency(channel->interval_ms)))};
  const InvokeResult set = invoke_(kDispVcSetChannelFormula, formula_args);
  // The channel's flags, -1 when the server does not hold it.
  int16_t result = -1;
  if (FAILED(set.hr) || FAILED(set.value.ToInt16(&result)) || result < 0) return false;

  std::vector<int16_t> types;
  std::vector<Bstr> names;
  std::vector<double> levels;
  std::vector<double> hystereses;
  std::vector<int64_t> timeouts;
  for (const VirtualTrip& trip : channel->trips) {
    types.push_back(trip.type);
    names.push_back(Bstr(trip.name));
    levels.push_back(trip.level);
    hystereses.push_back(trip.hysteresis);
    timeouts.push_back(MillisecondsAsCurrency(trip.timeout_ms));
  }
  ArgumentList trip_args{In(Variant(id)),
                         In(Variant(kTripCount)),
                         Ref(Variant(SafeArray::FromVector(VT_I2, types))),
                         Ref(Variant(SafeArray::FromVector(VT_BSTR, names))),
                         Ref(Variant(SafeArray::FromVector(VT_R8, levels))),
                         Ref(Variant(SafeArray::FromVector(VT_R8, hystereses))),
                         Ref(Variant(SafeArray::FromVector(VT_CY, timeouts)))};
  return SUCCEEDED(invoke_(kDispVcSetChannelTrips, trip_args).hr);
}

void VChannelsServerSink::DefineAllChannels(std::vector<VirtualChannelSpec>* channels) {
  // The block names each channel; its formula, interval and trips follow
  // through DefineChannel below.
  const std::optional<std::string> empty = std::string();
  // Channels without an identifier yet are left to DefineChannel, which
  // numbers them; the server skips identifiers outside its own range.
  CPropertyBag bag;
  int n = 0;
  for (const VirtualChannelSpec& channel : *channels) {
    if (channel.id == 0) continue;
    const std::string at = std::to_string(++n);
    bag.PutInt32("ChID_" + at, channel.id, -1);
    bag.PutText("ChNam_" + at, channel.name, empty);
    bag.PutText("ChDesc_" + at, channel.description, empty);
    bag.PutText("ChUnits_" + at, channel.units, empty);
    bag.PutInt16("ChPrefExp_" + at, channel.exponent, 0);
  }
  bag.PutInt32("VChanCount", n, 0);
  ArgumentList args{In(Variant(SafeArray::FromVector(VT_UI1, bag.Serialize())))};
  (void)invoke_(kDispVcSetProperties, args);
  for (VirtualChannelSpec& channel : *channels) (void)DefineChannel(&channel);
}

void VChannelsServerSink::RemoveChannel(int32_t id) {
  ArgumentList args{In(Variant(id))};
  (void)invoke_(kDispVcRemoveChannel, args);
}

bool VChannelsServerSink::LatestValue(int32_t id, VirtualValue* value) {
  ArgumentList args{In(Variant(id)), Ref(Variant(0.0)), Ref(Variant::Currency(0)),
                    Ref(Variant(uint8_t{0}))};
  if (FAILED(invoke_(kDispVcGetChannelVTQ, args).hr)) return false;
  double v = 0;
  int64_t time = 0;
  uint8_t quality = 0;
  if (FAILED(args[1].value.ToDouble(&v)) || FAILED(args[2].value.ToCurrency(&time)) ||
      FAILED(args[3].value.ToUInt8(&quality))) {
    return false;
  }
  value->value = v;
  value->time = args[2].value.CurrencyBits();
  value->quality = quality;
  return true;
}

bool VChannelsServerSink::SetOutput(int32_t id, double value) {
  ArgumentList args{In(Variant(id)), In(Variant(value))};
  const InvokeResult result = invoke_(kDispVcSetOutput, args);
  bool ok = false;
  return SUCCEEDED(result.hr) && SUCCEEDED(result.value.ToBool(&ok)) && ok;
}

}  // namespace mv
