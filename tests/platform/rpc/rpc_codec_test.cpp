#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include <gtest/gtest.h>

#include "platform/byte_io.h"
#include "platform/unique_fd.h"
#include "platform/rpc/rpc_argument_bytes.h"
#include "platform/rpc/rpc_message.h"
#include "platform/rpc/rpc_socket.h"
#include "platform/rpc/rpc_value_codec.h"
#include "platform/safe_array.h"
#include "platform/socket_io.h"
#include "tests/platform/rpc/helpers/frame_of.h"

namespace mv {
namespace {

Variant RoundTrip(const Variant& v) {
  ByteWriter out;
  EncodeVariant(v, &out);
  ByteReader in(out.bytes().data(), out.bytes().size());
  Variant back;
  EXPECT_TRUE(DecodeVariant(&in, &back)) << v.DebugString();
  EXPECT_TRUE(in.AtEnd());
  return back;
}

SafeArray TwoDimensional() {
  SafeArray a;
  EXPECT_EQ(S_OK, SafeArray::Create(VT_I2, {{2, 1}, {3, -4}}, &a));
  auto e = a.Elements<int16_t>();
  for (size_t i = 0; i < e.size(); ++i) e[i] = static_cast<int16_t>(i * 7 - 20);
  return a;
}

SafeArray VariantArray() {
  SafeArray a = SafeArray::Vector(VT_VARIANT, 4, 5);
  auto e = a.Elements<Variant>();
  e[0] = Variant::Missing();
  e[1] = Variant(SafeArray::FromVector<Bstr>(VT_BSTR, {Bstr("x"), Bstr(), Bstr("")}));
  e[2] = Variant::Null();
  e[3] = Variant(2.5f);
  return a;
}

TEST(RpcValueCodecTest, EveryKindSurvivesTheWire) {
  const Variant values[] = {
      Variant(), Variant::Null(), Variant(static_cast<int8_t>(-5)),
      Variant(static_cast<int16_t>(-300)), Variant(static_cast<int32_t>(-70000)),
      Variant(static_cast<int64_t>(-1) << 40), Variant(static_cast<uint8_t>(200)),
      Variant(static_cast<uint32_t>(4000000000u)), Variant(1.25f), Variant(-1e300),
      Variant(true), Variant::FromVariantBool(5), Variant::Currency(0x0123456789ABCDEFll),
      Variant::Date(36526.5), Variant(Bstr("äöü text")), Variant(Bstr("")), Variant(Bstr()),
      Variant::Error(E_FAIL), Variant::Missing(),
      Variant(SafeArray::FromVector<double>(VT_R8, {1.5, -2, 1e-300})),
      Variant(SafeArray::Vector(VT_CY, 0, 1)), Variant(TwoDimensional()), Variant(VariantArray()),
      Variant(SafeArray()),
  };
  for (const Variant& v : values) {
    const Variant back = RoundTrip(v);
    EXPECT_EQ(v, back) << v.DebugString() << " came back as " << back.DebugString();
    EXPECT_EQ(v.vt(), back.vt());
  }
  // A null string stays apart from an empty one.
  EXPECT_TRUE(RoundTrip(Variant(Bstr())).String().IsNull());
  EXPECT_FALSE(RoundTrip(Variant(Bstr(""))).String().IsNull());
}

// Arrays of numbers are copied in one piece on this host: their wire bytes
// must still be each element's little-endian bytes in order, and an array
// cut short by one byte must be refused.
TEST(RpcValueCodecTest, NumberArraysTravelAsLittleEndianElementsAndShortOnesAreRefused) {
  auto expected = [](uint16_t vt, uint32_t n, auto put) {
    ByteWriter w;
    w.U16(VT_ARRAY | vt);
    w.U32(1);
    w.U32(n);
    w.I32(0);
    put(w);
    return w.Take();
  };
  struct Row {
    Variant value;
    std::vector<uint8_t> bytes;
  };
  const Row rows[] = {
      {Variant(SafeArray::FromVector<uint8_t>(VT_UI1, {192, 28, 0})),
       expected(VT_UI1, 3, [](ByteWriter& w) { w.U8(192); w.U8(28); w.U8(0); })},
      {Variant(SafeArray::FromVector<int16_t>(VT_BOOL, {-1, 0})),
       expected(VT_BOOL, 2, [](ByteWriter& w) { w.U16(0xFFFF); w.U16(0); })},
      {Variant(SafeArray::FromVector<int32_t>(VT_I4, {-2, 0x01020304})),
       expected(VT_I4, 2, [](ByteWriter& w) { w.I32(-2); w.I32(0x01020304); })},
      {Variant(SafeArray::FromVector<int64_t>(VT_CY, {0x0102030405060708ll, -1})),
       expected(VT_CY, 2, [](ByteWriter& w) { w.U64(0x0102030405060708ull); w.U64(~0ull); })},
      {Variant(SafeArray::FromVector<float>(VT_R4, {1.5f, -0.0f})),
       expected(VT_R4, 2, [](ByteWriter& w) { w.F32(1.5f); w.F32(-0.0f); })},
      {Variant(SafeArray::FromVector<double>(VT_R8, {-1e300, 0.1})),
       expected(VT_R8, 2, [](ByteWriter& w) { w.F64(-1e300); w.F64(0.1); })},
  };
  for (const Row& row : rows) {
    ByteWriter out;
    EncodeVariant(row.value, &out);
    EXPECT_EQ(out.bytes(), row.bytes) << row.value.DebugString();
    EXPECT_EQ(RoundTrip(row.value), row.value) << row.value.DebugString();
    ByteReader in(row.bytes.data(), row.bytes.size() - 1);
    Variant v;
    EXPECT_FALSE(DecodeVariant(&in, &v)) << row.value.DebugString();
  }
}

TEST(RpcValueCodecTest, ValuesDecodedOverEarlierOnesComeOutAsDecodedAfresh) {
  const Variant big(SafeArray::FromVector<double>(VT_R8, std::vector<double>(1000, 1.25)));
  const Variant small(SafeArray::FromVector<double>(VT_R8, {3.5, -1}));
  const std::vector<Variant> values = {
      big, small, Variant(TwoDimensional()), Variant(VariantArray()),
      Variant(SafeArray::FromVector<uint8_t>(VT_UI1, {192, 0, 7})), Variant(2.5), Variant(),
      Variant(SafeArray::Vector(VT_VARIANT, 0))};
  for (const Variant& earlier : values) {
    for (const Variant& value : values) {
      SCOPED_TRACE(earlier.DebugString() + " then " + value.DebugString());
      ByteWriter out;
      EncodeVariant(value, &out);
      Variant v = earlier;
      ByteReader in(out.bytes().data(), out.bytes().size());
      ASSERT_TRUE(DecodeVariant(&in, &v));
      EXPECT_EQ(value, v);
    }
  }
  // An array of the same element type lends its memory, however many
  // elements it had.
  Variant v = big;
  const double* memory = v.Array().Elements<double>().data();
  ByteWriter out;
  EncodeVariant(small, &out);
  ByteReader in(out.bytes().data(), out.bytes().size());
  ASSERT_TRUE(DecodeVariant(&in, &v));
  EXPECT_EQ(memory, v.Array().Elements<double>().data());
}

RpcMessage SampleInvoke() {
  RpcMessage m;
  m.kind = RpcKind::kInvoke;
  m.id = 77;
  m.handle = 3;
  m.dispid = 1009;
  m.args = {Argument{Variant(static_cast<int32_t>(2)), false},
            Argument{Variant(SafeArray::FromVector<int32_t>(VT_I4, {1, 2})), true},
            Argument{Variant::Missing(), false}};
  return m;
}

TEST(RpcMessageCodecTest, EachKindRoundTrips) {
  std::vector<RpcMessage> messages;
  RpcMessage m;
  m.kind = RpcKind::kHello;
  m.version = kRpcProtocolVersion;
  messages.push_back(m);
  m = RpcMessage{};
  m.kind = RpcKind::kHelloReply;
  m.hr = E_ACCESSDENIED;
  m.text = "refused";
  messages.push_back(m);
  m = RpcMessage{};
  m.kind = RpcKind::kCreateObject;
  m.id = 1;
  m.text = "Valdock.DataShare.1";
  messages.push_back(m);
  messages.push_back(SampleInvoke());
  m = RpcMessage{};
  m.kind = RpcKind::kUnadvise;
  m.id = 9;
  m.handle = 2;
  m.sink = 4;
  m.cookie = 5;
  messages.push_back(m);
  m = RpcMessage{};
  m.kind = RpcKind::kReply;
  m.id = 9;
  m.hr = DISP_E_TYPEMISMATCH;
  m.text = "why";
  m.result = Variant(true);
  m.outs = {OutValue{1, Variant(SafeArray::FromVector<uint8_t>(VT_UI1, {192, 28}))}};
  messages.push_back(m);
  m = RpcMessage{};
  m.kind = RpcKind::kEvent;
  m.id = 3;
  m.sink = 8;
  m.dispid = 2;
  m.args = {Argument{Variant(1.0), true}};
  messages.push_back(m);
  m.kind = RpcKind::kPostedEvent;
  messages.push_back(m);
  for (const RpcMessage& original : messages) {
    const std::vector<uint8_t> bytes = FrameOf(original);
    RpcMessage back;
    ASSERT_TRUE(DecodeRpcMessage(bytes.data(), bytes.size(), &back));
    EXPECT_EQ(bytes, FrameOf(back));
  }
  // A reader decodes every frame into the same message: nothing of one
  // message may show in the next, whatever their order.
  RpcMessage reused;
  for (int pass = 0; pass < 2; ++pass) {
    for (const RpcMessage& original : messages) {
      const std::vector<uint8_t> bytes = FrameOf(original);
      ASSERT_TRUE(DecodeRpcMessage(bytes.data(), bytes.size(), &reused));
      EXPECT_EQ(bytes, FrameOf(reused)) << static_cast<int>(original.kind);
      EXPECT_EQ(original.args.size(), reused.args.size()) << static_cast<int>(original.kind);
    }
    std::reverse(messages.begin(), messages.end());
  }
}

// Frames encoded one behind the other, as a connection keeps events back to
// write them together, are each the frame encoded alone behind its length
// word; one the connection cannot carry leaves those before it as they were.
TEST(RpcMessageCodecTest, FramesAppendedBehindOthersAreTheFramesEncodedAlone) {
  RpcMessage event;
  event.kind = RpcKind::kPostedEvent;
  event.id = 3;
  event.sink = 8;
  event.dispid = 2;
  event.args = {Argument{Variant(SafeArray::FromVector<double>(VT_R8, {1.5, -2})), true}};
  std::vector<uint8_t> together = {7, 7, 7};
  std::vector<uint8_t> expected = together;
  for (const RpcMessage& m : {event, SampleInvoke(), event}) {
    ASSERT_EQ(S_OK, AppendRpcFrame(m, kMaxFrameBytes, &together, nullptr));
    const std::vector<uint8_t> frame = FrameOf(m);
    uint8_t length[4];
    PutU32(length, static_cast<uint32_t>(frame.size()));
    expected.insert(expected.end(), length, length + sizeof length);
    expected.insert(expected.end(), frame.begin(), frame.end());
  }
  EXPECT_EQ(expected, together);
  RpcMessage crowded = SampleInvoke();
  crowded.args.resize(kMaxRpcArguments + 1);
  struct Refused {
    RpcMessage message;
    uint32_t max_bytes;
    HRESULT hr;
  };
  for (const Refused& r : {Refused{event, 8, E_OUTOFMEMORY},
                           Refused{crowded, kMaxFrameBytes, E_INVALIDARG}}) {
    std::string why;
    EXPECT_EQ(r.hr, AppendRpcFrame(r.message, r.max_bytes, &together, &why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(expected, together);
  }
}

// An argument list written by the direct writers: a count, an int and
// arrays of ids, doubles and bytes.
class WrittenArguments final : public ArgumentBytes {
 public:
  size_t size() const override {
    return kArgumentCountBytes + kInt32ArgumentBytes + 3 * kVectorArgumentHeadBytes + 2 * 4 +
           2 * 8 + 3;
  }
  void AppendTo(std::vector<uint8_t>* out) const override {
    AppendArgumentCount(out, 4);
    AppendInt32Argument(out, -7, false);
    uint8_t ids[8];
    PutU32(ids, 0x80000001u);
    PutU32(ids + 4, 5);
    AppendVectorArgumentHead(out, VT_I4, 2, true);
    out->insert(out->end(), ids, ids + 8);
    uint8_t doubles[16];
    PutU64(doubles, DoubleBits(1.5));
    PutU64(doubles + 8, DoubleBits(-1e300));
    AppendVectorArgumentHead(out, VT_R8, 2, true);
    out->insert(out->end(), doubles, doubles + 16);
    AppendVectorArgumentHead(out, VT_UI1, 3, false);
    out->insert(out->end(), {0xC0, 0, 0xFF});
  }
  // The same arguments as a list.
  static ArgumentList List() {
    return {Argument{Variant(int32_t{-7}), false},
            Argument{Variant(SafeArray::FromVector<int32_t>(VT_I4, {int32_t(0x80000001u), 5})), true},
            Argument{Variant(SafeArray::FromVector<double>(VT_R8, {1.5, -1e300})), true},
            Argument{Variant(SafeArray::FromVector<uint8_t>(VT_UI1, {0xC0, 0, 0xFF})), false}};
  }
};

// A posted event whose arguments are written straight into its frame is
// the frame of the message with those arguments, behind the frames before
// it; one too large leaves them as they were.
TEST(RpcMessageCodecTest, EventFrameWrittenFromArgumentBytesIsTheMessagesFrame) {
  RpcMessage event;
  event.kind = RpcKind::kPostedEvent;
  event.id = 0x01020304;
  event.sink = 9;
  event.dispid = -2;
  event.args = WrittenArguments::List();
  std::vector<uint8_t> expected = {7, 7, 7};
  ASSERT_EQ(S_OK, AppendRpcFrame(event, kMaxFrameBytes, &expected, nullptr));
  std::vector<uint8_t> written = {7, 7, 7};
  const WrittenArguments args;
  ASSERT_EQ(S_OK, AppendPostedEventFrame(event.id, event.sink, event.dispid, args, kMaxFrameBytes,
                                         &written, nullptr));
  EXPECT_EQ(expected, written);
  std::string why;
  EXPECT_EQ(E_OUTOFMEMORY, AppendPostedEventFrame(1, 1, 1, args, 20, &written, &why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(expected, written);
}

// A sink that is not a client's gets the written arguments as a list;
// bytes that do not read are refused without a post.
TEST(RpcMessageCodecTest, SinkInProcessGetsWrittenArgumentsAsAList) {
  struct Posted final : EventSink {
    HRESULT Invoke(DispId dispid, const ArgumentList& args) override {
      last = dispid;
      list = args;
      return S_OK;
    }
    DispId last = 0;
    ArgumentList list;
  };
  struct Junk final : ArgumentBytes {
    size_t size() const override { return 5; }
    void AppendTo(std::vector<uint8_t>* out) const override { out->insert(out->end(), 5, 1); }
  };
  Posted sink;
  HRESULT answer = E_FAIL;
  sink.PostWrittenHeld(4, WrittenArguments(), [&](HRESULT hr) { answer = hr; });
  EXPECT_EQ(S_OK, answer);
  EXPECT_EQ(4, sink.last);
  ASSERT_EQ(4u, sink.list.size());
  const ArgumentList expected = WrittenArguments::List();
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].value, sink.list[i].value) << i;
    EXPECT_EQ(expected[i].by_ref, sink.list[i].by_ref) << i;
  }
  sink.last = 0;
  sink.PostWrittenHeld(5, Junk(), [&](HRESULT hr) { answer = hr; });
  EXPECT_EQ(E_INVALIDARG, answer);
  EXPECT_EQ(0, sink.last);
}

TEST(RpcMessageCodecTest, TamperedBytesAreRefusedCleanly) {
  const std::vector<uint8_t> bytes = FrameOf(SampleInvoke());
  RpcMessage m;
  // Every truncation fails; so does a trailing byte.
  for (size_t n = 0; n < bytes.size(); ++n) {
    EXPECT_FALSE(DecodeRpcMessage(bytes.data(), n, &m)) << "length " << n;
  }
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_FALSE(DecodeRpcMessage(longer.data(), longer.size(), &m));
  // Unknown kind.
  std::vector<uint8_t> kind = bytes;
  kind[0] = 99;
  EXPECT_FALSE(DecodeRpcMessage(kind.data(), kind.size(), &m));
}

// Hand-made values that a hostile peer could send.
TEST(RpcValueCodecTest, HostileValuesAreRefused) {
  struct Row {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  auto array_header = [](uint16_t vt, uint32_t dims, std::vector<std::pair<uint32_t, int32_t>> b) {
    ByteWriter w;
    w.U16(vt);
    w.U32(dims);
    for (auto [n, lb] : b) {
      w.U32(n);
      w.I32(lb);
    }
    return w.Take();
  };
  std::vector<uint8_t> deep;
  for (int i = 0; i <= kMaxValueNesting + 1; ++i) {
    ByteWriter w;
    w.U16(VT_ARRAY | VT_VARIANT);
    w.U32(1);
    w.U32(1);
    w.I32(0);
    deep.insert(deep.end(), w.bytes().begin(), w.bytes().end());
  }
  deep.push_back(0);
  deep.push_back(0);
  const Row rows[] = {
      {"unknown scalar tag", {0x40, 0x00}},
      {"VT_UI2 is no kind of ours", {18, 0, 1, 2}},
      {"billion doubles in a tiny frame", array_header(VT_ARRAY | VT_R8, 1, {{1000000000u, 0}})},
      {"dimension product overflows",
       array_header(VT_ARRAY | VT_UI1, 3, {{0x10000, 0}, {0x10000, 0}, {0x10000, 0}})},
      {"too many dimensions", array_header(VT_ARRAY | VT_UI1, kMaxArrayDims + 1, {})},
      {"no dimensions with a type", array_header(VT_ARRAY | VT_I4, 0, {})},
      {"array of unsupported elements", array_header(VT_ARRAY | VT_UNKNOWN, 1, {{1, 0}})},
      {"stray flag bits", {0x05, 0x60}},
      {"null text with characters", {VT_BSTR, 0, 0, 1, 0, 0, 0, 'x'}},
      {"nesting too deep", deep},
  };
  for (const Row& row : rows) {
    ByteReader in(row.bytes.data(), row.bytes.size());
    Variant v;
    EXPECT_FALSE(DecodeVariant(&in, &v)) << row.what;
  }
}

// An element count under the array cap but far beyond the frame is refused
// before anything is allocated for it: a child process with a small address
// space decodes a header claiming a gigabyte of doubles in 20 bytes, and would
// die of the allocation if the count were not checked against the frame.
TEST(RpcValueCodecTest, ElementCountBeyondTheFrameIsRefusedBeforeAllocating) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#endif
#endif
  ByteWriter w;
  w.U16(VT_ARRAY | VT_R8);
  w.U32(1);
  w.U32(1u << 27);  // 1 GiB of doubles, under the cap of 2^28 elements
  w.I32(0);
  const std::vector<uint8_t> bytes = w.Take();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{768u << 20, 768u << 20};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(2);
    try {
      ByteReader in(bytes.data(), bytes.size());
      Variant v;
      ::_exit(DecodeVariant(&in, &v) ? 1 : 0);
    } catch (...) {
      ::_exit(3);  // the allocation for the claimed elements failed
    }
  }
  int status = 0;
  ASSERT_EQ(child, ::waitpid(child, &status, 0));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(0, WEXITSTATUS(status)) << "1: accepted, 2: no limit, 3: tried to allocate";
}

// A message whose large arrays leave from where they lie arrives as the
// bytes of its plain encoding, whatever lies around and between them.
TEST(RpcFrameTest, AMessageSentFromItsArraysArrivesAsItsEncoding) {
  const size_t n = kMinReferredBytes;  // elements: every array of them is a piece
  SafeArray values = SafeArray::Vector(VT_R8, n);
  for (size_t i = 0; i < n; ++i) values.Elements<double>()[i] = 0.5 * static_cast<double>(i);
  SafeArray nested = SafeArray::Vector(VT_VARIANT, 3);
  nested.Elements<Variant>()[0] = Variant(values);
  nested.Elements<Variant>()[1] = Variant(int32_t{7});
  nested.Elements<Variant>()[2] = Variant(SafeArray::Vector(VT_I4, n));
  std::vector<RpcMessage> messages;
  RpcMessage m;
  m.kind = RpcKind::kInvoke;
  m.id = 4;
  m.handle = 1;
  m.dispid = 12;
  m.args = {Argument{Variant(int32_t{3}), false},         Argument{Variant(values), true},
            Argument{Variant(SafeArray::Vector(VT_CY, n)), true},
            Argument{Variant(SafeArray::Vector(VT_UI1, 9)), true},  // small: copied
            Argument{Variant(SafeArray::Vector(VT_UI1, n)), true},  // at the limit
            Argument{Variant(nested), false},
            Argument{Variant(std::string(n + 1, 'x')), false}};
  messages.push_back(m);
  m = RpcMessage{};
  m.kind = RpcKind::kReply;
  m.id = 4;
  m.outs = {OutValue{1, Variant(values)}};
  messages.push_back(m);
  messages.push_back(SampleInvoke());  // nothing large

  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  UniqueFd writer(fds[0]), reader(fds[1]);
  std::vector<size_t> piece_counts;
  std::thread sender([&] {
    std::vector<uint8_t> frame;
    std::vector<ByteWriter::Piece> pieces;
    for (const RpcMessage& message : messages) {
      EXPECT_EQ(S_OK, EncodeRpcMessage(message, kMaxFrameBytes, &frame, &pieces, nullptr));
      piece_counts.push_back(pieces.size());
      EXPECT_TRUE(WriteFrame(writer.get(), frame, pieces, -1));
    }
  });
  std::vector<uint8_t> got;
  for (const RpcMessage& message : messages) {
    ASSERT_EQ(FrameStatus::kOk, ReadFrame(reader.get(), &got));
    EXPECT_TRUE(got == FrameOf(message)) << static_cast<int>(message.kind);
  }
  sender.join();
  EXPECT_EQ((std::vector<size_t>{6, 1, 0}), piece_counts);

  // Too large for the connection: refused, with nothing to send.
  std::vector<uint8_t> frame;
  std::vector<ByteWriter::Piece> pieces;
  EXPECT_EQ(E_OUTOFMEMORY, EncodeRpcMessage(messages[0], 100000, &frame, &pieces, nullptr));
  EXPECT_TRUE(frame.empty());
  EXPECT_TRUE(pieces.empty());
}

TEST(RpcFrameTest, FramesOfEverySizeTravelThroughOneReadBuffer) {
  // Larger frames than the buffer had, smaller ones, and larger again: each
  // arrives whole whatever the buffer held before.
  const std::vector<size_t> sizes = {300000, 3, 0, 200000, 70000, 1u << 20, 64 * 1024 + 1};
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  UniqueFd writer(fds[0]), reader(fds[1]);
  std::vector<std::vector<uint8_t>> frames;
  for (size_t i = 0; i < sizes.size(); ++i) {
    std::vector<uint8_t> frame(sizes[i]);
    for (size_t j = 0; j < frame.size(); ++j) frame[j] = static_cast<uint8_t>(j * 31 + i);
    frames.push_back(std::move(frame));
  }
  std::thread sender([&] {
    for (const std::vector<uint8_t>& frame : frames) EXPECT_TRUE(WriteFrame(writer.get(), frame));
  });
  std::vector<uint8_t> got;
  for (const std::vector<uint8_t>& frame : frames) {
    ASSERT_EQ(FrameStatus::kOk, ReadFrame(reader.get(), &got));
    EXPECT_TRUE(got == frame) << frame.size() << " bytes, got " << got.size();
  }
  sender.join();
}

std::vector<uint8_t> FramePattern(size_t size, size_t seed) {
  std::vector<uint8_t> frame(size);
  for (size_t j = 0; j < frame.size(); ++j) frame[j] = static_cast<uint8_t>(j * 31 + seed);
  return frame;
}

// The bytes of `frames` as they go over the socket: length word, payload.
std::vector<uint8_t> StreamOf(const std::vector<std::vector<uint8_t>>& frames) {
  std::vector<uint8_t> stream;
  for (const std::vector<uint8_t>& frame : frames) {
    uint8_t length[4];
    PutU32(length, static_cast<uint32_t>(frame.size()));
    stream.insert(stream.end(), length, length + 4);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

TEST(RpcFrameTest, AFrameReaderTakesFramesHoweverTheyArrive) {
  std::vector<std::vector<uint8_t>> frames;
  for (const size_t size : {size_t{9}, size_t{9}, size_t{0}, size_t{65536 - 4}, size_t{65536 + 1},
                            size_t{300000}, size_t{3}, size_t{1} << 20, size_t{9}}) {
    frames.push_back(FramePattern(size, frames.size()));
  }
  const std::vector<uint8_t> stream = StreamOf(frames);
  // The whole stream in one write; in pieces that cut length words and
  // payloads anywhere; one byte at a time at the start.
  const std::vector<size_t> piece_sizes = {stream.size(), 7, 4093, 1};
  for (const size_t piece : piece_sizes) {
    SCOPED_TRACE("pieces of " + std::to_string(piece));
    int fds[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    UniqueFd writer(fds[0]), reader(fds[1]);
    std::thread sender([&] {
      // Single bytes only for the first frames: enough to cut every field.
      const size_t limit = piece == 1 ? 200 : stream.size();
      size_t done = 0;
      while (done < stream.size()) {
        const size_t n = std::min(done < limit ? piece : stream.size() - done, stream.size() - done);
        ASSERT_EQ(IoStatus::kDone, SendAll(writer.get(), stream.data() + done, n, kNoDeadline).status);
        done += n;
      }
      ::shutdown(writer.get(), SHUT_WR);
    });
    FrameReader in(reader.get(), kMaxFrameBytes);
    std::vector<uint8_t> got;
    for (const std::vector<uint8_t>& frame : frames) {
      ASSERT_EQ(FrameStatus::kOk, in.Next(&got));
      EXPECT_TRUE(got == frame) << frame.size() << " bytes, got " << got.size();
    }
    EXPECT_EQ(FrameStatus::kClosed, in.Next(&got)) << "the end between frames is a clean close";
    sender.join();
  }
}

// FrameArrived tells, without waiting, whether Next has a whole frame to
// return; whatever it took from the socket Next still returns, and an end of
// the stream is left for Next to report.
TEST(RpcFrameTest, AFrameReaderTellsWhetherAWholeFrameHasArrived) {
  const std::vector<uint8_t> one = FramePattern(9, 1), two = FramePattern(70000, 2);
  const std::vector<uint8_t> both = StreamOf({one, two});
  struct Case {
    const char* name;
    size_t sent;   // bytes of `both` on the socket before the first look
    bool arrived;  // what the first look says
  };
  const std::vector<Case> cases = {
      {"nothing", 0, false},
      {"part of the length word", 2, false},
      {"the length word and part of the payload", 4 + 5, false},
      {"one whole frame", 4 + one.size(), true},
      {"both frames", both.size(), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    UniqueFd writer(fds[0]), reader(fds[1]);
    if (c.sent > 0) {
      ASSERT_EQ(IoStatus::kDone, SendAll(writer.get(), both.data(), c.sent, kNoDeadline).status);
    }
    FrameReader in(reader.get(), kMaxFrameBytes);
    EXPECT_EQ(c.arrived, in.FrameArrived());
    EXPECT_EQ(c.arrived, in.FrameArrived()) << "a second look changes nothing";
    // The rest fits in the socket's buffer.
    ASSERT_EQ(IoStatus::kDone,
              SendAll(writer.get(), both.data() + c.sent, both.size() - c.sent, kNoDeadline).status);
    ::shutdown(writer.get(), SHUT_WR);
    std::vector<uint8_t> got;
    ASSERT_EQ(FrameStatus::kOk, in.Next(&got));
    EXPECT_TRUE(got == one);
    ASSERT_EQ(FrameStatus::kOk, in.Next(&got));
    EXPECT_TRUE(got == two);
    EXPECT_FALSE(in.FrameArrived()) << "the end of the stream is no frame";
    EXPECT_EQ(FrameStatus::kClosed, in.Next(&got));
  }
}

TEST(RpcFrameTest, AFrameReaderWaitsNoLongerThanTheSocketsReceiveTimeout) {
  // Nothing at all, and half a length word, from a peer that stays connected.
  for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{5, 0}}) {
    SCOPED_TRACE(bytes.size());
    int fds[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    UniqueFd writer(fds[0]), reader(fds[1]);
    const timeval timeout{0, 50 * 1000};
    ASSERT_EQ(0, ::setsockopt(reader.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout));
    if (!bytes.empty()) {
      ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(fds[0], bytes.data(), bytes.size()));
    }
    FrameReader in(reader.get(), kMaxFrameBytes);
    std::vector<uint8_t> got;
    EXPECT_EQ(FrameStatus::kBroken, in.Next(&got));
  }
}

TEST(RpcFrameTest, AFrameReaderRefusesWhatReadFrameRefuses) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // then the writer closes
    uint32_t max_bytes;
    FrameStatus status;
  };
  const std::vector<uint8_t> big_word = {0x00, 0x00, 0x00, 0x04};  // 64 MiB
  const std::vector<Case> cases = {
      {"nothing", {}, kMaxFrameBytes, FrameStatus::kClosed},
      {"half a length word", {5, 0}, kMaxFrameBytes, FrameStatus::kBroken},
      {"a payload cut short", {5, 0, 0, 0, 1, 2}, kMaxFrameBytes, FrameStatus::kBroken},
      {"above the reader's cap", {101, 0, 0, 0}, 100, FrameStatus::kTooLarge},
      {"above the frame cap", {0x01, 0x00, 0x00, 0x04}, UINT32_MAX, FrameStatus::kTooLarge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int fds[2];
    ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
    UniqueFd writer(fds[0]), reader(fds[1]);
    if (!c.bytes.empty()) {
      ASSERT_EQ(static_cast<ssize_t>(c.bytes.size()), ::write(fds[0], c.bytes.data(), c.bytes.size()));
    }
    writer.reset();
    FrameReader in(reader.get(), c.max_bytes);
    std::vector<uint8_t> got;
    EXPECT_EQ(c.status, in.Next(&got));
  }
  // A length word of 64 MiB with 100 bytes behind it costs no more memory
  // than the bytes that came.
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  UniqueFd writer(fds[0]), reader(fds[1]);
  std::vector<uint8_t> bytes = big_word;
  bytes.resize(bytes.size() + 100, 7);
  ASSERT_EQ(static_cast<ssize_t>(bytes.size()), ::write(fds[0], bytes.data(), bytes.size()));
  writer.reset();
  FrameReader in(reader.get(), kMaxFrameBytes);
  std::vector<uint8_t> got;
  EXPECT_EQ(FrameStatus::kBroken, in.Next(&got));
  EXPECT_LT(got.capacity(), 1u << 20);
}

TEST(RpcFrameTest, FramesTravelAndOversizeIsRefusedWithoutReading) {
  int fds[2];
  ASSERT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM, 0, fds));
  const std::vector<uint8_t> payload = {1, 2, 3};
  ASSERT_TRUE(WriteFrame(fds[0], payload));
  ASSERT_TRUE(WriteFrame(fds[0], {}));
  std::vector<uint8_t> got;
  EXPECT_EQ(FrameStatus::kOk, ReadFrame(fds[1], &got));
  EXPECT_EQ(payload, got);
  EXPECT_EQ(FrameStatus::kOk, ReadFrame(fds[1], &got));
  EXPECT_TRUE(got.empty());
  const uint8_t huge[4] = {0xff, 0xff, 0xff, 0x7f};
  ASSERT_EQ(4, ::write(fds[0], huge, 4));
  EXPECT_EQ(FrameStatus::kTooLarge, ReadFrame(fds[1], &got));
  // A frame cut short by the peer's end is broken, not a clean close.
  const uint8_t partial[6] = {10, 0, 0, 0, 1, 2};
  ASSERT_EQ(6, ::write(fds[0], partial, 6));
  EXPECT_TRUE(CloseFd(fds[0]));
  EXPECT_EQ(FrameStatus::kBroken, ReadFrame(fds[1], &got));
  EXPECT_EQ(FrameStatus::kClosed, ReadFrame(fds[1], &got));
  EXPECT_TRUE(CloseFd(fds[1]));
}

}  // namespace
}  // namespace mv
