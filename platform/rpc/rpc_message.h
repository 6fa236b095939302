#ifndef MV_PLATFORM_RPC_RPC_MESSAGE_H_
#define MV_PLATFORM_RPC_RPC_MESSAGE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/byte_io.h"
#include "platform/hresult.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/variant.h"

namespace mv {

// Version of the message set below; a server answers a client of another
// version with E_NOTIMPL in its hello reply.
inline constexpr uint16_t kRpcProtocolVersion = 1;
// Longest ProgID or error text a message may carry.
inline constexpr size_t kMaxRpcText = 64 * 1024;
// Most arguments one call or event may carry (DISPPARAMS has no more in
// practice; the largest method of the server takes 16).
inline constexpr uint32_t kMaxRpcArguments = 256;

// The kinds of messages; see doc/local_server_protocol.md for each one's
// fields. Client to server: hello, create, invoke, release, advise, unadvise,
// event ack. Server to client: hello reply, reply, event, posted event.
enum class RpcKind : uint8_t {
  kHello = 1,
  kHelloReply = 2,
  kCreateObject = 3,
  kInvoke = 4,
  kRelease = 5,
  kAdvise = 6,
  kUnadvise = 7,
  kReply = 8,
  kEvent = 9,
  kEventAck = 10,
  // An event whose raiser does not wait for it (the fields of kEvent): a
  // client may acknowledge it before its handler has run.
  kPostedEvent = 11,
  // A client's offer of memory it shares with the server for its calls'
  // large arrays (see shared_arrays.h): the call id and the area's size in
  // bytes; the area's file descriptor travels with the frame.
  kShareArrays = 12,
  // An invoke whose large arrays lie in the shared area: split by
  // SplitSharedInvoke and decoded as the invoke it carries, never as such.
  kSharedInvoke = 13,
};

// A returned by-reference argument: its position in the call's argument list
// and its new value.
struct OutValue {
  uint32_t index = 0;
  Variant value;
};

// One decoded message. Only the fields of its kind are carried on the wire;
// the others keep their defaults.
struct RpcMessage {
  RpcKind kind = RpcKind::kHello;
  uint32_t id = 0;        // call id (requests, reply) or event id (event, ack)
  uint32_t handle = 0;    // object handle
  DispId dispid = 0;      // invoke, event
  uint32_t sink = 0;      // client's sink number: advise, unadvise, event
  uint32_t cookie = 0;    // unadvise
  uint16_t version = 0;   // hello
  uint32_t bytes = 0;     // share arrays: the area's size
  HRESULT hr = S_OK;      // hello reply, reply, event ack
  std::string text;       // create: ProgID; reply, hello reply: error text
  Variant result;         // reply: [out, retval] value or handle / cookie
  ArgumentList args;      // invoke, event
  std::vector<OutValue> outs;  // reply
};

// The message as a frame payload in `frame`, or why it cannot be carried
// (`frame` then empty, `why` the reason): E_INVALIDARG for more than
// kMaxRpcArguments arguments or a value nesting arrays deeper than the
// reader takes, E_OUTOFMEMORY for a payload over `max_bytes`. The reader
// would take such a message for a broken connection, so it is never sent.
// The payload is written into `frame`'s own memory, which a caller may keep
// from message to message.
[[nodiscard]] HRESULT EncodeRpcMessage(const RpcMessage& message, uint32_t max_bytes,
                                       std::vector<uint8_t>* frame, std::string* why);
// The same, except that the elements of arrays of numbers of at least
// kMinReferredBytes are not copied: each is a piece in `pieces` that lies in
// the message's own array, to be sent from there (see WriteFrame), and
// `frame` holds the bytes around them. The message must stay unchanged until
// the frame has been sent.
inline constexpr size_t kMinReferredBytes = 4096;
[[nodiscard]] HRESULT EncodeRpcMessage(const RpcMessage& message, uint32_t max_bytes,
                                       std::vector<uint8_t>* frame,
                                       std::vector<ByteWriter::Piece>* pieces, std::string* why);
// The whole frame, its length word and then the payload, written behind the
// frames `frames` holds already (left as they were when the message cannot
// be carried), so that frames sent together are encoded where they are sent
// from.
[[nodiscard]] HRESULT AppendRpcFrame(const RpcMessage& message, uint32_t max_bytes,
                                     std::vector<uint8_t>* frames, std::string* why);

// The frame of a posted event whose argument list comes as its bytes,
// appended as AppendRpcFrame appends the message of kind kPostedEvent with
// those arguments: the bytes are written once, where the frame is sent
// from. E_OUTOFMEMORY (and `frames` as it was) for a payload over
// `max_bytes`.
[[nodiscard]] HRESULT AppendPostedEventFrame(uint32_t id, uint32_t sink, DispId dispid,
                                             const ArgumentBytes& args, uint32_t max_bytes,
                                             std::vector<uint8_t>* frames, std::string* why);

// Parses a frame payload. False for an unknown kind, a short or overlong
// payload, an out-of-range count or a malformed value; `message` is then
// unspecified but valid. A reader that decodes each frame into the same
// message has the arguments' arrays read into the memory of the last ones.
[[nodiscard]] bool DecodeRpcMessage(const uint8_t* data, size_t size, RpcMessage* message);
// The same for a payload of which `pieces` lie elsewhere (see
// EncodeRpcMessage with pieces): each is read from where it lies, as if it
// stood in the payload after the first `at` bytes. False as above, and
// also unless every piece is read whole as the bytes of one value.
[[nodiscard]] bool DecodeRpcMessage(std::span<const uint8_t> payload,
                                    std::span<const ByteWriter::Piece> pieces,
                                    RpcMessage* message);

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_MESSAGE_H_
