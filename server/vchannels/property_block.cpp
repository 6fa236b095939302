/*
 * Keeps named values in a map as encoded bytes and converts the whole map to and from one
 * length-prefixed block. The numeric puts encode into a small buffer and share PutFixed, which
 * drops defaults; the typed gets go through Find, which hides entries of another type, and then
 * decode the bytes. Whatever stores an entry, a put or Parse, gives it exactly the byte count its
 * type code calls for, and the gets rely on that by reading without a length check.
 */
#include "server/vchannels/property_block.h"

#include <algorithm>
#include <cstring>

#include "platform/byte_io.h"

namespace mv {

// A positive code is its own length, so 12 means 12 raw bytes. Some negative codes have no put or
// get in the bag, but their sizes must be known for Parse to step over such entries; Serialize
// then writes them back unchanged.
std::optional<size_t> PropertyValueSize(int16_t type) {
  if (type > 0) return static_cast<size_t>(type);
  switch (type) {
    case 0: return 0;
    case -1: case -2: case -3: return 1;
    case -4: case -5: return 2;
    case -6: case -7: case -8: return 4;
    case -64: case -65: case -66: return 8;
    default: return std::nullopt;
  }
}

// Erasing on a default also undoes an earlier put under the same name, so the bag holds the
// outcome of the last put only.
void CPropertyBag::PutFixed(const std::string& name, int16_t type, const void* value, size_t size,
                            bool is_default) {
  if (is_default) {
    entries_.erase(name);
    return;
  }
  Value v{type, std::vector<uint8_t>(size)};
  std::memcpy(v.bytes.data(), value, size);
  entries_[name] = std::move(v);
}

void CPropertyBag::PutInt16(const std::string& name, int16_t value, int16_t default_value) {
  uint8_t b[2];
  PutU16(b, static_cast<uint16_t>(value));
  PutFixed(name, kTypeInt16, b, sizeof b, value == default_value);
}

void CPropertyBag::PutInt32(const std::string& name, int32_t value, int32_t default_value) {
  uint8_t b[4];
  PutU32(b, static_cast<uint32_t>(value));
  PutFixed(name, kTypeInt32, b, sizeof b, value == default_value);
}

void CPropertyBag::PutFloat(const std::string& name, float value, float default_value) {
  uint32_t bits;
  // Copies the bit pattern, not the numeric value, so GetFloat restores exactly the same float. A
  // NaN compares unequal to any default and is therefore stored.
  std::memcpy(&bits, &value, sizeof bits);
  uint8_t b[4];
  PutU32(b, bits);
  PutFixed(name, kTypeFloat, b, sizeof b, value == default_value);
}

void CPropertyBag::PutInt64(const std::string& name, int64_t value, int64_t default_value) {
  uint8_t b[8];
  PutU64(b, static_cast<uint64_t>(value));
  PutFixed(name, kTypeInt64, b, sizeof b, value == default_value);
}

void CPropertyBag::PutDouble(const std::string& name, double value, double default_value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  uint8_t b[8];
  PutU64(b, bits);
  PutFixed(name, kTypeDouble, b, sizeof b, value == default_value);
}

void CPropertyBag::PutText(const std::string& name, const std::optional<std::string>& value,
                           const std::optional<std::string>& default_value) {
  if (value == default_value) {
    entries_.erase(name);
    return;
  }
  // A missing value reaches this point only when the default is a text. It is stored with type 0
  // and no bytes, which Find does not match as a text.
  if (!value) {
    entries_[name] = Value{};
    return;
  }
  // Cuts at the first NUL, or keeps everything when there is none. Left in, an inner NUL would end
  // the text early for Parse, which would take the remainder for the next entry's name.
  const std::string text = value->substr(0, value->find('\0'));
  Value v{kTypeText, std::vector<uint8_t>(text.begin(), text.end())};
  v.bytes.push_back(0);
  entries_[name] = std::move(v);
}

// Has no default to compare with, so it replaces any earlier entry. Of 40000 bytes the first 32767
// are kept, and no bytes at all give type 0.
void CPropertyBag::PutRaw(const std::string& name, std::span<const uint8_t> bytes) {
  // A raw string's length is its type code, so longer ones cannot be stored.
  const size_t n = std::min<size_t>(bytes.size(), INT16_MAX);
  entries_[name] = Value{static_cast<int16_t>(n), std::vector<uint8_t>(bytes.begin(), bytes.begin() + n)};
}

const CPropertyBag::Value* CPropertyBag::Find(const std::string& name, int16_t type) const {
  auto it = entries_.find(name);
  if (it == entries_.end() || it->second.type != type) return nullptr;
  return &it->second;
}

int16_t CPropertyBag::GetInt16(const std::string& name, int16_t default_value) const {
  const Value* v = Find(name, kTypeInt16);
  return v ? static_cast<int16_t>(GetU16(v->bytes.data())) : default_value;
}

int32_t CPropertyBag::GetInt32(const std::string& name, int32_t default_value) const {
  const Value* v = Find(name, kTypeInt32);
  return v ? static_cast<int32_t>(GetU32(v->bytes.data())) : default_value;
}

float CPropertyBag::GetFloat(const std::string& name, float default_value) const {
  const Value* v = Find(name, kTypeFloat);
  if (!v) return default_value;
  const uint32_t bits = GetU32(v->bytes.data());
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

int64_t CPropertyBag::GetInt64(const std::string& name, int64_t default_value) const {
  const Value* v = Find(name, kTypeInt64);
  return v ? static_cast<int64_t>(GetU64(v->bytes.data())) : default_value;
}

double CPropertyBag::GetDouble(const std::string& name, double default_value) const {
  const Value* v = Find(name, kTypeDouble);
  if (!v) return default_value;
  const uint64_t bits = GetU64(v->bytes.data());
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::optional<std::string> CPropertyBag::GetText(
    const std::string& name, const std::optional<std::string>& default_value) const {
  const Value* v = Find(name, kTypeText);
  if (!v) return default_value;
  // Drops the terminator. The subtraction is valid because a text entry holds at least its NUL:
  // PutText appends it and Parse counts it in the size.
  return std::string(v->bytes.begin(), v->bytes.end() - 1);
}

std::optional<std::vector<uint8_t>> CPropertyBag::GetRaw(const std::string& name) const {
  auto it = entries_.find(name);
  // Typed values and texts have negative codes, so this test leaves raw strings and entries
  // without value.
  if (it == entries_.end() || it->second.type < 0) return std::nullopt;
  return it->second.bytes;
}

std::vector<uint8_t> CPropertyBag::Serialize() const {
  // Reserves the length field, which is filled in last, once the size is known. A bag with one
  // int16 named "A" gives 4 + 2 (name and NUL) + 2 (type) + 2 (value) = 10 bytes.
  std::vector<uint8_t> out(4);
  for (const auto& [name, value] : entries_) {
    out.insert(out.end(), name.begin(), name.end());
    out.push_back(0);
    uint8_t type[2];
    PutU16(type, static_cast<uint16_t>(value.type));
    out.insert(out.end(), type, type + 2);
    out.insert(out.end(), value.bytes.begin(), value.bytes.end());
  }
  PutU32(out.data(), static_cast<uint32_t>(out.size()));
  return out;
}

// Builds a separate map and installs it only after the last entry has been read, so each early
// return leaves the old entries in place. If a name occurs twice, the later entry wins.
bool CPropertyBag::Parse(std::span<const uint8_t> bytes) {
  if (bytes.size() < 4) return false;
  const uint32_t total = GetU32(bytes.data());
  std::map<std::string, Value> parsed;
  if (total > 4) {
    if (total > bytes.size()) return false;
    size_t at = 4;
    while (at < total) {
      const uint8_t* begin = bytes.data() + at;
      // Searches only up to the stated length, so a name cannot end in the ignored bytes after it.
      // This also keeps `at` no greater than `total`, which the unsigned subtractions below depend
      // on to avoid wrapping.
      const void* nul = std::memchr(begin, 0, total - at);
      if (nul == nullptr) return false;
      std::string name(reinterpret_cast<const char*>(begin), static_cast<const uint8_t*>(nul) - begin);
      at += name.size() + 1;
      if (total - at < 2) return false;
      const auto type = static_cast<int16_t>(GetU16(bytes.data() + at));
      at += 2;
      size_t size;
      // Must be tested before PropertyValueSize, which returns nullopt for texts and would get the
      // block refused. The size includes the NUL, as GetText expects.
      if (type == kTypeText) {
        const void* end = std::memchr(bytes.data() + at, 0, total - at);
        if (end == nullptr) return false;
        size = static_cast<const uint8_t*>(end) - (bytes.data() + at) + 1;
      } else if (std::optional<size_t> s = PropertyValueSize(type)) {
        size = *s;
      } else {
        return false;
      }
      if (total - at < size) return false;
      parsed[std::move(name)] =
          Value{type, std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + size)};
      at += size;
    }
  }
  entries_ = std::move(parsed);
  return true;
}

}  // namespace mv
