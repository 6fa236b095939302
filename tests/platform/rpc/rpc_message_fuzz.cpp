// Feeds arbitrary bytes to the transport's message decoder. A message that
// decodes must encode back to bytes that decode to the same encoding, also
// when decoded over the message it came from. The same bytes are also read
// as a shared invoke whose arrays lie in an area of their own.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/rpc/rpc_message.h"
#include "platform/rpc/shared_arrays.h"
#include "tests/platform/rpc/helpers/frame_of.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> area(4096, 0x5A);
  std::span<const uint8_t> rest;
  std::vector<mv::ByteWriter::Piece> pieces;
  if (mv::SplitSharedInvoke({data, size}, area, 1 << 16, &rest, &pieces)) {
    mv::RpcMessage shared;
    (void)mv::DecodeRpcMessage(rest, pieces, &shared);
  }
  mv::RpcMessage message;
  if (!mv::DecodeRpcMessage(data, size, &message)) return 0;
  const std::vector<uint8_t> again = mv::FrameOf(message);
  mv::RpcMessage second;
  if (!mv::DecodeRpcMessage(again.data(), again.size(), &second)) std::abort();
  if (mv::FrameOf(second) != again) std::abort();
  // Read once more into the message it came from, as a connection's reader
  // does: every array is then read into its own earlier memory.
  if (!mv::DecodeRpcMessage(again.data(), again.size(), &message)) std::abort();
  if (mv::FrameOf(message) != again) std::abort();
  return 0;
}
