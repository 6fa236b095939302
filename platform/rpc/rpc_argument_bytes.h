#ifndef MV_PLATFORM_RPC_RPC_ARGUMENT_BYTES_H_
#define MV_PLATFORM_RPC_RPC_ARGUMENT_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/byte_io.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/variant.h"

namespace mv {

// The bytes of an argument list in a call or event frame: its count, then
// each argument's by-reference flag (one byte) and its value in the
// transport's Variant form (doc/local_server_protocol.md).

// Appends `args`.
void WriteArguments(const ArgumentList& args, ByteWriter* out);
// Reads a list of at most kMaxRpcArguments into `*args`, whose arrays lend
// their memory to the ones read (see DecodeVariant). False for malformed
// bytes.
[[nodiscard]] bool ReadArguments(ByteReader* in, ArgumentList* args);
// The same for exactly the bytes of one list.
[[nodiscard]] bool ReadArgumentBytes(std::span<const uint8_t> bytes, ArgumentList* args);

// Writers of the same bytes straight into a buffer (ArgumentBytes): each
// appends one part to `out`.
inline constexpr size_t kArgumentCountBytes = 4;
inline constexpr size_t kInt32ArgumentBytes = 1 + 2 + 4;
// A one-dimensional array counted from 0: flag, type, dimension count, its
// bound; the elements follow.
inline constexpr size_t kVectorArgumentHeadBytes = 1 + 2 + 4 + 4 + 4;

inline void AppendArgumentCount(std::vector<uint8_t>* out, uint32_t count) {
  uint8_t bytes[kArgumentCountBytes];
  PutU32(bytes, count);
  out->insert(out->end(), bytes, bytes + sizeof bytes);
}

inline void AppendInt32Argument(std::vector<uint8_t>* out, int32_t value, bool by_ref) {
  uint8_t bytes[kInt32ArgumentBytes];
  bytes[0] = by_ref ? 1 : 0;
  PutU16(bytes + 1, VT_I4);
  PutU32(bytes + 3, static_cast<uint32_t>(value));
  out->insert(out->end(), bytes, bytes + sizeof bytes);
}

// The head of an array argument of `count` elements of `element_type`;
// the caller appends count elements, little-endian, behind it.
inline void AppendVectorArgumentHead(std::vector<uint8_t>* out, VARTYPE element_type,
                                     uint32_t count, bool by_ref) {
  uint8_t bytes[kVectorArgumentHeadBytes];
  bytes[0] = by_ref ? 1 : 0;
  PutU16(bytes + 1, static_cast<uint16_t>(VT_ARRAY | element_type));
  PutU32(bytes + 3, 1);
  PutU32(bytes + 7, count);
  PutU32(bytes + 11, 0);
  out->insert(out->end(), bytes, bytes + sizeof bytes);
}

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_ARGUMENT_BYTES_H_
