/*
 * Turns channel and rosette definitions into calls by DISPID on one invoker, and reads the replies
 * from the call's value and from arguments passed by reference. DefineAllChannels is the bulk
 * path: one property block, then one request per group of matching rosette outputs, then each
 * formula channel through DefineChannel. DefineRosette searches the server's channels after its
 * request to learn which identifiers the outputs have, and the callers' specs take those over. The
 * invoker is the only state kept, so each query asks the server anew.
 */
#include "controls/vchannel/vchannels_server_sink.h"

#include <algorithm>
#include <cmath>

#include "interfaces/class_ids.h"
#include "interfaces/vchannels_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "server/vchannels/property_block.h"

namespace mv {
namespace {

// Sent as an identifier it asks for a new channel. DefineChannel's helper also returns it on
// failure, so a refused identifier leads straight to the request for a new one.
constexpr int32_t kNewChannel = -1;
// Must equal the size of the trip array DefineTrips takes, which sets the length of the five
// arrays sent beside this count.
constexpr int16_t kTripCount = 4;
constexpr int32_t kMaxListed = 100000;
// A formula text that keeps the channel's code (SetChannelFormula).
constexpr const char* kKeepFormula = "`";

Argument In(Variant value) { return Argument{std::move(value), false}; }
// By reference, so that what the server writes can be read from the same ArgumentList after the
// call.
Argument Ref(Variant value) { return Argument{std::move(value), true}; }

// Milliseconds as a CURRENCY raw value (× 10000).
int64_t MillisecondsAsCurrency(double ms) {
  // NaN, infinities, zero and negative times all become 0. The finite test has to come before
  // llround, which has no defined result for them.
  if (!std::isfinite(ms) || ms <= 0) return 0;
  // 2.5 ms gives 25000; rounding, not truncation, keeps a product such as 24999.9999 from losing a
  // unit.
  return static_cast<int64_t>(std::llround(ms * 10000.0));
}

}  // namespace

VChannelsServerSink::VChannelsServerSink(std::shared_ptr<RemoteObject> object)
    : invoke_([object = std::move(object)](DispId dispid, ArgumentList& args) {
        // The closure shares ownership of the object, which therefore lives at least as long as
        // this sink.
        return object->Invoke(dispid, args);
      }) {}

std::unique_ptr<VChannelsServerSink> VChannelsServerSink::Connect(std::string* error) {
  std::shared_ptr<RemoteObject> object;
  // A success code alone is not enough: a null object also ends here, so the closure never holds a
  // null pointer.
  if (FAILED(CreateObject(kVChannelsProgId, &object, error)) || !object) return nullptr;
  return std::make_unique<VChannelsServerSink>(std::move(object));
}

int32_t VChannelsServerSink::SourcePart() {
  ArgumentList args;
  const InvokeResult result = invoke_(kDispVcGetSourceMask, args);
  int32_t mask = 0;
  if (FAILED(result.hr) || FAILED(result.value.ToInt32(&mask))) return 0;
  // Masked as unsigned so that the top bit is treated as a plain bit: 0x12345678 gives 0x12000000.
  // A source part of 0x80 or above comes out as a negative number.
  return static_cast<int32_t>(static_cast<uint32_t>(mask) & 0xFF000000u);
}

bool VChannelsServerSink::DefineChannel(VirtualChannelSpec* channel) {
  auto set_channel = [this, channel](int32_t id) -> int32_t {
    // The identifier is the one argument by reference: the server's number is read back from this
    // slot and may differ from the one sent.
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
  // A channel with identifier 57 is tried as 57 and, if that fails, as -1; one with 0 goes
  // straight to -1. When this fails too, the caller's identifier stays as it was.
  if (id == kNewChannel) id = set_channel(kNewChannel);
  if (id == kNewChannel || id == 0) return false;
  // Stored before the formula and trips are sent, so the channel keeps its number even if one of
  // those fails, and a repeated call starts from that number.
  channel->id = id;
  // A rosette output keeps the code its rosette gave it.
  const bool rosette = channel->kind == VirtualChannelKind::kRosette;
  const std::string formula = rosette ? kKeepFormula : channel->formula;
  ArgumentList formula_args{
      In(Variant(id)), In(Variant(formula)),
      In(Variant::Currency(rosette ? 0 : MillisecondsAsCurrency(channel->interval_ms)))};
  const InvokeResult set = invoke_(kDispVcSetChannelFormula, formula_args);
  // The channel's flags, -1 when the server does not hold it.
  int16_t result = -1;
  // Three things must hold: the call succeeded, its value converts, and it is not negative. Trips
  // are sent only after that.
  if (FAILED(set.hr) || FAILED(set.value.ToInt16(&result)) || result < 0) return false;
  return DefineTrips(id, channel->trips);
}

bool VChannelsServerSink::DefineTrips(int32_t id, const std::array<VirtualTrip, 4>& trips) {
  // The trips are split into five parallel arrays; position i in each belongs to trip i, so all
  // five must be filled in the same pass.
  std::vector<int16_t> types;
  std::vector<Bstr> names;
  std::vector<double> levels;
  std::vector<double> hystereses;
  std::vector<int64_t> timeouts;
  for (const VirtualTrip& trip : trips) {
    types.push_back(trip.type);
    names.push_back(Bstr(trip.name));
    levels.push_back(trip.level);
    hystereses.push_back(trip.hysteresis);
    timeouts.push_back(MillisecondsAsCurrency(trip.timeout_ms));
  }
  // Each VT_ tag has to match the element type of its vector. VT_CY goes with int64_t because the
  // timeouts are already scaled to raw currency units.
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
  // The block names each channel; a formula channel's formula, interval and
  // trips follow through DefineChannel below, a rosette output's code is in
  // the block, so that its rosette finds it there.
  const std::optional<std::string> empty = std::string();
  // Channels without an identifier yet are left to DefineChannel, which
  // numbers them; the server skips identifiers outside its own range.
  CPropertyBag bag;
  // Counts only the channels written, so the key suffixes run from 1 without gaps: identifiers 7,
  // 0 and 9 give ChID_1 = 7, ChID_2 = 9 and a VChanCount of 2.
  int n = 0;
  for (const VirtualChannelSpec& channel : *channels) {
    if (channel.id == 0) continue;
    const std::string at = std::to_string(++n);
    bag.PutInt32("ChID_" + at, channel.id, -1);
    bag.PutText("ChNam_" + at, channel.name, empty);
    bag.PutText("ChDesc_" + at, channel.description, empty);
    bag.PutText("ChUnits_" + at, channel.units, empty);
    bag.PutInt16("ChPrefExp_" + at, channel.exponent, 0);
    if (channel.kind == VirtualChannelKind::kRosette) {
      bag.PutRaw("ChFormula_" + at, RosetteCodeBytes(channel.rosette, channel.rosette_inputs,
                                                     channel.rosette_output));
    }
  }
  // Written after the loop, when the number of channels that were not passed over is known.
  bag.PutInt32("VChanCount", n, 0);
  // The outcome is ignored; the requests below go out even when the server refuses the block.
  ArgumentList args{In(Variant(SafeArray::FromVector(VT_UI1, bag.Serialize())))};
  (void)invoke_(kDispVcSetProperties, args);

  // One request per rosette (its kind and gauges), naming all its outputs.
  std::vector<bool> done(channels->size(), false);
  // Collects the outputs of one rosette around the first one not yet handled. Outputs 1, 3 and 5
  // with the same type and gauges become one request that fills names 0, 2 and 4; the remaining
  // parameters are taken from the first of them.
  for (size_t i = 0; i < channels->size(); ++i) {
    const VirtualChannelSpec& first = (*channels)[i];
    if (done[i] || first.kind != VirtualChannelKind::kRosette) continue;
    RosetteDefinition rosette;
    rosette.parameters = first.rosette;
    rosette.gauges = first.rosette_inputs;
    std::vector<size_t> members;
    for (size_t j = i; j < channels->size(); ++j) {
      const VirtualChannelSpec& c = (*channels)[j];
      // Type and gauges identify the rosette. The range test on the output number also guards the
      // array indexes below.
      if (done[j] || c.kind != VirtualChannelKind::kRosette || c.rosette.type != first.rosette.type ||
          c.rosette_inputs != first.rosette_inputs || c.rosette_output < 1 ||
          c.rosette_output > kRosetteOutputCount) {
        continue;
      }
      done[j] = true;
      members.push_back(j);
      // Output numbers start at 1, array positions at 0.
      rosette.names[c.rosette_output - 1] = c.name;
      rosette.descriptions[c.rosette_output - 1] = c.description;
    }
    std::vector<std::pair<int16_t, int32_t>> outputs;
    // The members stay marked as done, so a refused rosette is not requested again for its other
    // outputs.
    if (!DefineRosette(rosette, &outputs)) continue;
    for (const size_t j : members) {
      VirtualChannelSpec& c = (*channels)[j];
      for (const auto& [k, id] : outputs) {
        // Matched by output number, not by position; an output the server did not list keeps its
        // previous identifier.
        if (k == c.rosette_output) c.id = id;
      }
      // A display scale of its own replaces the one the server derived
      // from gauge A.
      if (c.lower_limit < c.upper_limit) {
        (void)DefineChannel(&c);
      } else {
        (void)DefineTrips(c.id, c.trips);
      }
    }
  }
  // Results are dropped so that one refused channel does not stop the rest. Channels left out of
  // the block for lack of an identifier get theirs here.
  for (VirtualChannelSpec& channel : *channels) {
    if (channel.kind == VirtualChannelKind::kFormula) (void)DefineChannel(&channel);
  }
}

bool VChannelsServerSink::DefineRosette(const RosetteDefinition& rosette,
                                        std::vector<std::pair<int16_t, int32_t>>* outputs) {
  std::vector<Bstr> names;
  std::vector<Bstr> descriptions;
  // Every output has a slot, named or not, since the position tells which output a name belongs
  // to. An unnamed output also loses its description.
  for (int k = 0; k < kRosetteOutputCount; ++k) {
    names.push_back(Bstr(rosette.names[k]));
    descriptions.push_back(Bstr(rosette.names[k].empty() ? std::string() : rosette.descriptions[k]));
  }
  const RosetteParameters& p = rosette.parameters;
  // A tee rosette has two gauges: the third is sent as 0 and left out of the comparison below.
  const bool three = p.type != kRosetteTee;
  ArgumentList args{In(Variant(p.type)),
                    In(Variant(p.poisson_spec)),
                    In(Variant(p.poisson_ref)),
                    In(Variant(p.kt)),
                    In(Variant(p.modulus)),
                    In(Variant(rosette.gauges[0])),
                    In(Variant(rosette.gauges[1])),
                    In(Variant(three ? rosette.gauges[2] : int32_t{0})),
                    Ref(Variant(SafeArray::FromVector(VT_BSTR, names))),
                    Ref(Variant(SafeArray::FromVector(VT_BSTR, descriptions)))};
  // Returns before the list is cleared, so a refused request leaves *outputs untouched.
  if (FAILED(invoke_(kDispVcSetRosette, args).hr)) return false;

  // The rosette's outputs are the server's rosette channels of its kind on
  // its gauges; FindMatchingRosette on any of them lists their output
  // numbers in ascending identifier order, the order found here.
  outputs->clear();
  std::vector<int32_t> matched;
  std::vector<int16_t> numbers;
  // Costs one call per server channel. Of the slots passed by reference, only 1 (output numbers),
  // 3 (type) and 8 to 10 (gauges) are read back.
  for (const int32_t id : ServerChannelIds()) {
    ArgumentList match{In(Variant(id)),
                       Ref(Variant(SafeArray::FromVector(VT_I2, std::vector<int16_t>{}))),
                       Ref(Variant(SafeArray::FromVector(VT_BSTR, std::vector<Bstr>{}))),
                       Ref(Variant(int16_t{0})),
                       Ref(Variant(0.0)),
                       Ref(Variant(0.0)),
                       Ref(Variant(0.0)),
                       Ref(Variant(0.0)),
                       Ref(Variant(int32_t{-1})),
                       Ref(Variant(int32_t{-1})),
                       Ref(Variant(int32_t{-1}))};
    const InvokeResult found = invoke_(kDispVcFindMatchingRosette, match);
    int32_t count = 0;
    int16_t type = -1;
    int32_t a = -1;
    int32_t b = -1;
    int32_t c = -1;
    // A channel whose reply fails, has no outputs or does not convert is passed over; the search
    // goes on with the next.
    if (FAILED(found.hr) || FAILED(found.value.ToInt32(&count)) || count <= 0 ||
        FAILED(match[3].value.ToInt16(&type)) || FAILED(match[8].value.ToInt32(&a)) ||
        FAILED(match[9].value.ToInt32(&b)) || FAILED(match[10].value.ToInt32(&c))) {
      continue;
    }
    if (type != p.type || a != rosette.gauges[0] || b != rosette.gauges[1] ||
        (three && c != rosette.gauges[2])) {
      continue;
    }
    matched.push_back(id);
    // Taken from the first match only. The type test must precede the typed access to the
    // elements.
    if (numbers.empty() && match[1].value.vt() == (VT_ARRAY | VT_I2)) {
      const auto listed = match[1].value.Array().Elements<int16_t>();
      numbers.assign(listed.begin(),
                     listed.begin() + std::min<size_t>(listed.size(), static_cast<size_t>(count)));
    }
  }
  // Pairs by position and shifts the server's numbers, which start at 0, to start at 1: numbers
  // {0, 2} with identifiers {41, 42} give {1, 41} and {3, 42}. The shorter list ends the pairing.
  for (size_t i = 0; i < matched.size() && i < numbers.size(); ++i) {
    outputs->emplace_back(static_cast<int16_t>(numbers[i] + 1), matched[i]);
  }
  // Means the server accepted the request; *outputs can still be empty.
  return true;
}

std::vector<int32_t> VChannelsServerSink::ServerChannelIds() {
  ArgumentList args{In(Variant(int32_t{-1})),
                    Ref(Variant(SafeArray::FromVector(VT_I4, std::vector<int32_t>{})))};
  const InvokeResult result = invoke_(kDispVcGetChannelIDs, args);
  int32_t count = 0;
  // The count is the call's value and the identifiers are in the second argument; both must be
  // usable, or the list is empty.
  if (FAILED(result.hr) || FAILED(result.value.ToInt32(&count)) || count <= 0 ||
      args[1].value.vt() != (VT_ARRAY | VT_I4)) {
    return {};
  }
  // The copy ends at the smaller of the reported count and the array's length, so an excessive
  // count cannot read past the end.
  const auto ids = args[1].value.Array().Elements<int32_t>();
  return std::vector<int32_t>(ids.begin(),
                              ids.begin() + std::min<size_t>(ids.size(), static_cast<size_t>(count)));
}

std::vector<RosetteGauge> VChannelsServerSink::PossibleRosetteInputs() {
  ArgumentList args{In(Variant(kMaxListed)),
                    Ref(Variant(SafeArray::FromVector(VT_I4, std::vector<int32_t>{}))),
                    Ref(Variant(SafeArray::FromVector(VT_BSTR, std::vector<Bstr>{})))};
  const InvokeResult result = invoke_(kDispVcGetPossibleRosetteInputs, args);
  int32_t count = 0;
  if (FAILED(result.hr) || FAILED(result.value.ToInt32(&count)) || count <= 0 ||
      args[1].value.vt() != (VT_ARRAY | VT_I4) || args[2].value.vt() != (VT_ARRAY | VT_BSTR)) {
    return {};
  }
  const auto ids = args[1].value.Array().Elements<int32_t>();
  const auto names = args[2].value.Array().Elements<Bstr>();
  std::vector<RosetteGauge> gauges;
  // Bounded by both arrays and the count, as the server could report lengths that disagree.
  for (size_t i = 0; i < ids.size() && i < names.size() && i < static_cast<size_t>(count); ++i) {
    gauges.push_back(RosetteGauge{ids[i], names[i].Text()});
  }
  return gauges;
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
  // All three are converted before anything is stored, so *value is unchanged when false is
  // returned.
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
  // A call that went through but answered false counts as a failure too.
  return SUCCEEDED(result.hr) && SUCCEEDED(result.value.ToBool(&ok)) && ok;
}

}  // namespace mv
