/*
 * Pins the encoded bytes of a Variant in two framings, stored and transported, and checks that the
 * decoder takes them back. Cases supplies the values, Encoded turns one into bytes and Hex makes
 * the bytes comparable with literals, so the first test can encode, compare, decode and encode
 * again. The second test wraps values in ever more arrays and holds NestingFits to the decoder's
 * answer. The order of Cases must match the table of expected bytes.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/byte_io.h"
#include "platform/safe_array.h"
#include "platform/variant_codec.h"

namespace mv {
namespace {

// One value of every kind the codec carries, named for failure messages.
std::vector<std::pair<const char*, Variant>> Cases() {
  // A bound pair is element count, then lower bound: 2 elements from index -1 by 1 element at
  // index 3, so flat positions 0 and 1 fill the grid.
  SafeArray grid;
  (void)SafeArray::Create(VT_I4, {{2, -1}, {1, 3}}, &grid);
  (void)grid.PutFlat(0, Variant(int32_t{7}));
  (void)grid.PutFlat(1, Variant(int32_t{-2}));
  // Position 1 stays as Create left it and is expected to encode as a null string.
  SafeArray texts;
  (void)SafeArray::Create(VT_BSTR, {{2, 0}}, &texts);
  (void)texts.PutFlat(0, Variant(Bstr("ab")));
  SafeArray inner;
  (void)SafeArray::Create(VT_UI1, {{1, 0}}, &inner);
  (void)inner.PutFlat(0, Variant(uint8_t{9}));
  // Elements of a VT_VARIANT array carry their own type word, so the null string is stored as
  // 0800ffffffff and the inner array brings its full header.
  SafeArray mixed;
  (void)SafeArray::Create(VT_VARIANT, {{3, 0}}, &mixed);
  (void)mixed.PutFlat(0, Variant(Bstr()));
  (void)mixed.PutFlat(1, Variant(std::move(inner)));
  (void)mixed.PutFlat(2, Variant(1.5));
  return {
      {"empty", Variant()},
      {"null", Variant::Null()},
      {"i1", Variant(int8_t{-3})},
      {"ui1", Variant(uint8_t{200})},
      {"i2", Variant(int16_t{-2})},
      {"bool", Variant(true)},
      {"i4", Variant(int32_t{0x01020304})},
      {"ui4", Variant(uint32_t{0xFFFFFFFE})},
      {"error", Variant::Error(DISP_E_PARAMNOTFOUND)},
      {"r4", Variant(1.25f)},
      {"i8", Variant(int64_t{-5})},
      {"cy", Variant::Currency(0x0102030405060708ll)},
      {"r8", Variant(-0.5)},
      {"date", Variant::Date(2.0)},
      {"text", Variant(Bstr("hi"))},
      {"empty text", Variant(Bstr(""))},
      {"null text", Variant(Bstr())},
      {"grid", Variant(std::move(grid))},
      {"texts", Variant(std::move(texts))},
      {"mixed", Variant(std::move(mixed))},
      {"no dims", Variant(SafeArray())},
  };
}

// Writes the high half of a byte first, so 0xFD gives "fd"; literals compared with it must be
// lower case.
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += kDigits[b >> 4];
    s += kDigits[b & 15];
  }
  return s;
}

std::vector<uint8_t> Encoded(VariantFraming framing, const Variant& v) {
  ByteWriter out;
  if (framing == VariantFraming::kStored) {
    // EXPECT rather than ASSERT, because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(EncodeStoredVariant(v, &out), S_OK);
  } else {
    EncodeVariantBytes(framing, v, &out);
  }
  return out.Take();
}

// Stored and transported bytes of every kind, pinned: both forms are read
// back by other programs and from files already on disk.
TEST(VariantCodecTest, BothFramingsKeepTheirBytesAndRoundTrip) {
  // Stored form first, transported second. Numbers are little-endian behind a two-byte type word,
  // so the int32 0x01020304 becomes 0300 04030201. The framings differ in two places: a stored
  // string marks null by the length ffffffff, where a transported one puts a byte 01 or 00 before
  // the length, and an array's dimension count takes two bytes stored but four transported.
  const std::pair<const char*, const char*> kExpected[] = {
      {"0000", "0000"},
      {"0100", "0100"},
      {"1000fd", "1000fd"},
      {"1100c8", "1100c8"},
      {"0200feff", "0200feff"},
      {"0b00ffff", "0b00ffff"},
      {"030004030201", "030004030201"},
      {"1300feffffff", "1300feffffff"},
      {"0a0004000280", "0a0004000280"},
      {"04000000a03f", "04000000a03f"},
      {"1400fbffffffffffffff", "1400fbffffffffffffff"},
      {"06000807060504030201", "06000807060504030201"},
      {"0500000000000000e0bf", "0500000000000000e0bf"},
      {"07000000000000000040", "07000000000000000040"},
      {"0800020000006869", "080001020000006869"},
      {"080000000000", "08000100000000"},
      {"0800ffffffff", "08000000000000"},
      {"0320020002000000ffffffff010000000300000007000000feffffff",
       "03200200000002000000ffffffff010000000300000007000000feffffff"},
      {"082001000200000000000000020000006162ffffffff",
       "0820010000000200000000000000010200000061620000000000"},
      {"0c20010003000000000000000800ffffffff112001000100000000000000090500000000000000f83f",
       "0c20010000000300000000000000080000000000001120010000000100000000000000090500000000"
       "000000f83f"},
      {"00200000", "002000000000"},
  };
  const auto cases = Cases();
  // Rows pair by index, so a case added without its bytes must stop the test before kExpected is
  // read past its end.
  ASSERT_EQ(cases.size(), std::size(kExpected));
  for (size_t i = 0; i < cases.size(); ++i) {
    const auto& [name, value] = cases[i];
    const std::pair<VariantFraming, const char*> framings[] = {
        {VariantFraming::kStored, kExpected[i].first},
        {VariantFraming::kTransport, kExpected[i].second}};
    for (const auto& [framing, hex] : framings) {
      SCOPED_TRACE(std::string(name) +
                   (framing == VariantFraming::kStored ? " stored" : " transported"));
      const std::vector<uint8_t> bytes = Encoded(framing, value);
      EXPECT_EQ(Hex(bytes), hex);
      ByteReader in(bytes.data(), bytes.size());
      Variant back;
      ASSERT_TRUE(DecodeVariantBytes(framing, &in, &back));
      EXPECT_TRUE(in.AtEnd());
      EXPECT_EQ(back.vt(), value.vt());
      // Equal vt says nothing about contents; encoding the decoded value again also covers
      // elements, bounds and null against empty text.
      EXPECT_EQ(Hex(Encoded(framing, back)), hex);
      // Every cut short of the whole value is refused.
      for (size_t cut = 0; cut < bytes.size(); ++cut) {
        ByteReader part(bytes.data(), cut);
        EXPECT_FALSE(DecodeVariantBytes(framing, &part, &back)) << "cut at " << cut;
      }
    }
  }
}


// A writer asks NestingFits before sending; it must agree with what the
// reader takes back, level by level, in both framings, whether the deepest
// level is an array of numbers, scalars in an array of VARIANTs, or empty.
TEST(VariantCodecTest, NestingFitsExactlyWhatTheReaderTakes) {
  auto wrap = [](Variant inner) {
    SafeArray outer;
    EXPECT_EQ(SafeArray::Create(VT_VARIANT, {{1, 0}}, &outer), S_OK);
    EXPECT_EQ(outer.PutFlat(0, inner), S_OK);
    return Variant(std::move(outer));
  };
  const std::pair<const char*, Variant> innermost[] = {
      {"number", Variant(2.5)},
      {"array of numbers", Variant(SafeArray::FromVector<double>(VT_R8, {1, 2}))},
      {"empty array of VARIANTs", Variant(SafeArray::Vector(VT_VARIANT, 0))},
  };
  for (const VariantFraming framing : {VariantFraming::kStored, VariantFraming::kTransport}) {
    for (const auto& [what, start] : innermost) {
      Variant v = start;
      int fitting = 0;
      // Round 0 tests the bare value. The loop makes kMaxValueNesting + 4 rounds, so it goes past
      // the limit and compares refusals too.
      for (int levels = 0; levels <= kMaxValueNesting + 3; ++levels) {
        ByteWriter out;
        EncodeVariantBytes(framing, v, &out);
        ByteReader in(out.bytes().data(), out.bytes().size());
        Variant back;
        const bool read = DecodeVariantBytes(framing, &in, &back);
        EXPECT_EQ(NestingFits(framing, v), read) << what << " in " << levels << " arrays";
        fitting += read ? 1 : 0;
        v = wrap(std::move(v));
      }
      // Both framings carry several levels and stop somewhere.
      EXPECT_GE(fitting, kMaxValueNesting - 1) << what;
      // Given the number of rounds, this demands at least three refusals, so a reader without a
      // limit fails here.
      EXPECT_LE(fitting, kMaxValueNesting + 1) << what;
    }
  }
}

}  // namespace
}  // namespace mv
