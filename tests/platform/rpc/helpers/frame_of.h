#ifndef MV_TESTS_PLATFORM_RPC_HELPERS_FRAME_OF_H_
#define MV_TESTS_PLATFORM_RPC_HELPERS_FRAME_OF_H_

#include <cstdint>
#include <vector>

#include "platform/rpc/rpc_message.h"
#include "platform/rpc/rpc_socket.h"

namespace mv {

// The frame payload of a message the caller knows to fit; empty when it
// does not (which then fails to decode on the other side).
inline std::vector<uint8_t> FrameOf(const RpcMessage& message) {
  std::vector<uint8_t> frame;
  if (EncodeRpcMessage(message, kMaxFrameBytes, &frame, nullptr) != S_OK) frame.clear();
  return frame;
}

}  // namespace mv

#endif  // MV_TESTS_PLATFORM_RPC_HELPERS_FRAME_OF_H_
