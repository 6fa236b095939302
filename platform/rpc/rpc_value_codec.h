#ifndef MV_PLATFORM_RPC_RPC_VALUE_CODEC_H_
#define MV_PLATFORM_RPC_RPC_VALUE_CODEC_H_

#include "platform/byte_io.h"
#include "platform/variant.h"
#include "platform/variant_codec.h"

namespace mv {

// Appends `value` in the transport's framing of the Variant byte form (see
// platform/variant_codec.h and doc/local_server_protocol.md).
inline void EncodeVariant(const Variant& value, ByteWriter* out) {
  EncodeVariantBytes(VariantFraming::kTransport, value, out);
}

// Reads one value written by EncodeVariant; see DecodeVariantBytes.
inline bool DecodeVariant(ByteReader* in, Variant* value) {
  return DecodeVariantBytes(VariantFraming::kTransport, in, value);
}

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_VALUE_CODEC_H_
