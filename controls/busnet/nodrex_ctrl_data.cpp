// nodrexCtrl's settings text and state bytes.
#include <cmath>

#include "common/key_value.h"
#include "controls/busnet/nodrex_ctrl.h"
#include "platform/property_bag.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

// Written as "Version" into the state bytes and compared for equality when they are read back, so
// raising it makes bytes stored under the earlier number fail to load.
constexpr int32_t kControlDataVersion = 1;
// Limits of what the control holds.
constexpr int16_t kMaxCode = 99;
// In milliseconds, about 11.6 days, and well inside int32_t. The limit is inclusive, and an
// interval of 0 also passes.
constexpr int32_t kMaxInterval = 1000000000;
// 65536 bytes, checked before the text is parsed so that an oversized one costs no parsing.
constexpr size_t kMaxSettingsText = 64 * 1024;
// Counted with std::string::size, so in bytes: a name with multi-byte characters reaches the limit
// with fewer than 255 of them.
constexpr size_t kMaxNameLength = 255;

// Rejects NaN and both infinities, then anything beyond roughly the float range. A number too
// large for float that became infinite when narrowed is therefore caught here as well.
bool FiniteFloat(double v) { return std::isfinite(v) && std::fabs(v) <= 3.4e38; }

// Names the nested bag of one address: port 0, node 3, channel 1 gives "A_0_3_1". The underscores
// keep addresses such as 1,11 and 11,1 apart. Saving and loading both build the key here, so
// changing the format makes stored channels look absent.
std::string AddressKey(int16_t p, int16_t n, int16_t c) {
  return "A_" + std::to_string(p) + "_" + std::to_string(n) + "_" + std::to_string(c);
}

// Checks every value of `s` against what the control can hold.
bool Plausible(const NodrexChannelState& s) {
  // Codes run from 0 to 99 inclusive; -1 and 100 both fail.
  auto code = [](int16_t v) { return v >= 0 && v <= kMaxCode; };
  if (!code(s.meas_type) || !code(s.gain) || !code(s.units) || !code(s.bal_units) ||
      !code(s.dev_type)) {
    return false;
  }
  if (s.interval_ms < 0 || s.interval_ms > kMaxInterval) return false;
  if (s.name.size() > kMaxNameLength || s.units_tx.size() > kMaxNameLength) return false;
  // The float settings are widened to double so that they share one check with the tare, which is
  // a double and is held to the same float range.
  for (const double v : {double{s.bridge}, double{s.kfac}, double{s.bal_v}, double{s.bal_value},
                         double{s.lin[0]}, double{s.lin[1]}, s.tare_value}) {
    if (!FiniteFloat(v)) return false;
  }
  for (const NodrexTrip& trip : s.trips) {
    if (!FiniteFloat(trip.level) || !FiniteFloat(trip.hysteresis)) return false;
    if (trip.name.size() > kMaxNameLength) return false;
  }
  return true;
}

// Stores one channel under the keys that ReadChannel expects. A key added, renamed or dropped here
// needs the same change there, because reading treats a missing key as an error.
HRESULT WriteChannel(const NodrexChannelState& s, PropertyBag* bag) {
  HRESULT hr = S_OK;
  // Keeps the first failure: once hr has failed, later calls write nothing and the original code
  // is returned.
  auto put = [&](const std::string& key, Variant value) {
    if (SUCCEEDED(hr)) hr = bag->WriteProperty(key, value);
  };
  put("InUse", Variant(s.in_use));
  put("Active", Variant(s.active));
  put("MeasType", Variant(s.meas_type));
  put("Gain", Variant(s.gain));
  put("Units", Variant(s.units));
  put("Name", Variant(s.name));
  put("Bridge", Variant(s.bridge));
  put("KFac", Variant(s.kfac));
  put("BalV", Variant(s.bal_v));
  put("BUse", Variant(s.buse));
  put("BalValue", Variant(s.bal_value));
  put("BalUnits", Variant(s.bal_units));
  put("DevType", Variant(s.dev_type));
  put("UnitsTx", Variant(s.units_tx));
  put("Lin0", Variant(s.lin[0]));
  put("Lin1", Variant(s.lin[1]));
  put("Interval", Variant(s.interval_ms));
  put("TareUse", Variant(s.tare_use));
  put("Tare", Variant(s.tare_value));
  for (size_t t = 0; t < s.trips.size(); ++t) {
    // The trip index is appended to each key, so the four trips use TripType0 to TripType3 and
    // likewise for the other fields.
    const std::string n = std::to_string(t);
    put("TripType" + n, Variant(s.trips[t].type));
    put("TripLevel" + n, Variant(s.trips[t].level));
    put("TripHyst" + n, Variant(s.trips[t].hysteresis));
    put("TripName" + n, Variant(s.trips[t].name));
  }
  return hr;
}

// Reads every key of a channel's bag; a missing or unconvertible one fails.
HRESULT ReadChannel(const PropertyBag& bag, NodrexChannelState* s) {
  HRESULT hr = S_OK;
  // Missing is passed as the default so that an absent key can be told from a stored value. The
  // failure is recorded here, before the conversion runs, so a missing key reports E_INVALIDARG
  // whatever the conversion then returns.
  auto get = [&](const std::string& key) {
    Variant v = bag.ReadProperty(key, Variant::Missing());
    if (v.IsMissing() && SUCCEEDED(hr)) hr = E_INVALIDARG;
    return v;
  };
  // Only the first failure is kept. Reading continues after it, so on failure *s may be partly
  // filled and the caller must discard it.
  auto check = [&](HRESULT r) {
    if (FAILED(r) && SUCCEEDED(hr)) hr = r;
  };
  check(get("InUse").ToBool(&s->in_use));
  check(get("Active").ToBool(&s->active));
  check(get("MeasType").ToInt16(&s->meas_type));
  check(get("Gain").ToInt16(&s->gain));
  check(get("Units").ToInt16(&s->units));
  check(get("Name").ToString(&s->name));
  check(get("Bridge").ToFloat(&s->bridge));
  check(get("KFac").ToFloat(&s->kfac));
  check(get("BalV").ToFloat(&s->bal_v));
  check(get("BUse").ToBool(&s->buse));
  check(get("BalValue").ToFloat(&s->bal_value));
  check(get("BalUnits").ToInt16(&s->bal_units));
  check(get("DevType").ToInt16(&s->dev_type));
  check(get("UnitsTx").ToString(&s->units_tx));
  check(get("Lin0").ToFloat(&s->lin[0]));
  check(get("Lin1").ToFloat(&s->lin[1]));
  check(get("Interval").ToInt32(&s->interval_ms));
  check(get("TareUse").ToBool(&s->tare_use));
  check(get("Tare").ToDouble(&s->tare_value));
  for (size_t t = 0; t < s->trips.size(); ++t) {
    const std::string n = std::to_string(t);
    check(get("TripType" + n).ToInt16(&s->trips[t].type));
    check(get("TripLevel" + n).ToFloat(&s->trips[t].level));
    check(get("TripHyst" + n).ToFloat(&s->trips[t].hysteresis));
    check(get("TripName" + n).ToString(&s->trips[t].name));
  }
  // Values are judged only when every key was read and converted, so a conversion error is not
  // replaced by a range error.
  if (SUCCEEDED(hr) && !Plausible(*s)) hr = E_INVALIDARG;
  return hr;
}

}  // namespace

// Writes a subset of the settings: trips, tare, the in-use flag and the device type are left out.
// An address outside the network gives the text of a default channel.
std::string NodrexCtrl::SettingsText(int16_t p, int16_t n, int16_t c) const {
  const NodrexChannelState s = State(p, n, c);
  std::string out;
  (void)WriteKeyValue(&out, "Name", s.name);
  (void)WriteKeyValue(&out, "Active", s.active ? 1 : 0);
  (void)WriteKeyValue(&out, "MeasType", s.meas_type);
  (void)WriteKeyValue(&out, "Gain", s.gain);
  (void)WriteKeyValue(&out, "Units", s.units);
  (void)WriteKeyValue(&out, "UnitsText", s.units_tx);
  (void)WriteKeyValue(&out, "BridgeFactor", s.bridge);
  (void)WriteKeyValue(&out, "KFactor", s.kfac);
  (void)WriteKeyValue(&out, "BalanceUse", s.buse ? 1 : 0);
  (void)WriteKeyValue(&out, "Balance", s.bal_value);
  (void)WriteKeyValue(&out, "Interval", s.interval_ms);
  (void)WriteKeyValue(&out, "Lin0", s.lin[0]);
  (void)WriteKeyValue(&out, "Lin1", s.lin[1]);
  return out;
}

// Works on a copy: the keys found in the text are laid over the current settings, the result is
// checked as a whole, and only then is it stored. A refused text therefore leaves the channel as
// it was.
HRESULT NodrexCtrl::SetSettingsText(int16_t p, int16_t n, int16_t c, const std::string& text) {
  if (!Valid(p, n, c)) return E_INVALIDARG;
  if (text.size() > kMaxSettingsText) return E_INVALIDARG;
  const std::string prepared = PrepareKeyValueText(text);
  NodrexChannelState s = State(p, n, c);
  // The current value serves as both starting value and default, so a key absent from the text
  // leaves its setting unchanged.
  auto number = [&](const char* key, double current) {
    double v = current;
    (void)ReadKeyValue(prepared, key, &v, current);
    return v;
  };
  auto whole = [&](const char* key, int32_t current) {
    int32_t v = current;
    (void)ReadKeyValue(prepared, key, &v, current);
    return v;
  };
  std::string name = s.name, units_tx = s.units_tx;
  (void)ReadKeyValue(prepared, "Name", &name, s.name);
  (void)ReadKeyValue(prepared, "UnitsText", &units_tx, s.units_tx);
  const int32_t active = whole("Active", s.active ? 1 : 0);
  const int32_t meas_type = whole("MeasType", s.meas_type);
  const int32_t gain = whole("Gain", s.gain);
  const int32_t units = whole("Units", s.units);
  const int32_t buse = whole("BalanceUse", s.buse ? 1 : 0);
  const int32_t interval = whole("Interval", s.interval_ms);
  auto code = [](int32_t v) { return v >= 0 && v <= kMaxCode; };
  // Checked while still 32 bits wide. After narrowing to int16_t, 65537 would typically become 1
  // and pass as a valid code. The interval stays 32 bits wide, so Plausible can check it later.
  if (!code(meas_type) || !code(gain) || !code(units)) return E_INVALIDARG;
  s.name = name;
  s.units_tx = units_tx;
  s.active = active != 0;
  s.meas_type = static_cast<int16_t>(meas_type);
  s.gain = static_cast<int16_t>(gain);
  s.units = static_cast<int16_t>(units);
  s.buse = buse != 0;
  s.interval_ms = interval;
  s.bridge = static_cast<float>(number("BridgeFactor", s.bridge));
  s.kfac = static_cast<float>(number("KFactor", s.kfac));
  s.bal_value = static_cast<float>(number("Balance", s.bal_value));
  s.lin[0] = static_cast<float>(number("Lin0", s.lin[0]));
  s.lin[1] = static_cast<float>(number("Lin1", s.lin[1]));
  if (!Plausible(s)) return E_INVALIDARG;
  (void)Edit(p, n, c, [&s](NodrexChannelState& target) {
    // The text carries no in-use key, so the flag is taken from the target at the moment of the
    // edit. A change made to it since the copy was read, for instance by a bus scan, survives.
    const bool in_use = target.in_use;
    target = s;
    target.in_use = in_use;
  });
  return S_OK;
}

// Builds one bag with the network settings at the top level and a nested bag for each address,
// whether in use or not.
std::vector<uint8_t> NodrexCtrl::GetControlData() const {
  PropertyBag bag;
  HRESULT hr = S_OK;
  auto put = [&](const std::string& key, Variant value) {
    if (SUCCEEDED(hr)) hr = bag.WriteProperty(key, value);
  };
  // Copied under the same lock as the network settings, so both belong to one moment. The slower
  // encoding of the channels then runs on the copy with the lock released.
  std::vector<NodrexChannelState> channels;
  {
    MutexLock<Mutex> lock(mutex_);
    put("Version", Variant(kControlDataVersion));
    put("BusSpeed", Variant(bus_speed_));
    put("Interface", Variant(interface_type_));
    put("Board", Variant(board_));
    put("HardwareSettings", Variant(hardware_settings_));
    put("Language", Variant(language_));
    put("OperatingMode", Variant(operating_mode_));
    put("LogFileName", Variant(log_file_name_));
    put("LogFileFieldSep", Variant(log_field_sep_));
    put("LogFileMaxLen", Variant(log_max_len_));
    put("LogFileOverwrite", Variant(log_overwrite_));
    put("LogActive", Variant(log_active_));
    channels = channels_;
  }
  for (int16_t p = 0; p < options_.ports; ++p) {
    for (int16_t n = 0; n < options_.nodes_per_port; ++n) {
      for (int16_t c = 0; c < options_.channels_per_node; ++c) {
        PropertyBag channel;
        if (SUCCEEDED(hr)) hr = WriteChannel(channels[Slot(p, n, c)], &channel);
        if (SUCCEEDED(hr)) hr = bag.WriteBag(AddressKey(p, n, c), channel);
      }
    }
  }
  return bag.Contents();
}

// Everything is decoded into locals first and the members are assigned only at the end, so every
// failing return leaves the control untouched.
HRESULT NodrexCtrl::SetControlData(const std::vector<uint8_t>& bytes) {
  PropertyBag bag;
  HRESULT hr = bag.SetContents(bytes);
  if (FAILED(hr)) return hr;
  int32_t version = 0;
  // The version is settled before any other key is read, since the meaning of the rest depends on
  // it.
  if (FAILED(bag.ReadProperty("Version").ToInt32(&version)) || version != kControlDataVersion) {
    return E_INVALIDARG;
  }
  int32_t bus_speed = 0, board = 0, hardware = 0, language = 0, mode = 0, max_len = 0;
  int16_t interface_type = 0, separator = 0, overwrite = 0;
  bool log_active = false;
  std::string log_name;
  auto check = [&](HRESULT r) {
    if (FAILED(r) && SUCCEEDED(hr)) hr = r;
  };
  check(bag.ReadProperty("BusSpeed").ToInt32(&bus_speed));
  check(bag.ReadProperty("Interface").ToInt16(&interface_type));
  check(bag.ReadProperty("Board").ToInt32(&board));
  check(bag.ReadProperty("HardwareSettings").ToInt32(&hardware));
  check(bag.ReadProperty("Language").ToInt32(&language));
  check(bag.ReadProperty("OperatingMode").ToInt32(&mode));
  check(bag.ReadProperty("LogFileName").ToString(&log_name));
  check(bag.ReadProperty("LogFileFieldSep").ToInt16(&separator));
  check(bag.ReadProperty("LogFileMaxLen").ToInt32(&max_len));
  check(bag.ReadProperty("LogFileOverwrite").ToInt16(&overwrite));
  check(bag.ReadProperty("LogActive").ToBool(&log_active));
  if (FAILED(hr)) return hr;
  // A speed of zero or below is refused before any channel is decoded.
  if (bus_speed <= 0) return E_INVALIDARG;
  // Sized by this control's own network, not the stored one: with 2 ports, 8 nodes and 4 channels
  // it holds 64 entries. Stored addresses beyond that are never looked up and are dropped.
  std::vector<NodrexChannelState> channels(channels_size());
  for (int16_t p = 0; p < options_.ports; ++p) {
    for (int16_t n = 0; n < options_.nodes_per_port; ++n) {
      for (int16_t c = 0; c < options_.channels_per_node; ++c) {
        PropertyBag channel;
        // An address the stored network did not have stays at its defaults.
        const HRESULT read = bag.ReadBag(AddressKey(p, n, c), &channel);
        if (read == DISP_E_PARAMNOTFOUND) continue;
        if (FAILED(read)) return read;
        NodrexChannelState state;
        // One bad channel rejects the whole load, even if earlier ones were read successfully.
        if (FAILED(hr = ReadChannel(channel, &state))) return hr;
        channels[Slot(p, n, c)] = std::move(state);
      }
    }
  }
  // Taken only now, because decoding touches nothing but locals and constant options. No failing
  // return follows, so other threads see either the old state or the complete new one.
  MutexLock<Mutex> lock(mutex_);
  channels_ = std::move(channels);
  // Due times are cleared along with the channels, so none worked out from a replaced interval
  // remains.
  std::fill(next_due_.begin(), next_due_.end(), 0);
  bus_speed_ = bus_speed;
  interface_type_ = interface_type;
  board_ = board;
  hardware_settings_ = hardware;
  language_ = language;
  operating_mode_ = mode;
  log_file_name_ = log_name;
  log_field_sep_ = separator;
  log_max_len_ = max_len;
  log_overwrite_ = overwrite;
  log_active_ = log_active;
  return S_OK;
}

}  // namespace mv
