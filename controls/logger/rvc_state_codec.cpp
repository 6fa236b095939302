/*
 * Converts a channel's settings to key-value text or a tagged byte block and back. All four
 * functions walk or search the Tx4vSettings() table, so a setting added there reaches both formats
 * without a change here. The decoders treat their input as unchecked: each value goes through
 * CheckPropertyValue into a copy of the caller's settings, and that copy replaces the original
 * only after the last check. The channel name is no table entry, so only the block carries it.
 */
#include "controls/logger/rvc_state_codec.h"

#include <cstring>

#include "common/key_value.h"
#include "controls/logger/logger_ids.h"
#include "platform/byte_io.h"

namespace mv {
namespace {

constexpr char kMagic[4] = {'T', 'X', '4', 'V'};
constexpr uint16_t kVersion = 1;
constexpr uint8_t kKindShort = 0;
constexpr uint8_t kKindSingle = 1;
constexpr uint8_t kKindText = 2;
// Shared by both directions: the encoder cuts texts to this many bytes, and the decoder refuses a
// longer length. Raising it changes which blocks older readers accept.
constexpr size_t kMaxBlockText = 255;

// Lets a caller store the reason and return in one statement; a null `error` merely drops the
// text.
HRESULT Refuse(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return E_INVALIDARG;
}

}  // namespace

std::string EncodeTx4vSettingsText(const SettingValues& values) {
  std::string out;
  for (const PropertySpec& spec : Tx4vSettings()) {
    if (spec.vt == VT_BSTR) {
      (void)WriteKeyValue(&out, spec.name, SettingText(values, spec.dispid));
    } else {
      (void)WriteKeyValue(&out, spec.name, SettingNumber(values, spec.dispid));
    }
  }
  return out;
}

HRESULT DecodeTx4vSettingsText(std::string_view text, SettingValues* values,
                               std::string* error) {
  if (text.size() > kMaxSettingsTextBytes) return Refuse(error, "settings text too long");
  const std::string prepared = PrepareKeyValueText(text);
  // Starting from the current settings is what keeps absent keys at their old value.
  SettingValues next = *values;
  for (const PropertySpec& spec : Tx4vSettings()) {
    Variant found;
    if (spec.vt == VT_BSTR) {
      std::string s;
      // The empty default is never used, since a missing key skips the rest of the loop body.
      if (!ReadKeyValue(prepared, spec.name, &s, "")) continue;
      found = Variant(s);
    } else {
      // Numbers are read as double whatever type the table names; what gets stored is the result
      // of CheckPropertyValue, not this raw value.
      double d = 0;
      if (!ReadKeyValue(prepared, spec.name, &d, 0.0)) continue;
      found = Variant(d);
    }
    Variant checked;
    const HRESULT hr = CheckPropertyValue(spec, found, &checked, error);
    if (FAILED(hr)) return E_INVALIDARG;
    next[spec.dispid] = std::move(checked);
  }
  *values = std::move(next);
  return S_OK;
}

std::vector<uint8_t> EncodeTx4vStateBlock(const SettingValues& values, const std::string& name) {
  std::vector<uint8_t> out(kMagic, kMagic + 4);
  const auto put16 = [&out](uint16_t v) {
    uint8_t b[2];
    PutU16(b, v);
    out.insert(out.end(), b, b + 2);
  };
  // The length written is that of the cut text, so it matches the bytes that follow: a 300-byte
  // text is stored as 255 and 255 bytes.
  const auto put_text = [&](const std::string& s) {
    const size_t n = std::min(s.size(), kMaxBlockText);
    put16(static_cast<uint16_t>(n));
    out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
  };
  put16(kVersion);
  // One more than the table, for the name entry appended after the loop.
  put16(static_cast<uint16_t>(Tx4vSettings().size() + 1));
  for (const PropertySpec& spec : Tx4vSettings()) {
    put16(static_cast<uint16_t>(spec.dispid));
    if (spec.vt == VT_R4) {
      out.push_back(kKindSingle);
      uint8_t b[4];
      PutU32(b, FloatBits(static_cast<float>(SettingNumber(values, spec.dispid))));
      out.insert(out.end(), b, b + 4);
    } else if (spec.vt == VT_BSTR) {
      out.push_back(kKindText);
      put_text(SettingText(values, spec.dispid));
    } else {
      out.push_back(kKindShort);
      // Going through int16_t keeps negative numbers: -2 is stored as 0xFFFE, and the decoder's
      // cast back to int16_t gives -2 again.
      put16(static_cast<uint16_t>(static_cast<int16_t>(SettingNumber(values, spec.dispid))));
    }
  }
  put16(static_cast<uint16_t>(rvc::kName));
  out.push_back(kKindText);
  put_text(name);
  return out;
}

HRESULT DecodeTx4vStateBlock(const std::vector<uint8_t>& block, SettingValues* values,
                             std::string* name, std::string* error) {
  const uint8_t* p = block.data();
  size_t left = block.size();
  // Hands out the next `n` bytes and moves past them, or returns null and moves nothing. All reads
  // of the block go through it, which keeps `p` and `left` in step.
  const auto take = [&](size_t n) -> const uint8_t* {
    if (left < n) return nullptr;
    const uint8_t* at = p;
    p += n;
    left -= n;
    return at;
  };
  // Fixed head of 8 bytes: 4 magic, 2 version, 2 count.
  const uint8_t* head = take(8);
  if (head == nullptr || std::memcmp(head, kMagic, 4) != 0) return Refuse(error, "not a TX4V state block");
  if (GetU16(head + 4) != kVersion) return Refuse(error, "unknown state block version");
  const uint16_t count = GetU16(head + 6);
  SettingValues next = *values;
  std::string next_name;
  bool have_name = false;
  for (uint16_t i = 0; i < count; ++i) {
    const uint8_t* entry = take(3);
    if (entry == nullptr) return Refuse(error, "state block truncated");
    const DispId dispid = GetU16(entry);
    const uint8_t kind = entry[2];
    Variant value;
    if (kind == kKindShort) {
      const uint8_t* v = take(2);
      if (v == nullptr) return Refuse(error, "state block truncated");
      value = Variant(static_cast<int16_t>(GetU16(v)));
    } else if (kind == kKindSingle) {
      const uint8_t* v = take(4);
      if (v == nullptr) return Refuse(error, "state block truncated");
      value = Variant(BitsToFloat(GetU32(v)));
    } else if (kind == kKindText) {
      const uint8_t* len = take(2);
      if (len == nullptr) return Refuse(error, "state block truncated");
      const uint16_t n = GetU16(len);
      // An empty text passes here: take(0) returns the current position, which is not null once
      // the head has been read.
      const uint8_t* v = n > kMaxBlockText ? nullptr : take(n);
      if (v == nullptr) return Refuse(error, "state block text too long or truncated");
      value = Variant(std::string(reinterpret_cast<const char*>(v), n));
    } else {
      return Refuse(error, "unknown value kind in state block");
    }
    // Must come before the table lookup, as the name is handled outside the settings table. If an
    // entry is repeated, the last one wins, as with settings.
    if (dispid == rvc::kName) {
      if (kind != kKindText) return Refuse(error, "channel name is no text");
      next_name = value.String().Text();
      have_name = true;
      continue;
    }
    const PropertySpec* spec = FindProperty(Tx4vSettings(), dispid);
    if (spec == nullptr) return Refuse(error, "unknown setting " + std::to_string(dispid));
    Variant checked;
    // CheckPropertyValue is given `error` itself, so Refuse is not used here.
    if (FAILED(CheckPropertyValue(*spec, value, &checked, error))) return E_INVALIDARG;
    next[dispid] = std::move(checked);
  }
  if (left != 0) return Refuse(error, "bytes after the state block");
  *values = std::move(next);
  if (have_name) *name = std::move(next_name);
  return S_OK;
}

}  // namespace mv
