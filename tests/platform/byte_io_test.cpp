/*
 * Holds the byte writer, the pointer helpers and the two readers to one little-endian layout, with
 * a hand-written byte table as the reference. Sample writes one value of each kind, the table
 * states the bytes that must come out, and ReadSample takes the values back in the same order, so
 * those three have to change together. The remaining tests look at the edges: cut input, failed
 * reads, offsets near the end or near overflow, and strings without a terminator.
 */
#include "platform/byte_io.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace mv {
namespace {

// One of every kind, written through ByteWriter; the bytes below are the
// layout every stored and wire format relies on.
std::vector<uint8_t> Sample() {
  ByteWriter w(64);
  w.U8(0xA1);
  w.U16(0x0102);
  w.U32(0x03040506);
  w.U64(0x0708090A0B0C0D0Eull);
  w.I16(-2);
  w.I32(-3);
  w.I64(-4);
  w.F32(1.5f);
  w.F64(-2.0);
  w.String("ab");
  // The explicit length keeps the inner zero in the std::string; CString then stops at it, so 'z'
  // is not written and three bytes go out.
  w.CString(std::string("xy\0z", 4));
  const uint8_t raw[] = {0xEE};
  w.Raw(raw, 1);
  return w.Take();
}

const std::vector<uint8_t> kSampleBytes = {
    0xA1,                                            // U8
    0x02, 0x01,                                      // U16
    0x06, 0x05, 0x04, 0x03,                          // U32
    0x0E, 0x0D, 0x0C, 0x0B, 0x0A, 0x09, 0x08, 0x07,  // U64
    0xFE, 0xFF,                                      // I16
    0xFD, 0xFF, 0xFF, 0xFF,                          // I32
    0xFC, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // I64
    0x00, 0x00, 0xC0, 0x3F,                          // F32 1.5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0,  // F64 -2.0
    0x02, 0x00, 0x00, 0x00, 'a', 'b',                // counted string
    'x', 'y', 0x00,                                  // cut at its first zero
    0xEE,                                            // raw
};

// Reads the sample back in order; false at the first failed read.
bool ReadSample(ByteReader* in) {
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  int16_t i16;
  int32_t i32;
  int64_t i64;
  float f32;
  double f64;
  std::string text;
  const uint8_t* raw;
  // The chain stops at the first failed read or wrong value, so no variable is compared before its
  // read succeeded. Text takes a byte count and keeps the zero, which is why the CString comes
  // back as three characters.
  return in->U8(&u8) && u8 == 0xA1 && in->U16(&u16) && u16 == 0x0102 && in->U32(&u32) &&
         u32 == 0x03040506 && in->U64(&u64) && u64 == 0x0708090A0B0C0D0Eull && in->I16(&i16) &&
         i16 == -2 && in->I32(&i32) && i32 == -3 && in->I64(&i64) && i64 == -4 && in->F32(&f32) &&
         f32 == 1.5f && in->F64(&f64) && f64 == -2.0 && in->String(&text, 2) && text == "ab" &&
         in->Text(3, &text) && text == std::string("xy\0", 3) && in->Raw(1, &raw) && *raw == 0xEE;
}

TEST(ByteIoTest, WriterLayoutIsLittleEndianAndReaderReadsItBack) {
  const std::vector<uint8_t> bytes = Sample();
  EXPECT_EQ(kSampleBytes, bytes);
  ByteReader in(bytes);
  EXPECT_TRUE(ReadSample(&in));
  EXPECT_TRUE(in.AtEnd());
}

TEST(ByteIoTest, PointerHelpersMatchTheWriter) {
  uint8_t p[8];
  PutU16(p, 0x0102);
  // Indexes into the table follow from the sizes before them: U16 starts at 1, U32 at 1 + 2 = 3,
  // U64 at 3 + 4 = 7. A value inserted earlier in the sample shifts them.
  EXPECT_EQ(0, std::memcmp(p, &kSampleBytes[1], 2));
  EXPECT_EQ(0x0102, GetU16(p));
  PutU32(p, 0x03040506);
  EXPECT_EQ(0, std::memcmp(p, &kSampleBytes[3], 4));
  EXPECT_EQ(0x03040506u, GetU32(p));
  PutU64(p, 0x0708090A0B0C0D0Eull);
  EXPECT_EQ(0, std::memcmp(p, &kSampleBytes[7], 8));
  EXPECT_EQ(0x0708090A0B0C0D0Eull, GetU64(p));
  // High bits must not be lost to integer promotion on the way back.
  PutU64(p, ~0ull);
  EXPECT_EQ(~0ull, GetU64(p));
  EXPECT_EQ(0xFFFFFFFFu, GetU32(p));
}

TEST(ByteIoTest, BitPatternsSurviveIncludingNanPayloadAndNegativeZero) {
  // A NaN compares unequal even to itself, so only its bits can show that the payload came
  // through.
  const uint32_t nan_bits = 0x7FC01234u;
  EXPECT_EQ(nan_bits, FloatBits(BitsToFloat(nan_bits)));
  const uint64_t nan64 = 0x7FF8000000ABCDEFull;
  EXPECT_EQ(nan64, DoubleBits(BitsToDouble(nan64)));
  // -0.0f == 0.0f holds, so a comparison of values would miss a lost sign bit.
  EXPECT_EQ(0x80000000u, FloatBits(-0.0f));
  EXPECT_EQ(0x8000000000000000ull, DoubleBits(-0.0));
  EXPECT_EQ(0x3FC00000u, FloatBits(1.5f));
}

TEST(ByteIoTest, EveryTruncationFailsAndTheFailureSticks) {
  // Runs over each proper prefix, the empty one included; the full size is left out because it
  // would succeed.
  for (size_t size = 0; size < kSampleBytes.size(); ++size) {
    ByteReader in(kSampleBytes.data(), size);
    EXPECT_FALSE(ReadSample(&in)) << size;
    EXPECT_TRUE(in.failed()) << size;
    EXPECT_EQ(0u, in.remaining()) << size;
    // A failed reader has nothing remaining yet is not at its end, so a final AtEnd check cannot
    // take cut input for complete input.
    EXPECT_FALSE(in.AtEnd()) << size;
    // Even a read that would fit now stays refused.
    const uint8_t* p;
    EXPECT_FALSE(in.Raw(0, &p)) << size;
  }
}

TEST(ByteIoTest, FailedReadsLeaveTheirOutputUntouched) {
  const uint8_t three[] = {1, 2, 3};
  ByteReader in(three, 3);
  uint32_t u32 = 77;
  EXPECT_FALSE(in.U32(&u32));
  EXPECT_EQ(77u, u32);
  // A counted string longer than allowed fails before taking its bytes.
  ByteWriter w;
  w.String("abcdef");
  ByteReader s(w.bytes());
  std::string text = "kept";
  // The stored count is 6 and the limit 5.
  EXPECT_FALSE(s.String(&text, 5));
  EXPECT_EQ("kept", text);
  EXPECT_TRUE(s.failed());
}

TEST(ByteIoTest, OffsetReaderRefusesEveryOutOfRangeRead) {
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const OffsetReader r(bytes);
  struct Row {
    uint64_t offset, count, element_size;
    bool fits;
  };
  const uint64_t kMax = std::numeric_limits<uint64_t>::max();
  // A row fits when offset + count * element_size is at most 10: {6, 1, 4} ends at 10, {7, 1, 4}
  // at 11. Zero elements may start at the end but not past it. The kMax rows would pass under
  // wrapping 64-bit arithmetic: kMax + 1 becomes 0 and kMax * kMax becomes 1.
  const Row rows[] = {
      {0, 10, 1, true},    {0, 11, 1, false},  {10, 0, 4, true},       {11, 0, 1, false},
      {6, 1, 4, true},     {7, 1, 4, false},   {2, 2, 4, true},        {2, 3, 4, false},
      {kMax, 1, 1, false}, {1, kMax, 8, false}, {0, kMax, kMax, false}, {0, kMax, 0, true},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.fits, r.Fits(row.offset, row.count, row.element_size))
        << row.offset << " " << row.count << " " << row.element_size;
  }
  uint32_t v = 0;
  EXPECT_TRUE(r.U32(6, &v));
  EXPECT_EQ(0x0A090807u, v);
  v = 42;
  EXPECT_FALSE(r.U32(7, &v));
  // Here offset + 4 would wrap round to 2 and look in range.
  EXPECT_FALSE(r.U32(kMax - 1, &v));
  EXPECT_EQ(42u, v);
  uint64_t q;
  EXPECT_TRUE(r.U64(2, &q));
  EXPECT_FALSE(r.U64(3, &q));
  int16_t s;
  EXPECT_TRUE(r.I16(8, &s));
  EXPECT_EQ(0x0A09, s);
}

TEST(ByteIoTest, OffsetReaderStringsMustBeTerminatedInsideThePayload) {
  ByteWriter w;
  // A leading byte makes the strings start at offset 1 instead of 0.
  w.U8(0xFF);
  w.CString("one");
  w.CString("");
  w.CString("three");
  const std::vector<uint8_t> bytes = w.Take();
  const OffsetReader r(bytes);
  std::vector<std::string> out;
  EXPECT_TRUE(r.CStrings(1, 3, &out));
  EXPECT_EQ((std::vector<std::string>{"one", "", "three"}), out);
  // The three strings use up the payload, so a fourth would begin at its end.
  EXPECT_FALSE(r.CStrings(1, 4, &out));
  EXPECT_FALSE(r.CStrings(bytes.size(), 1, &out));
  // Zero strings need no bytes, so even an offset past the end is accepted, and the output is
  // emptied of what earlier calls left.
  EXPECT_TRUE(r.CStrings(bytes.size() + 5, 0, &out));
  EXPECT_TRUE(out.empty());
  // The last string without its zero byte runs off the end.
  const OffsetReader cut(std::span<const uint8_t>(bytes).first(bytes.size() - 1));
  EXPECT_FALSE(cut.CStrings(1, 3, &out));
}

}  // namespace
}  // namespace mv
