#ifndef MV_PLATFORM_VARIANT_CODEC_H_
#define MV_PLATFORM_VARIANT_CODEC_H_

#include <cstdint>

#include "platform/byte_io.h"
#include "platform/hresult.h"
#include "platform/variant.h"

namespace mv {

// The little-endian byte form of a Variant: a 16-bit type tag, then the
// scalar, or for an array its dimension count, each dimension's element
// count and lower bound, and its elements (a VARIANT element again with its
// own tag). Two framings share it and differ only in how a dimension count
// and a string are framed:
// - kStored, the form inside property bags (doc/property_bag_format.md): a
//   16-bit dimension count; a string as its 32-bit length, 0xFFFFFFFF for a
//   null string, then its bytes.
// - kTransport, the form in the local server's call frames
//   (doc/local_server_protocol.md): a 32-bit dimension count; a string as a
//   presence byte (0 = null), its 32-bit length and its bytes.
enum class VariantFraming { kStored, kTransport };

// Arrays of VARIANTs may hold arrays again; deeper values are refused so
// that a hostile input cannot exhaust the stack.
inline constexpr int kMaxValueNesting = 8;
// More dimensions than any automation client uses; refused beyond.
inline constexpr uint32_t kMaxArrayDims = 32;

// Appends `value` in `framing` to `out`.
void EncodeVariantBytes(VariantFraming framing, const Variant& value, ByteWriter* out);

// Reads one value written by EncodeVariantBytes in the same framing.
// Bounds-checked: false when the bytes end early, hold an unknown type tag
// or array shape, nest too deep, or claim more elements than the remaining
// bytes could hold (checked before any allocation); `value` is then
// unspecified but valid. A stored value holds at most kMaxValueNesting
// levels of arrays; a transported one may hold one more level of arrays of
// scalars. When `value` holds an array of the element type read already,
// the elements are read into its memory instead of a new array's.
[[nodiscard]] bool DecodeVariantBytes(VariantFraming framing, ByteReader* in, Variant* value);

// Whether DecodeVariantBytes in `framing` takes `value`'s nesting of
// arrays back: a writer asks before it sends what its reader would refuse.
[[nodiscard]] bool NestingFits(VariantFraming framing, const Variant& value);

// The stored form. E_INVALIDARG (and nothing appended) when arrays nest
// deeper than kMaxValueNesting.
[[nodiscard]] HRESULT EncodeStoredVariant(const Variant& value, ByteWriter* out);
bool DecodeStoredVariant(ByteReader* in, Variant* value);

}  // namespace mv

#endif  // MV_PLATFORM_VARIANT_CODEC_H_
