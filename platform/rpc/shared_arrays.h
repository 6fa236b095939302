#ifndef MV_PLATFORM_RPC_SHARED_ARRAYS_H_
#define MV_PLATFORM_RPC_SHARED_ARRAYS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/byte_io.h"
#include "platform/hresult.h"
#include "platform/unique_fd.h"

namespace mv {

// A call's large arrays can reach a local server through memory the client
// shares with it instead of through the socket: writing 200 KB into a
// socket and reading them out again costs both sides far more than copying
// them into a mapping and out of it. The client offers a sealed memory
// file once (a share-arrays message carrying its descriptor); each call
// then copies its large arrays into it and sends the rest of its invoke
// payload with a table of where the arrays go. The server copies them out
// as it decodes the frame, before the call runs, so the client may reuse
// the area once the call's reply has come.

// The word a server's hello reply text carries when it takes shared arrays.
inline constexpr std::string_view kSharedArraysOffer = "shared-arrays";

// Whether the words of a hello reply's text include kSharedArraysOffer.
bool OffersSharedArrays(std::string_view hello_text);

// Calls whose large arrays come to fewer bytes go through the socket.
inline constexpr size_t kMinSharedArrayBytes = 64 * 1024;

// The client's area: a memory file sealed against shrinking, mapped for
// writing. Not thread-safe: one call writes it at a time.
class SharedArrayArea {
 public:
  // An area of `bytes`; nullptr with `why` when the system gives none.
  static std::unique_ptr<SharedArrayArea> Create(size_t bytes, std::string* why);
  ~SharedArrayArea();
  SharedArrayArea(const SharedArrayArea&) = delete;
  SharedArrayArea& operator=(const SharedArrayArea&) = delete;

  int fd() const { return fd_.get(); }
  size_t size() const { return size_; }
  uint8_t* data() { return data_; }

 private:
  SharedArrayArea(UniqueFd fd, uint8_t* data, size_t size)
      : fd_(std::move(fd)), data_(data), size_(size) {}

  UniqueFd fd_;
  uint8_t* data_;
  size_t size_;
};

// The server's read-only view of a client's area.
class MappedArrayArea {
 public:
  // Maps the first `bytes` of the memory file `fd` offers. Refused
  // (E_INVALIDARG with `why`) unless it is a memory file sealed against
  // shrinking (a file that could shrink under the mapping would fault the
  // server's reads), at least `bytes` long, and `bytes` is 1..`max_bytes`.
  static HRESULT Map(UniqueFd fd, uint32_t bytes, uint32_t max_bytes,
                     std::unique_ptr<MappedArrayArea>* area, std::string* why);
  ~MappedArrayArea();
  MappedArrayArea(const MappedArrayArea&) = delete;
  MappedArrayArea& operator=(const MappedArrayArea&) = delete;

  std::span<const uint8_t> bytes() const { return {data_, size_}; }

 private:
  MappedArrayArea(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  const uint8_t* data_;
  size_t size_;
};

// One array of an invoke payload that lies in the area: `length` bytes at
// `offset` of the area, which go in after the first `at` bytes of the rest
// of the payload.
struct SharedPiece {
  uint32_t at = 0;
  uint32_t offset = 0;
  uint32_t length = 0;
};

// Copies `pieces` (an encoded invoke's referred arrays, see
// EncodeRpcMessage) one after another into `area` and writes the head of
// the shared-invoke payload into `head`: its kind, then the count and the
// table of where each lies. The invoke's payload without the pieces
// follows the head on the wire. False, with nothing written, when they do
// not fit in the area.
bool PutSharedInvoke(std::span<const ByteWriter::Piece> pieces, SharedArrayArea* area,
                     std::vector<uint8_t>* head);

// Reads the table of a shared-invoke payload `frame`: `rest` is the invoke
// payload without its arrays, `pieces` the arrays where they lie in `area`,
// to be decoded together (DecodeRpcMessage with pieces). False when the
// table is malformed: pieces out of order, empty or beyond the rest of the
// payload, beyond the area, more bytes in all than the area holds, or a
// payload over `max_bytes`. The server copies each array out of the area as
// it decodes it; what the client writes there meanwhile can make a value
// wrong or the payload fail to decode, never make a read go out of bounds.
[[nodiscard]] bool SplitSharedInvoke(std::span<const uint8_t> frame,
                                     std::span<const uint8_t> area, uint32_t max_bytes,
                                     std::span<const uint8_t>* rest,
                                     std::vector<ByteWriter::Piece>* pieces);

}  // namespace mv

#endif  // MV_PLATFORM_RPC_SHARED_ARRAYS_H_
