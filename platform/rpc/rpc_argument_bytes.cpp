#include "platform/rpc/rpc_argument_bytes.h"

#include "platform/rpc/rpc_message.h"
#include "platform/rpc/rpc_value_codec.h"

namespace mv {

void WriteArguments(const ArgumentList& args, ByteWriter* out) {
  out->U32(static_cast<uint32_t>(args.size()));
  for (const Argument& a : args) {
    out->U8(a.by_ref ? 1 : 0);
    EncodeVariant(a.value, out);
  }
}

bool ReadArguments(ByteReader* in, ArgumentList* args) {
  uint32_t count;
  if (!in->U32(&count) || count > kMaxRpcArguments) return false;
  // The arguments already in the list lend their arrays' memory to the
  // ones read (see DecodeVariant); the list keeps its first `count`.
  args->resize(count);
  for (Argument& a : *args) {
    uint8_t flags;
    if (!in->U8(&flags) || flags > 1) return false;
    a.by_ref = flags == 1;
    if (!DecodeVariant(in, &a.value)) return false;
  }
  return true;
}

bool ReadArgumentBytes(std::span<const uint8_t> bytes, ArgumentList* args) {
  ByteReader in(bytes);
  return ReadArguments(&in, args) && in.AtEnd();
}

}  // namespace mv
