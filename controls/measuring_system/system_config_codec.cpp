/*
 * Converts a configuration to and from two forms: a byte array for a whole system and a key/value
 * text for one channel. Both walk ChannelSettingsTable, and the type in each row decides how its
 * value is written and read. The decoders work on a separate object and move it to the caller's
 * after the last check. In the byte array modules come before channels, because PutModule creates
 * the channels that the later entries fill in.
 */
#include "controls/measuring_system/system_config_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "common/key_value.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "platform/byte_io.h"

namespace mv {
namespace {

// The array also holds a terminating zero, so the code writes and compares exactly four bytes.
constexpr char kMagic[] = "TR51";
constexpr uint16_t kVersion = 1;
// In bytes; the encoder cuts texts to this length so that the decoder, which has the same limit,
// accepts them.
constexpr size_t kMaxText = 255;

// Settings that are measured rather than set: not part of a settings text.
bool InSettingsText(DispId dispid) {
  // The name is left out as well, so applying one channel's text to another does not rename it.
  return dispid != tr5120::kChannelName && dispid != tr5120::kShunt &&
         dispid != tr5120::kPeakValueHigh && dispid != tr5120::kPeakValueLow;
}

// The order must match the `pairs` arrays of both text functions, which use the same index.
constexpr const char* kPairKeys[] = {"LinFactor0", "LinFactor1", "ScaleIn0",
                                     "ScaleOut0",  "ScaleIn1",   "ScaleOut1"};

// No type is stored with the value, so ReadValue must take the same branch for the same `vt` or
// all later fields shift.
void WriteValue(ByteWriter* w, const PropertySpec& spec, const Variant& value) {
  switch (spec.vt) {
    case VT_I2: w->I16(value.I2()); break;
    case VT_I4: w->I32(value.I4()); break;
    case VT_R4: w->F32(value.R4()); break;
    case VT_BOOL: w->U8(value.Bool() != 0 ? 1 : 0); break;
    default: {
      std::string text;
      (void)value.ToString(&text);
      if (text.size() > kMaxText) text.resize(kMaxText);
      w->String(text);
    }
  }
}

bool ReadValue(ByteReader* r, const PropertySpec& spec, Variant* raw) {
  switch (spec.vt) {
    case VT_I2: { int16_t v; if (!r->I16(&v)) return false; *raw = Variant(v); return true; }
    case VT_I4: { int32_t v; if (!r->I32(&v)) return false; *raw = Variant(v); return true; }
    case VT_R4: { float v; if (!r->F32(&v)) return false; *raw = Variant(v); return true; }
    case VT_BOOL: {
      uint8_t v;
      // Bytes other than 0 and 1 are refused, so a flag has just one encoding for each state.
      if (!r->U8(&v) || v > 1) return false;
      *raw = Variant(v == 1);
      return true;
    }
    default: {
      std::string text;
      if (!r->String(&text, kMaxText)) return false;
      *raw = Variant(std::move(text));
      return true;
    }
  }
}

bool Finite(std::span<const float> values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

// The double whose text is the shortest one that reads back as `f`, so a
// single 2.1 is written as 2.1 rather than 2.09999990463257.
double ShortestOf(float f) {
  // Infinity and NaN have no number to write and become 0.
  if (!std::isfinite(f)) return 0;
  char text[32];
  // to_chars writes no terminating zero, so `end` bounds the parse; 32 characters are ample for
  // the shortest form of a float.
  const auto end = std::to_chars(text, text + sizeof(text), f).ptr;
  double d = f;
  std::from_chars(text, end, d);
  return d;
}

HRESULT Refuse(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return E_INVALIDARG;
}

}  // namespace

std::vector<uint8_t> EncodeControlData(const SystemConfig& config) {
  ByteWriter w;
  w.Raw(kMagic, 4);
  w.U16(kVersion);
  w.I16(config.driver_number);
  w.U16(static_cast<uint16_t>(config.modules.size()));
  // The map iterates in address order, so the bytes do not depend on the order in which modules
  // were added.
  for (const auto& [at, module] : config.modules) {
    w.U8(static_cast<uint8_t>(at.port));
    w.U8(static_cast<uint8_t>(at.address));
    w.I16(module.code);
    w.I16(module.type);
    w.I16(module.slot);
  }
  w.U16(static_cast<uint16_t>(config.channels.size()));
  const auto table = ChannelSettingsTable();
  for (const auto& [at, channel] : config.channels) {
    w.U8(static_cast<uint8_t>(at.port));
    w.U8(static_cast<uint8_t>(at.address));
    w.U8(static_cast<uint8_t>(at.channel));
    w.U8(static_cast<uint8_t>(at.mux));
    w.U8(channel.in_use ? 1 : 0);
    for (float f : channel.lin_factor) w.F32(f);
    for (float f : channel.scaling) w.F32(f);
    for (const TripSetting& trip : channel.trips) {
      w.I16(trip.type);
      w.F32(trip.level);
      w.F32(trip.hysteresis);
      w.String(trip.name.substr(0, kMaxText));
      w.I64(trip.timeout_ms);
    }
    // The count lets a reader take an entry list shorter than its table; settings not listed keep
    // their defaults.
    w.U16(static_cast<uint16_t>(table.size()));
    for (const PropertySpec& spec : table) {
      w.U16(static_cast<uint16_t>(spec.dispid));
      // A setting absent from the map is written at its default, so each channel carries a full
      // set of entries.
      const auto it = channel.values.find(spec.dispid);
      WriteValue(&w, spec, it != channel.values.end() ? it->second : DefaultOf(spec));
    }
  }
  return w.Take();
}

HRESULT DecodeControlData(const std::vector<uint8_t>& bytes, SystemConfig* config,
                          std::string* error) {
  ByteReader r(bytes);
  const uint8_t* magic = nullptr;
  uint16_t version = 0;
  // Raw has to succeed before the comparison, since `magic` is null until then.
  if (!r.Raw(4, &magic) || !std::equal(magic, magic + 4, kMagic)) {
    return Refuse(error, "not the control data of a measuring system");
  }
  SystemConfig out;
  uint16_t modules = 0;
  if (!r.U16(&version) || version != kVersion) return Refuse(error, "unknown version");
  if (!r.I16(&out.driver_number) || !r.U16(&modules)) return Refuse(error, "truncated");
  for (uint16_t i = 0; i < modules; ++i) {
    uint8_t port = 0, address = 0;
    ModuleConfig module;
    if (!r.U8(&port) || !r.U8(&address) || !r.I16(&module.code) || !r.I16(&module.type) ||
        !r.I16(&module.slot)) {
      return Refuse(error, "truncated module list");
    }
    const ModuleAt at{port, address};
    // The duplicate test must come before PutModule, which would silently replace the first
    // module. An empty channel list means an unknown code.
    if (port >= kTr5120Ports || address >= kTr5120Addresses ||
        ChannelsOfModule(at, module.code).empty() || out.modules.contains(at)) {
      return Refuse(error, "module " + std::to_string(i) + " cannot be held");
    }
    // Creates the channels at their defaults; a channel that the list below leaves out stays that
    // way and in use.
    PutModule(&out, at, module);
  }
  uint16_t channels = 0;
  if (!r.U16(&channels)) return Refuse(error, "truncated");
  const auto table = ChannelSettingsTable();
  std::vector<ChannelAt> seen;
  for (uint16_t i = 0; i < channels; ++i) {
    uint8_t p = 0, a = 0, c = 0, m = 0, in_use = 0;
    if (!r.U8(&p) || !r.U8(&a) || !r.U8(&c) || !r.U8(&m) || !r.U8(&in_use) || in_use > 1) {
      return Refuse(error, "truncated channel list");
    }
    const ChannelAt at{p, a, c, m};
    const auto it = out.channels.find(at);
    // Only addresses created by PutModule exist in the map. `seen` catches a repeated address,
    // which the lookup alone would accept.
    if (it == out.channels.end() || std::find(seen.begin(), seen.end(), at) != seen.end()) {
      return Refuse(error, "channel " + std::to_string(i) + " has no module place");
    }
    seen.push_back(at);
    ChannelConfig& channel = it->second;
    channel.in_use = in_use == 1;
    // Reading straight into `out` is fine, as a refusal discards it as a whole.
    for (float& f : channel.lin_factor) {
      if (!r.F32(&f)) return Refuse(error, "truncated");
    }
    for (float& f : channel.scaling) {
      if (!r.F32(&f)) return Refuse(error, "truncated");
    }
    if (!Finite(channel.lin_factor) || !Finite(channel.scaling)) {
      return Refuse(error, "a factor is not a number");
    }
    for (TripSetting& trip : channel.trips) {
      if (!r.I16(&trip.type) || !r.F32(&trip.level) || !r.F32(&trip.hysteresis) ||
          !r.String(&trip.name, kMaxText) || !r.I64(&trip.timeout_ms)) {
        return Refuse(error, "truncated trip");
      }
    }
    uint16_t entries = 0;
    if (!r.U16(&entries)) return Refuse(error, "truncated");
    for (uint16_t e = 0; e < entries; ++e) {
      uint16_t dispid = 0;
      if (!r.U16(&dispid)) return Refuse(error, "truncated setting");
      const PropertySpec* spec = FindProperty(table, dispid);
      // The row decides how many bytes follow, so an unknown setting cannot be skipped and ends
      // the decoding.
      if (spec == nullptr) return Refuse(error, "unknown setting " + std::to_string(dispid));
      Variant raw, checked;
      if (!ReadValue(&r, *spec, &raw)) return Refuse(error, "truncated setting");
      if (FAILED(CheckPropertyValue(*spec, raw, &checked, error))) return E_INVALIDARG;
      // The checked value is stored, not the raw one; if a DISPID occurs twice, the later entry
      // wins.
      channel.values[spec->dispid] = std::move(checked);
    }
  }
  if (!r.AtEnd()) return Refuse(error, "bytes after the end");
  *config = std::move(out);
  return S_OK;
}

std::string EncodeChannelSettingsText(const ChannelConfig& channel) {
  std::string out;
  for (const PropertySpec& spec : ChannelSettingsTable()) {
    if (!InSettingsText(spec.dispid)) continue;
    const auto it = channel.values.find(spec.dispid);
    const Variant value = it != channel.values.end() ? it->second : DefaultOf(spec);
    if (spec.vt == VT_BSTR) {
      std::string text;
      (void)value.ToString(&text);
      (void)WriteKeyValue(&out, spec.name, text);
    } else if (spec.vt == VT_BOOL) {
      (void)WriteKeyValue(&out, spec.name, value.Bool() != 0 ? 1 : 0);
    } else if (spec.vt == VT_R4) {
      (void)WriteKeyValue(&out, spec.name, ShortestOf(value.R4()));
    } else {
      // VT_I2 and VT_I4 values go through a double, which holds 32-bit integers exactly.
      double d = 0;
      (void)value.ToDouble(&d);
      (void)WriteKeyValue(&out, spec.name, d);
    }
  }
  const float pairs[] = {channel.lin_factor[0], channel.lin_factor[1], channel.scaling[0],
                         channel.scaling[1],    channel.scaling[2],    channel.scaling[3]};
  for (size_t i = 0; i < 6; ++i) (void)WriteKeyValue(&out, kPairKeys[i], ShortestOf(pairs[i]));
  return out;
}

HRESULT DecodeChannelSettingsText(std::string_view text, ChannelConfig* channel,
                                  std::string* error) {
  // Tested before the text is prepared, so an oversized one costs no parsing.
  if (text.size() > kMaxChannelSettingsText) return Refuse(error, "settings text too long");
  const std::string prepared = PrepareKeyValueText(text);
  // Starting from the present settings lets keys missing from the text keep their values.
  ChannelConfig out = *channel;
  for (const PropertySpec& spec : ChannelSettingsTable()) {
    if (!InSettingsText(spec.dispid)) continue;
    Variant raw;
    if (spec.vt == VT_BSTR) {
      std::string value;
      if (!ReadKeyValue(prepared, spec.name, &value, "")) continue;
      raw = Variant(std::move(value));
    } else {
      double value = 0;
      if (!ReadKeyValue(prepared, spec.name, &value, 0)) continue;
      // For a flag, a number other than 0 counts as true. Other numbers stay doubles until
      // CheckPropertyValue delivers the value to store.
      raw = spec.vt == VT_BOOL ? Variant(value != 0) : Variant(value);
    }
    Variant checked;
    if (FAILED(CheckPropertyValue(spec, raw, &checked, error))) return E_INVALIDARG;
    out.values[spec.dispid] = std::move(checked);
  }
  // These point into the copy, so a bad later pair leaves `channel` untouched.
  float* pairs[] = {&out.lin_factor[0], &out.lin_factor[1], &out.scaling[0],
                    &out.scaling[1],    &out.scaling[2],    &out.scaling[3]};
  for (size_t i = 0; i < 6; ++i) {
    double value = 0;
    if (!ReadKeyValue(prepared, kPairKeys[i], &value, 0)) continue;
    // The test follows the narrowing: 1e39 is finite as a double but infinite as a float, and is
    // refused.
    if (!std::isfinite(static_cast<float>(value))) {
      return Refuse(error, std::string(kPairKeys[i]) + ": not a single-precision number");
    }
    *pairs[i] = static_cast<float>(value);
  }
  *channel = std::move(out);
  return S_OK;
}

}  // namespace mv
