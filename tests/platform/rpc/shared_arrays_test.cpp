/*
 * Sends RPC invokes whose large arrays lie in shared memory while a short frame carries the rest,
 * and checks that the receiving side gets the same message. The client half encodes an invoke,
 * puts its array pieces in an area and writes a table of them ahead of the remaining bytes; the
 * server half splits that frame against its view of the area and decodes it. A frame refers to the
 * area's present contents, so it is decoded before the next invoke overwrites them. Further tests
 * damage the table and offer descriptors that must not be mapped.
 */
#include "platform/rpc/shared_arrays.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/byte_io.h"
#include "platform/rpc/rpc_message.h"
#include "platform/rpc/rpc_socket.h"
#include "platform/safe_array.h"
#include "platform/unique_fd.h"
#include "tests/platform/rpc/helpers/frame_of.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// The two large arrays take 8 * n + 4 * n bytes, so n = 20000 needs 240,000 bytes of area and n =
// 3000 needs 36,000. Neighbouring elements differ, so data read from a shifted offset does not
// compare equal.
RpcMessage LargeInvoke(size_t n) {
  SafeArray values = SafeArray::Vector(VT_R8, static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) values.Elements<double>()[i] = 0.25 * static_cast<double>(i);
  SafeArray ids = SafeArray::Vector(VT_I4, static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) ids.Elements<int32_t>()[i] = static_cast<int32_t>(i % 1000);
  RpcMessage m;
  m.kind = RpcKind::kInvoke;
  m.id = 7;
  m.handle = 1;
  m.dispid = 3;
  m.args = {Argument{Variant(int32_t{static_cast<int32_t>(n)}), false},
            Argument{Variant(ids), true},
            Argument{Variant(SafeArray::Vector(VT_UI1, 5)), true},  // small: stays in the frame
            Argument{Variant(values), true}};
  return m;
}

// The shared-invoke payload of `m` as a client sends it, its arrays in `area`.
std::vector<uint8_t> SharedPayload(const RpcMessage& m, SharedArrayArea* area) {
  // Encoding splits the message: `rest` gets the bytes around the large arrays, `pieces` the
  // arrays with the places in `rest` where they belong. The checks are EXPECT because ASSERT needs
  // a function that returns void.
  std::vector<uint8_t> rest;
  std::vector<ByteWriter::Piece> pieces;
  EXPECT_EQ(S_OK, EncodeRpcMessage(m, kMaxFrameBytes, &rest, &pieces, nullptr));
  std::vector<uint8_t> frame;
  EXPECT_TRUE(PutSharedInvoke(pieces, area, &frame));
  frame.insert(frame.end(), rest.begin(), rest.end());
  return frame;
}

// Decodes a shared-invoke payload as the server does; false where it refuses.
bool DecodeShared(std::span<const uint8_t> frame, std::span<const uint8_t> area,
                  uint32_t max_bytes, RpcMessage* m) {
  std::span<const uint8_t> rest;
  std::vector<ByteWriter::Piece> pieces;
  return SplitSharedInvoke(frame, area, max_bytes, &rest, &pieces) &&
         DecodeRpcMessage(rest, pieces, m);
}

TEST(SharedArrays, AnInvokeReadFromTheAreaIsTheInvokeSent) {
  std::unique_ptr<SharedArrayArea> area = SharedArrayArea::Create(1 << 20, nullptr);
  ASSERT_NE(nullptr, area);
  const std::span<const uint8_t> shared(area->data(), area->size());
  RpcMessage decoded;
  // The second call reuses the area and the arrays of the first.
  for (size_t n : {20000u, 3000u}) {
    // The smaller invoke comes second, so the area still holds leftovers of the larger one and
    // `decoded` still holds the first message; neither may show in the result.
    const RpcMessage m = LargeInvoke(n);
    const std::vector<uint8_t> frame = SharedPayload(m, area.get());
    // Two pieces cost a head of 5 + 2 * 12 = 29 bytes, while even the smaller array for n = 3000
    // has 12,000 bytes and would break this limit.
    EXPECT_LT(frame.size(), 200u) << "the arrays stay out of the frame";
    ASSERT_TRUE(DecodeShared(frame, shared, kMaxFrameBytes, &decoded));
    EXPECT_TRUE(FrameOf(decoded) == FrameOf(m)) << n;
  }
  // A table that does not match its invoke: an array longer or shorter than
  // its piece, or a piece where no array begins.
  std::vector<uint8_t> frame = SharedPayload(LargeInvoke(20000), area.get());
  // Changes one word in a copy, so the good frame serves the next case too. An entry is three
  // 32-bit words (place, offset, length) behind 5 bytes of kind and count: piece 0, field 2 is at
  // 5 + 0 + 8 = byte 13.
  const auto with_entry = [&frame](size_t piece, size_t field, uint32_t value) {
    std::vector<uint8_t> changed = frame;
    PutU32(changed.data() + 5 + 12 * piece + 4 * field, value);
    return changed;
  };
  const uint32_t at = GetU32(frame.data() + 5);
  const uint32_t length = GetU32(frame.data() + 13);
  for (const std::vector<uint8_t>& wrong :
       {with_entry(0, 2, length - 8), with_entry(0, 2, length + 8), with_entry(0, 0, at - 1),
        with_entry(0, 0, at + 1)}) {
    EXPECT_FALSE(DecodeShared(wrong, shared, kMaxFrameBytes, &decoded));
  }
  // Arrays that do not fit the area are not put there.
  std::unique_ptr<SharedArrayArea> small = SharedArrayArea::Create(4096, nullptr);
  ASSERT_NE(nullptr, small);
  std::vector<uint8_t> rest, head;
  std::vector<ByteWriter::Piece> pieces;
  ASSERT_EQ(S_OK, EncodeRpcMessage(LargeInvoke(20000), kMaxFrameBytes, &rest, &pieces, nullptr));
  // 240,000 bytes cannot go into 4096, and the refusal must leave no partly written table in
  // `head`.
  EXPECT_FALSE(PutSharedInvoke(pieces, small.get(), &head));
  EXPECT_TRUE(head.empty());
}

TEST(SharedArrays, MalformedTablesAreRefusedWithoutReadingOutside) {
  const std::vector<uint8_t> area(1000, 0xAB);
  // Lays out kind byte, count, 12 bytes for each entry and `rest_bytes` of filler. A nonzero
  // `count` replaces the true number of entries, to claim more than the table has.
  const auto frame = [](std::vector<SharedPiece> pieces, size_t rest_bytes, uint32_t count = 0) {
    std::vector<uint8_t> f(5 + 12 * pieces.size() + rest_bytes, 0x04);
    f[0] = static_cast<uint8_t>(RpcKind::kSharedInvoke);
    PutU32(f.data() + 1, count != 0 ? count : static_cast<uint32_t>(pieces.size()));
    for (size_t i = 0; i < pieces.size(); ++i) {
      PutU32(f.data() + 5 + 12 * i, pieces[i].at);
      PutU32(f.data() + 9 + 12 * i, pieces[i].offset);
      PutU32(f.data() + 13 + 12 * i, pieces[i].length);
    }
    return f;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    uint32_t max_bytes;
    bool ok;
  };
  // Several refusals lie one step past a limit: 991 + 10 = 1001 bytes against a cap of 1000, 900 +
  // 101 = 1001 in an area of 1000, place 11 in a rest of 10. The offset 0xFFFFFFFF plus length 2
  // is 1 in 32-bit arithmetic, which would seem in range. Two pieces of 600 fit singly but claim
  // 1200 bytes together.
  const Case cases[] = {
      {"two pieces in order", frame({{2, 0, 100}, {5, 100, 900}}, 10), kMaxFrameBytes, true},
      {"pieces at the same place", frame({{3, 0, 10}, {3, 10, 10}}, 10), kMaxFrameBytes, true},
      {"a piece at the very end", frame({{10, 0, 10}}, 10), kMaxFrameBytes, true},
      {"no pieces", frame({}, 10), kMaxFrameBytes, true},
      {"exactly the payload cap", frame({{1, 0, 990}}, 10), 1000, true},
      {"one byte over the payload cap", frame({{1, 0, 991}}, 10), 1000, false},
      {"pieces out of order", frame({{5, 0, 10}, {4, 10, 10}}, 10), kMaxFrameBytes, false},
      {"a place beyond the rest", frame({{11, 0, 10}}, 10), kMaxFrameBytes, false},
      {"an empty piece", frame({{0, 0, 0}}, 10), kMaxFrameBytes, false},
      {"a piece beyond the area", frame({{0, 900, 101}}, 10), kMaxFrameBytes, false},
      {"an offset that wraps", frame({{0, 0xFFFFFFFF, 2}}, 10), kMaxFrameBytes, false},
      {"more bytes in all than the area", frame({{0, 0, 600}, {0, 0, 600}}, 10), kMaxFrameBytes,
       false},
      {"a count beyond the table", frame({{0, 0, 10}}, 10, 1000), kMaxFrameBytes, false},
      {"nothing around the arrays", frame({{0, 0, 10}}, 0), kMaxFrameBytes, false},
      {"another kind", {0x04, 0, 0, 0, 0, 0x04}, kMaxFrameBytes, false},
      {"a cut head", {static_cast<uint8_t>(RpcKind::kSharedInvoke), 0, 0}, kMaxFrameBytes, false},
  };
  for (const Case& c : cases) {
    std::span<const uint8_t> rest;
    std::vector<ByteWriter::Piece> pieces;
    ASSERT_EQ(c.ok, SplitSharedInvoke(c.bytes, area, c.max_bytes, &rest, &pieces)) << c.what;
    if (!c.ok) continue;
    for (const ByteWriter::Piece& piece : pieces) {
      // An accepted piece is a view into the area, not a copy, so its bounds can be checked by
      // address.
      EXPECT_TRUE(piece.data.data() >= area.data() &&
                  piece.data.data() + piece.data.size() <= area.data() + area.size()) << c.what;
      EXPECT_LE(piece.at, rest.size()) << c.what;
    }
  }
  std::span<const uint8_t> rest;
  std::vector<ByteWriter::Piece> pieces;
  EXPECT_FALSE(SplitSharedInvoke(frame({{0, 0, 1}}, 10), {}, kMaxFrameBytes, &rest, &pieces))
      << "without an area";
}

TEST(SharedArrays, OnlyAMemoryFileSealedAgainstShrinkingOfTheOfferedSizeIsMapped) {
  // The size is set before the seals, because F_SEAL_GROW would forbid enlarging the new, empty
  // file. Without MFD_ALLOW_SEALING, adding seals would fail.
  const auto memory_file = [](size_t bytes, unsigned seals) {
    UniqueFd fd(::memfd_create("test-area", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    EXPECT_EQ(0, ::ftruncate(fd.get(), static_cast<off_t>(bytes)));
    if (seals != 0) {
      EXPECT_EQ(0, ::fcntl(fd.get(), F_ADD_SEALS, seals));
    }
    return fd;
  };
  ScopedTempDir dir("mv-shared-arrays");
  const std::string path = dir.path() + "/file";
  const auto plain_file = [&path] {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    EXPECT_EQ(0, ::ftruncate(fd.get(), 8192));
    return fd;
  };
  struct Case {
    const char* what;
    UniqueFd fd;
    uint32_t bytes;
    HRESULT hr;
  };
  // Not const, as each descriptor is moved out into Map. An offer may cover part of the file (4096
  // of 8192) but not exceed it: touching mapped pages past a file's end raises SIGBUS, and a file
  // that can still shrink could cause that later.
  Case cases[] = {
      {"sealed", memory_file(8192, F_SEAL_SHRINK), 8192, S_OK},
      {"sealed, offered in part", memory_file(8192, F_SEAL_SHRINK | F_SEAL_SEAL), 4096, S_OK},
      {"no descriptor", UniqueFd(), 8192, E_INVALIDARG},
      {"may shrink", memory_file(8192, 0), 8192, E_INVALIDARG},
      {"sealed against growing only", memory_file(8192, F_SEAL_GROW), 8192, E_INVALIDARG},
      {"a plain file", plain_file(), 8192, E_INVALIDARG},
      {"shorter than offered", memory_file(4096, F_SEAL_SHRINK), 8192, E_INVALIDARG},
      {"empty", memory_file(4096, F_SEAL_SHRINK), 0, E_INVALIDARG},
      {"over the cap", memory_file(8192, F_SEAL_SHRINK), 8192 + 1, E_INVALIDARG},
  };
  for (Case& c : cases) {
    // The number is kept for the check after the move: the descriptor must be closed on success as
    // well as on refusal. A mapping stays valid without it.
    const int raw = c.fd.get();
    std::unique_ptr<MappedArrayArea> area;
    std::string why;
    EXPECT_EQ(c.hr, MappedArrayArea::Map(std::move(c.fd), c.bytes, 8192, &area, &why)) << c.what;
    EXPECT_EQ(SUCCEEDED(c.hr), area != nullptr) << c.what;
    EXPECT_EQ(SUCCEEDED(c.hr), why.empty()) << c.what << ": " << why;
    if (raw >= 0) {
      EXPECT_EQ(-1, ::fcntl(raw, F_GETFD)) << c.what << ": the descriptor is closed";
    }
  }
  // What the client writes is what the server's view shows.
  std::unique_ptr<SharedArrayArea> lent = SharedArrayArea::Create(8192, nullptr);
  ASSERT_NE(nullptr, lent);
  std::unique_ptr<MappedArrayArea> seen;
  // Map takes ownership, so it gets a duplicate and `lent` keeps its own descriptor. Writing after
  // the mapping shows that both sides share memory and not a snapshot.
  ASSERT_EQ(S_OK, MappedArrayArea::Map(UniqueFd(::dup(lent->fd())), 8192, 8192, &seen, nullptr));
  std::memcpy(lent->data() + 100, "values", 6);
  EXPECT_EQ(0, std::memcmp(seen->bytes().data() + 100, "values", 6));
}

// The offer counts only as a whole word between blanks; a longer word that begins or ends with it
// does not.
TEST(SharedArrays, TheOfferIsOneWordOfTheHelloText) {
  EXPECT_TRUE(OffersSharedArrays("shared-arrays"));
  EXPECT_TRUE(OffersSharedArrays("other shared-arrays more"));
  EXPECT_FALSE(OffersSharedArrays(""));
  EXPECT_FALSE(OffersSharedArrays("shared-arrays2"));
  EXPECT_FALSE(OffersSharedArrays("no-shared-arrays"));
}

}  // namespace
}  // namespace mv
