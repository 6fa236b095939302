#ifndef MV_PLATFORM_RPC_RPC_VALUE_CODEC_H_
#define MV_PLATFORM_RPC_RPC_VALUE_CODEC_H_

#include "platform/byte_io.h"
#include "platform/variant.h"

namespace mv {

// Arrays inside VARIANT arrays may nest; deeper values are refused so that a
// hostile frame cannot exhaust the decoder's stack.
inline constexpr int kMaxValueNesting = 8;
// More dimensions than any automation client uses; refused beyond.
inline constexpr uint32_t kMaxArrayDims = 32;

// Appends `value` in the transport's value encoding (see
// doc/local_server_protocol.md): its type tag, then the scalar, or for an
// array its element type, dimensions with lower bounds and the elements.
void EncodeVariant(const Variant& value, ByteWriter* out);

// Reads one value written by EncodeVariant. Bounds-checked: a short buffer,
// an unknown type tag, an array whose element count does not fit in the rest
// of the buffer or nesting deeper than kMaxValueNesting gives false and
// leaves `value` unspecified but valid. Never allocates more than the input
// could describe.
[[nodiscard]] bool DecodeVariant(ByteReader* in, Variant* value);

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_VALUE_CODEC_H_
