/*
 * Passes the array bytes of a call through a memory file that two processes map, while the frame
 * carries a table saying where each piece belongs. SharedArrayArea::Create makes the writable side
 * and seals it against shrinking; MappedArrayArea::Map insists on that seal and maps the file
 * read-only. PutSharedInvoke packs the pieces into the area and writes the table, and
 * SplitSharedInvoke checks the table and returns views into the area. Those views copy nothing, so
 * the mapping must outlive them and its contents must stay unchanged while they are in use.
 */
#include "platform/rpc/shared_arrays.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/rpc/rpc_message.h"

namespace mv {
namespace {

// The head's kind byte and piece count, then per piece three numbers.
constexpr size_t kHeadBytes = 1 + sizeof(uint32_t);
// The numbers are the piece's position in the rest of the frame, its offset in the area and its
// length. A head for two pieces takes 5 + 2 * 12 = 29 bytes.
constexpr size_t kPieceBytes = 3 * sizeof(uint32_t);

std::string ErrnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

bool OffersSharedArrays(std::string_view hello_text) {
  while (!hello_text.empty()) {
    const size_t blank = hello_text.find(' ');
    // Whole words are compared, so a longer word that merely contains the offer does not count.
    // Without a further blank, substr takes all that is left.
    if (hello_text.substr(0, blank) == kSharedArraysOffer) return true;
    if (blank == std::string_view::npos) break;
    hello_text.remove_prefix(blank + 1);
  }
  return false;
}

std::unique_ptr<SharedArrayArea> SharedArrayArea::Create(size_t bytes, std::string* why) {
  // Without MFD_ALLOW_SEALING the file would start out sealed against new seals, and F_ADD_SEALS
  // below would fail.
  UniqueFd fd(::memfd_create("mv-call-arrays", MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd.valid()) {
    if (why) *why = ErrnoText("memfd_create");
    return nullptr;
  }
  // The size is set before sealing. F_SEAL_SHRINK is what Map demands from the other side, and
  // F_SEAL_SEAL makes the set of seals final. Writing is left open because PutSharedInvoke fills
  // the area through this mapping.
  if (::ftruncate(fd.get(), static_cast<off_t>(bytes)) != 0 ||
      ::fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL) != 0) {
    if (why) *why = ErrnoText("Cannot size the shared arrays' area");
    return nullptr;
  }
  void* data = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
  if (data == MAP_FAILED) {
    if (why) *why = ErrnoText("Cannot map the shared arrays' area");
    return nullptr;
  }
  return std::unique_ptr<SharedArrayArea>(
      new SharedArrayArea(std::move(fd), static_cast<uint8_t*>(data), bytes));
}

SharedArrayArea::~SharedArrayArea() { ::munmap(data_, size_); }

// Every refusal returns E_INVALIDARG and leaves *area alone. The descriptor is closed on return in
// either case; a mapping stays valid without it.
HRESULT MappedArrayArea::Map(UniqueFd fd, uint32_t bytes, uint32_t max_bytes,
                             std::unique_ptr<MappedArrayArea>* area, std::string* why) {
  const auto refuse = [why](std::string text) {
    if (why) *why = std::move(text);
    return E_INVALIDARG;
  };
  if (!fd.valid()) return refuse("No memory file came with the offer");
  if (bytes == 0 || bytes > max_bytes) return refuse("An area of " + std::to_string(bytes) + " bytes");
  const int seals = ::fcntl(fd.get(), F_GET_SEALS);
  // The seal is checked before the size, so the length measured next cannot drop afterwards.
  // Touching a mapped page beyond the end of the file would raise SIGBUS.
  if (seals < 0 || (seals & F_SEAL_SHRINK) == 0) return refuse("The area may shrink");
  struct stat st;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(bytes)) {
    return refuse("The area is shorter than offered");
  }
  void* data = ::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd.get(), 0);
  if (data == MAP_FAILED) return refuse(ErrnoText("Cannot map the area"));
  area->reset(new MappedArrayArea(static_cast<const uint8_t*>(data), bytes));
  return S_OK;
}

MappedArrayArea::~MappedArrayArea() { ::munmap(const_cast<uint8_t*>(data_), size_); }

bool PutSharedInvoke(std::span<const ByteWriter::Piece> pieces, SharedArrayArea* area,
                     std::vector<uint8_t>* head) {
  size_t total = 0;
  for (const ByteWriter::Piece& piece : pieces) total += piece.data.size();
  // The total is checked before anything is written, so on false both the area and *head are
  // unchanged.
  if (total > area->size()) return false;
  head->resize(kHeadBytes + pieces.size() * kPieceBytes);
  uint8_t* out = head->data();
  out[0] = static_cast<uint8_t>(RpcKind::kSharedInvoke);
  PutU32(out + 1, static_cast<uint32_t>(pieces.size()));
  out += kHeadBytes;
  size_t offset = 0;
  for (const ByteWriter::Piece& piece : pieces) {
    // Pieces are packed end to end whatever their position in the message: lengths of 100 and 50
    // get offsets 0 and 100.
    std::memcpy(area->data() + offset, piece.data.data(), piece.data.size());
    PutU32(out, static_cast<uint32_t>(piece.at));
    PutU32(out + 4, static_cast<uint32_t>(offset));
    PutU32(out + 8, static_cast<uint32_t>(piece.data.size()));
    out += kPieceBytes;
    offset += piece.data.size();
  }
  return true;
}

bool SplitSharedInvoke(std::span<const uint8_t> frame, std::span<const uint8_t> area,
                       uint32_t max_bytes, std::span<const uint8_t>* rest,
                       std::vector<ByteWriter::Piece>* pieces) {
  pieces->clear();
  if (frame.size() < kHeadBytes || frame[0] != static_cast<uint8_t>(RpcKind::kSharedInvoke)) {
    return false;
  }
  const uint64_t count = GetU32(frame.data() + 1);
  // Dividing the space available avoids trusting the count in a product: a 65-byte frame has room
  // for at most (65 - 5) / 12 = 5 entries.
  if (count > (frame.size() - kHeadBytes) / kPieceBytes) return false;
  const std::span<const uint8_t> table = frame.subspan(kHeadBytes, count * kPieceBytes);
  *rest = frame.subspan(kHeadBytes + table.size());
  if (rest->empty()) return false;  // no invoke around the arrays
  uint64_t shared = 0;
  uint64_t last_at = 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = table.data() + i * kPieceBytes;
    const uint64_t at = GetU32(entry);
    const uint64_t offset = GetU32(entry + 4);
    const uint64_t length = GetU32(entry + 8);
    // Positions may repeat but not go back, which keeps the pieces in message order. The sums are
    // 64-bit, so an offset of 0xFFFFFFFF plus a length of 1 does not wrap round to 0.
    if (at < last_at || at > rest->size() || length == 0 || offset + length > area.size()) {
      return false;
    }
    shared += length;
    last_at = at;
  }
  // Entries may each fit and still overlap, so their sum is limited as well: in an area of 100
  // bytes, two entries of 60 at offset 0 pass the loop but fail here with 120. The second test
  // holds the reassembled message to max_bytes.
  if (shared > area.size() || rest->size() + shared > max_bytes) return false;
  pieces->reserve(count);
  // Views are made only after the whole table has passed, so *pieces stays empty when the result
  // is false.
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = table.data() + i * kPieceBytes;
    pieces->push_back(ByteWriter::Piece{GetU32(entry), area.subspan(GetU32(entry + 4), GetU32(entry + 8))});
  }
  return true;
}

}  // namespace mv
