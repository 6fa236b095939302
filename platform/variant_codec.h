#ifndef MV_PLATFORM_VARIANT_CODEC_H_
#define MV_PLATFORM_VARIANT_CODEC_H_

#include <cstdint>

#include "platform/byte_io.h"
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

// Appends `value` to `out`. E_INVALIDARG (and nothing appended) when arrays
// nest deeper than kMaxStoredNesting.
[[nodiscard]] HRESULT EncodeStoredVariant(const Variant& value, ByteWriter* out);

// Reads one value written by EncodeStoredVariant. False when the bytes end
// early, hold an unknown type tag or array shape, nest too deep, or claim
// more elements than the remaining bytes could hold (checked before any
// allocation); `value` is then unspecified but valid.
[[nodiscard]] bool DecodeStoredVariant(ByteReader* in, Variant* value);

}  // namespace mv

#endif  // MV_PLATFORM_VARIANT_CODEC_H_
