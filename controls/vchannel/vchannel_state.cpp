// The byte-array state of the virtual-channel control: one property bag
// (doc/configuration_file.md describes its keys).
#include <algorithm>
#include <cmath>
#include <set>

#include "controls/vchannel/vchannel.h"
#include "platform/property_bag.h"

namespace mv {
namespace {

// Turns the control's channel list into one property bag and back. Saving writes a version, a
// count and one nested bag per channel, numbered from 1 in list order. Restoring reads them into a
// local list, checking each channel as it goes, and touches the control only when the whole list
// has passed. It then brings the sink, if there is one, in line with the new list and calls the
// change handler last. Both directions build their key names with the same helpers, so a key
// changed on one side must change on the other.
constexpr int32_t kStateVersion = 1;
// Upper bound on the stored count, checked before the loop so that a damaged count cannot drive
// it: 4096 passes, 4097 is refused.
constexpr int32_t kMaxStoredChannels = 4096;

std::string ChannelKey(int32_t n) { return "Channel" + std::to_string(n); }
// Trips are numbered from 0, unlike channels and inputs: k = 0 with "Level" gives "Trip0Level".
std::string TripKey(int k, const char* field) { return "Trip" + std::to_string(k) + field; }

// A missing key reads as an empty text and succeeds; only a value that ToString cannot convert
// fails.
HRESULT ReadString(const PropertyBag& bag, const char* key, std::string* out) {
  return bag.ReadProperty(key, Variant(std::string())).ToString(out);
}

// The rosette of a rosette output. A record of the earlier form, which kept
// no rosette and numbered its outputs 0..7 for the rosette call's outputs
// 7..14, becomes that output of a rectangular rosette of default values.
bool ReadRosette(const PropertyBag& one, VirtualChannelSpec* c) {
  RosetteParameters& p = c->rosette;
  // Read without a default, so an absent key comes back as VT_EMPTY; that absence alone marks the
  // earlier form. The caller must have read "Output" into rosette_output already.
  if (one.ReadProperty("RosetteType").vt() == VT_EMPTY) {
    p = RosetteParameters();
    // Stored 0 becomes 7 and stored 7 becomes 14; a number outside 0..7 is pulled to the nearer
    // end instead of being refused, so 9 gives 16 and then 14.
    c->rosette_output = static_cast<int16_t>(std::clamp<int>(c->rosette_output + 7, 7, 14));
    c->formula.clear();
    c->interval_ms = 0;
    return true;
  }
  const bool ok =
      SUCCEEDED(one.ReadProperty("RosetteType", Variant(int16_t{0})).ToInt16(&p.type)) &&
      SUCCEEDED(one.ReadProperty("PoissonSpec", Variant(0.3)).ToDouble(&p.poisson_spec)) &&
      SUCCEEDED(one.ReadProperty("PoissonRef", Variant(0.3)).ToDouble(&p.poisson_ref)) &&
      SUCCEEDED(one.ReadProperty("Kt", Variant(2.0)).ToDouble(&p.kt)) &&
      SUCCEEDED(one.ReadProperty("EModulus", Variant(210000.0)).ToDouble(&p.modulus));
  // Unlike the earlier form, a type or output out of range is refused here, which makes the whole
  // restore fail.
  return ok && p.type >= kRosetteTee && p.type <= kRosetteRectangular &&
         c->rosette_output >= 1 && c->rosette_output <= kRosetteOutputCount;
}

}  // namespace

std::vector<uint8_t> VChannel::SaveSettings() const {
  PropertyBag bag;
  (void)bag.WriteProperty("Version", Variant(kStateVersion));
  (void)bag.WriteProperty("Count", Variant(static_cast<int32_t>(channels_.size())));
  int32_t n = 0;
  for (const VirtualChannelSpec& c : channels_) {
    PropertyBag one;
    (void)one.WriteProperty("Id", Variant(c.id));
    (void)one.WriteProperty("Kind", Variant(static_cast<int16_t>(c.kind)));
    (void)one.WriteProperty("Name", Variant(c.name));
    (void)one.WriteProperty("Description", Variant(c.description));
    (void)one.WriteProperty("Units", Variant(c.units));
    (void)one.WriteProperty("Exponent", Variant(c.exponent));
    (void)one.WriteProperty("LowerLimit", Variant(c.lower_limit));
    (void)one.WriteProperty("UpperLimit", Variant(c.upper_limit));
    (void)one.WriteProperty("Formula", Variant(c.formula));
    for (int i = 0; i < 3; ++i) {
      (void)one.WriteProperty("Input" + std::to_string(i + 1), Variant(c.rosette_inputs[i]));
    }
    (void)one.WriteProperty("Output", Variant(c.rosette_output));
    // Written for rosettes only. "RosetteType" must stay among these keys, since without it the
    // reader would take the record for the earlier form and shift its output by 7.
    if (c.kind == VirtualChannelKind::kRosette) {
      (void)one.WriteProperty("RosetteType", Variant(c.rosette.type));
      (void)one.WriteProperty("PoissonSpec", Variant(c.rosette.poisson_spec));
      (void)one.WriteProperty("PoissonRef", Variant(c.rosette.poisson_ref));
      (void)one.WriteProperty("Kt", Variant(c.rosette.kt));
      (void)one.WriteProperty("EModulus", Variant(c.rosette.modulus));
    }
    (void)one.WriteProperty("Interval", Variant(c.interval_ms));
    (void)one.WriteProperty("Writable", Variant(c.writable));
    for (int k = 0; k < 4; ++k) {
      const VirtualTrip& t = c.trips[static_cast<size_t>(k)];
      (void)one.WriteProperty(TripKey(k, "Name"), Variant(t.name));
      (void)one.WriteProperty(TripKey(k, "Type"), Variant(t.type));
      (void)one.WriteProperty(TripKey(k, "Level"), Variant(t.level));
      (void)one.WriteProperty(TripKey(k, "Hysteresis"), Variant(t.hysteresis));
      (void)one.WriteProperty(TripKey(k, "Timeout"), Variant(t.timeout_ms));
    }
    (void)bag.WriteBag(ChannelKey(++n), one);
  }
  return bag.Contents();
}

HRESULT VChannel::RestoreSettings(std::span<const uint8_t> bytes) {
  PropertyBag bag;
  if (FAILED(bag.SetContents(bytes))) return E_INVALIDARG;
  int32_t version = 0;
  int32_t count = 0;
  // The default 0 differs from kStateVersion, so bytes without a version are refused. A missing
  // count reads as 0 and gives an empty list.
  if (FAILED(bag.ReadProperty("Version", Variant(0)).ToInt32(&version)) ||
      version != kStateVersion || FAILED(bag.ReadProperty("Count", Variant(0)).ToInt32(&count)) ||
      count < 0 || count > kMaxStoredChannels) {
    return E_INVALIDARG;
  }
  std::vector<VirtualChannelSpec> loaded;
  std::set<int32_t> ids;
  for (int32_t n = 1; n <= count; ++n) {
    PropertyBag one;
    if (FAILED(bag.ReadBag(ChannelKey(n), &one))) return E_INVALIDARG;
    VirtualChannelSpec c;
    int16_t kind = 0;
    // The chain stops at the first failure. Absent keys take the defaults given here, not those of
    // VirtualChannelSpec: a missing exponent becomes 0 rather than 252, and missing units become
    // "" rather than "-".
    bool ok =
        SUCCEEDED(one.ReadProperty("Id", Variant(0)).ToInt32(&c.id)) &&
        SUCCEEDED(one.ReadProperty("Kind", Variant(int16_t{0})).ToInt16(&kind)) &&
        SUCCEEDED(ReadString(one, "Name", &c.name)) &&
        SUCCEEDED(ReadString(one, "Description", &c.description)) &&
        SUCCEEDED(ReadString(one, "Units", &c.units)) &&
        SUCCEEDED(one.ReadProperty("Exponent", Variant(int16_t{0})).ToInt16(&c.exponent)) &&
        SUCCEEDED(one.ReadProperty("LowerLimit", Variant(0.0)).ToDouble(&c.lower_limit)) &&
        SUCCEEDED(one.ReadProperty("UpperLimit", Variant(0.0)).ToDouble(&c.upper_limit)) &&
        std::isfinite(c.lower_limit) && std::isfinite(c.upper_limit) &&
        SUCCEEDED(ReadString(one, "Formula", &c.formula)) &&
        SUCCEEDED(one.ReadProperty("Output", Variant(int16_t{0})).ToInt16(&c.rosette_output)) &&
        SUCCEEDED(one.ReadProperty("Interval", Variant(0.0)).ToDouble(&c.interval_ms)) &&
        SUCCEEDED(one.ReadProperty("Writable", Variant(false)).ToBool(&c.writable));
    for (int i = 0; ok && i < 3; ++i) {
      ok = SUCCEEDED(one.ReadProperty("Input" + std::to_string(i + 1), Variant(0))
                         .ToInt32(&c.rosette_inputs[static_cast<size_t>(i)]));
    }
    for (int k = 0; ok && k < 4; ++k) {
      VirtualTrip& t = c.trips[static_cast<size_t>(k)];
      ok = SUCCEEDED(
               one.ReadProperty(TripKey(k, "Name"), Variant(std::string())).ToString(&t.name)) &&
           SUCCEEDED(one.ReadProperty(TripKey(k, "Type"), Variant(int16_t{0})).ToInt16(&t.type)) &&
           SUCCEEDED(one.ReadProperty(TripKey(k, "Level"), Variant(0.0)).ToDouble(&t.level)) &&
           SUCCEEDED(
               one.ReadProperty(TripKey(k, "Hysteresis"), Variant(0.0)).ToDouble(&t.hysteresis)) &&
           SUCCEEDED(one.ReadProperty(TripKey(k, "Timeout"), Variant(0.0)).ToDouble(&t.timeout_ms));
    }
    // Identifier 0 means a channel not yet numbered, so a stored one must differ from it, and
    // insert reports a duplicate through its second member. The kind is checked before the cast to
    // the enum below.
    if (!ok || c.id == 0 || (kind != 0 && kind != 1) || !ids.insert(c.id).second) {
      return E_INVALIDARG;
    }
    c.kind = static_cast<VirtualChannelKind>(kind);
    if (c.kind == VirtualChannelKind::kRosette && !ReadRosette(one, &c)) return E_INVALIDARG;
    loaded.push_back(std::move(c));
  }
  // Must run while channels_ still holds the old list. With old identifiers 1, 2, 3 and loaded 2,
  // 3, 4, only 1 is removed from the sink; 2 and 3 are redefined below.
  for (const VirtualChannelSpec& old : channels_) {
    if (sink_ != nullptr && ids.count(old.id) == 0) sink_->RemoveChannel(old.id);
  }
  channels_ = std::move(loaded);
  // The server keeps the identifiers of its own range and numbers the
  // others anew.
  if (sink_ != nullptr) sink_->DefineAllChannels(&channels_);
  // Comes after the sink has written its identifiers into channels_, so the handler sees the final
  // ones.
  if (change_handler_) change_handler_();
  return S_OK;
}

}  // namespace mv
