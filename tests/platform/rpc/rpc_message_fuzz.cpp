// Feeds arbitrary bytes to the transport's message decoder. A message that
// decodes must encode back to bytes that decode to the same encoding, also
// when decoded over the message it came from. The same bytes, read as a
// shared invoke over an area of their own, are rebuilt only within the area
// and the payload cap.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/rpc/rpc_message.h"
#include "platform/rpc/shared_arrays.h"
#include "tests/platform/rpc/helpers/frame_of.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<uint8_t> area(4096, 0x5A);
  constexpr uint32_t kCap = 1 << 16;
  std::vector<uint8_t> assembled;
  if (mv::AssembleSharedInvoke({data, size}, area, kCap, &assembled)) {
    if (assembled.size() > kCap || assembled.size() > size + area.size()) std::abort();
    mv::RpcMessage rebuilt;
    (void)mv::DecodeRpcMessage(assembled.data(), assembled.size(), &rebuilt);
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
