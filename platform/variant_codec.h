#ifndef MV_PLATFORM_VARIANT_CODEC_H_
#define MV_PLATFORM_VARIANT_CODEC_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/variant.h"

namespace mv {

// The little-endian stored form of a Variant used inside property bags (see
// doc/property_bag_format.md): a 16-bit type tag, then the scalar, or for an
// array its dimensions with lower bounds and its elements.

// Arrays of VARIANTs may hold arrays again; nesting deeper than this is
// refused both ways so that a hostile input cannot exhaust the stack.
inline constexpr int kMaxStoredNesting = 8;
// More dimensions than any automation client uses.
inline constexpr uint32_t kMaxStoredDims = 32;

// Appends `value`. E_INVALIDARG (and nothing appended) when arrays nest
// deeper than kMaxStoredNesting.
HRESULT EncodeStoredVariant(const Variant& value, std::vector<uint8_t>* out);

// A bounds-checked cursor over bytes that are not trusted.
class StoredReader {
 public:
  StoredReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool ReadU8(uint8_t* v);
  bool ReadU16(uint16_t* v);
  bool ReadU32(uint32_t* v);
  bool ReadU64(uint64_t* v);
  // `length` bytes as a string; false when fewer remain.
  bool ReadBytes(size_t length, std::string* out);
  size_t remaining() const { return size_ - pos_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Reads one value written by EncodeStoredVariant. False when the bytes end
// early, hold an unknown type tag or array shape, nest too deep, or claim
// more elements than the remaining bytes could hold (checked before any
// allocation); `value` is then unspecified but valid.
bool DecodeStoredVariant(StoredReader* in, Variant* value);

// Little-endian appenders shared with the bag's own framing.
void AppendU16(uint16_t v, std::vector<uint8_t>* out);
void AppendU32(uint32_t v, std::vector<uint8_t>* out);
void AppendU64(uint64_t v, std::vector<uint8_t>* out);

}  // namespace mv

#endif  // MV_PLATFORM_VARIANT_CODEC_H_
