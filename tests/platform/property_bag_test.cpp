/*
 * Tests a bag of named variants and the byte form it is stored in. SampleBag gathers a wide range
 * of value kinds, and its bytes serve both the round trip and the damage tests. Damage is tried at
 * two levels: raw cuts and bit flips, and edits of the body that Reseal covers with a correct
 * length and checksum, so that the decoder's own checks have to catch them. A refused read must
 * leave the target bag as it was.
 */
#include "platform/property_bag.h"

#include <gtest/gtest.h>

#include "platform/crc32.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

// Rewrites the body length and checksum of `bytes` after a deliberate edit
// of the body, so that the structural checks behind them are reached.
void Reseal(std::vector<uint8_t>* bytes) {
  // The header takes 16 bytes, with the body length at offset 8 and the checksum at 12, both
  // little-endian; the checksum covers the body alone. Fewer than 16 bytes would make the
  // subtraction wrap, so pass complete contents.
  const uint32_t length = static_cast<uint32_t>(bytes->size() - 16);
  const uint32_t crc = Crc32(bytes->data() + 16, length);
  for (int i = 0; i < 4; ++i) {
    (*bytes)[8 + i] = static_cast<uint8_t>(length >> (8 * i));
    (*bytes)[12 + i] = static_cast<uint8_t>(crc >> (8 * i));
  }
}

// Wraps a number in `depth` one-element arrays, each holding the one before: depth 2 gives an
// array of an array of the number 2, and depth 0 the bare number.
Variant NestedVariants(int depth) {
  Variant v(int32_t{depth});
  for (int i = 0; i < depth; ++i) {
    SafeArray a = SafeArray::Vector(VT_VARIANT, 1);
    a.PutFlat(0, v);
    v = Variant(std::move(a));
  }
  return v;
}

PropertyBag SampleBag() {
  SafeArray matrix;
  // Each pair is an element count and a lower bound, so this is a 2 by 1 matrix whose indexes
  // start at 1 and -3. Only its first element is set below; the other travels with its default.
  EXPECT_EQ(S_OK, SafeArray::Create(VT_BSTR, {{2, 1}, {1, -3}}, &matrix));
  matrix.PutFlat(0, Variant("x"));
  SafeArray mixed = SafeArray::Vector(VT_VARIANT, 3, 1);
  // PutFlat counts from 0 whatever the lower bound is, here 1.
  mixed.PutFlat(0, Variant(1.5));
  mixed.PutFlat(1, Variant::Null());
  mixed.PutFlat(2, Variant(SafeArray::FromVector<int32_t>(VT_I4, {1, 2})));
  PropertyBag bag;
  // Several entries are near twins that must stay distinct: Empty, Null and Missing, or a null and
  // an empty text. "Text" passes its length of 4 bytes (two for the letter, then the zero and 'b')
  // so that it is not cut at the zero. "Deep" sits exactly at the nesting limit.
  const std::pair<const char*, Variant> values[] = {
      {"Section", Variant("WindowChannelView")},
      {"Empty", Variant()},
      {"Null", Variant::Null()},
      {"Byte", Variant(uint8_t{200})},
      {"Integer", Variant(int16_t{-2})},
      {"Long", Variant(int32_t{-70000})},
      {"Big", Variant(int64_t{-1} << 40)},
      {"Single", Variant(0.1f)},
      {"Double", Variant(4.512433234234E+269)},
      {"Boolean", Variant(true)},
      {"Time", Variant::Currency(0x01DA'0000'1234'5678ll)},
      {"Date", Variant::Date(36526.25)},
      {"NullText", Variant(Bstr())},
      {"EmptyText", Variant("")},
      {"Text", Variant(std::string("ä\0b", 4))},
      {"Missing", Variant::Missing()},
      {"Data", Variant(SafeArray::FromVector<uint8_t>(VT_UI1, {0, 1, 255}))},
      {"Matrix", Variant(matrix)},
      {"Mixed", Variant(mixed)},
      {"NoDims", Variant(SafeArray())},
      {"Deep", NestedVariants(kMaxValueNesting)},
  };
  for (const auto& [name, value] : values) EXPECT_EQ(bag.WriteProperty(name, value), S_OK) << name;
  return bag;
}

TEST(PropertyBagTest, ContentsRoundTripEveryKindInOrder) {
  const PropertyBag bag = SampleBag();
  PropertyBag read;
  ASSERT_EQ(read.SetContents(bag.Contents()), S_OK);
  EXPECT_EQ(read.Names(), bag.Names());
  for (const std::string& name : bag.Names()) {
    EXPECT_EQ(read.ReadProperty(name), bag.ReadProperty(name)) << name << ": "
                                                               << read.ReadProperty(name).DebugString();
  }
  EXPECT_EQ(read.Contents(), bag.Contents()) << "the byte form is stable";
}

TEST(PropertyBagTest, NamesIgnoreCaseAndRewritesKeepTheirPlace) {
  PropertyBag bag;
  ASSERT_EQ(bag.WriteProperty("Left", Variant(int32_t{1})), S_OK);
  ASSERT_EQ(bag.WriteProperty("Top", Variant(int32_t{2})), S_OK);
  // Matches "Left" despite the case, so the value is replaced while the first spelling and the
  // position stay.
  ASSERT_EQ(bag.WriteProperty("LEFT", Variant("x")), S_OK);
  EXPECT_EQ(bag.Names(), (std::vector<std::string>{"Left", "Top"}));
  EXPECT_EQ(bag.ReadProperty("left"), Variant("x"));
  EXPECT_EQ(bag.ReadProperty("Width", Variant(int32_t{640})), Variant(int32_t{640}));
  // A value equal to its default is left out, and an earlier one removed.
  ASSERT_EQ(bag.WriteProperty("Top", Variant(int32_t{0}), Variant(int32_t{0})), S_OK);
  ASSERT_EQ(bag.WriteProperty("MLogAsk", Variant(true), Variant(true)), S_OK);
  EXPECT_EQ(bag.Names(), (std::vector<std::string>{"Left"}));
  ASSERT_EQ(bag.WriteProperty("Top", Variant(int32_t{5}), Variant(int32_t{0})), S_OK);
  EXPECT_EQ(bag.ReadProperty("Top"), Variant(int32_t{5}));
}

TEST(PropertyBagTest, NestedBagTravelsAsBytes) {
  PropertyBag inner;
  ASSERT_EQ(inner.WriteProperty("Section", Variant("Device")), S_OK);
  PropertyBag outer;
  ASSERT_EQ(outer.WriteBag("Inner", inner), S_OK);
  ASSERT_EQ(outer.WriteProperty("Number", Variant(int32_t{3})), S_OK);
  // The inner bag is stored as a byte array, so the outer format needs no type of its own for it.
  EXPECT_EQ(outer.ReadProperty("Inner").vt(), VT_ARRAY | VT_UI1);

  PropertyBag copy;
  ASSERT_EQ(copy.SetContents(outer.Contents()), S_OK);
  PropertyBag read;
  ASSERT_EQ(copy.ReadBag("inner", &read), S_OK);
  EXPECT_EQ(read, inner);
  EXPECT_EQ(copy.ReadBag("Absent", &read), DISP_E_PARAMNOTFOUND);
  // The three failures differ: no such name, a value that is not a byte array, and below it a byte
  // array that does not decode as a bag.
  EXPECT_EQ(copy.ReadBag("Number", &read), DISP_E_TYPEMISMATCH);
  ASSERT_EQ(copy.WriteProperty("Junk", Variant(SafeArray::FromVector<uint8_t>(VT_UI1, {1, 2}))), S_OK);
  EXPECT_EQ(copy.ReadBag("Junk", &read), E_INVALIDARG);
  EXPECT_EQ(read, inner) << "a failed read leaves the target alone";
}

TEST(PropertyBagTest, TooDeepNestingIsRefused) {
  PropertyBag bag;
  // One level deeper than the "Deep" entry of SampleBag. The refusal comes when writing, so a bag
  // never holds a value that its own reader would reject.
  EXPECT_EQ(bag.WriteProperty("Deep", NestedVariants(kMaxValueNesting + 1)), E_INVALIDARG);
  EXPECT_EQ(bag.size(), 0u);
}

TEST(PropertyBagTest, EveryTruncationAndBitFlipIsRefused) {
  const std::vector<uint8_t> good = SampleBag().Contents();
  PropertyBag target;
  // Gives the target something to lose, so the last comparison shows that no failed call changed
  // it.
  ASSERT_EQ(target.WriteProperty("Kept", Variant(int32_t{1})), S_OK);
  const PropertyBag before = target;
  for (size_t length = 0; length < good.size(); ++length) {
    EXPECT_EQ(target.SetContents(std::span(good.data(), length)), E_INVALIDARG) << length;
  }
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  EXPECT_EQ(target.SetContents(longer), E_INVALIDARG);
  for (size_t i = 0; i < good.size(); ++i) {
    std::vector<uint8_t> bad = good;
    // Flips one bit in each byte, moving through the eight positions in turn. A CRC-32 detects any
    // single flipped bit in the body; flips in the header have to be caught by its own fields.
    bad[i] ^= static_cast<uint8_t>(1u << (i % 8));
    EXPECT_EQ(target.SetContents(bad), E_INVALIDARG) << "byte " << i;
  }
  EXPECT_EQ(target, before);
}

TEST(PropertyBagTest, MalformedBodiesAreRefusedEvenWithAValidChecksum) {
  PropertyBag one;
  ASSERT_EQ(one.WriteProperty("Data", Variant(SafeArray::FromVector<uint8_t>(VT_UI1, {7, 8}))), S_OK);
  const std::vector<uint8_t> good = one.Contents();
  // Body: count(4) name length(4) "Data"(4) vt(2) dims(2) elements(4) lower(4) bytes(2).
  struct Edit {
    const char* what;
    size_t offset;
    uint8_t value;
  };
  // The body starts at 16, which puts the count at 16, the name length at 20, the type at 28, the
  // dimensions at 30 and the element count at 32. Numbers are little-endian, so an edit at the
  // last byte makes a huge value: 0x7f at 19 turns the count 1 into 0x7F000001.
  const Edit edits[] = {
      {"entry count too high", 16, 2},
      {"entry count huge", 19, 0x7f},
      {"name length past the end", 20, 200},
      {"unknown type tag", 29, 0x40},
      {"array of an unknown element type", 28, 0x09},
      {"too many dimensions", 30, 40},
      {"element count past the end", 32, 3},
      {"element count huge", 35, 0x40},
  };
  for (const Edit& edit : edits) {
    std::vector<uint8_t> bad = good;
    ASSERT_LT(edit.offset, bad.size());
    bad[edit.offset] = edit.value;
    Reseal(&bad);
    PropertyBag target;
    EXPECT_EQ(target.SetContents(bad), E_INVALIDARG) << edit.what;
    EXPECT_EQ(target.size(), 0u);
  }
  // A duplicate name is damage too.
  PropertyBag two;
  ASSERT_EQ(two.WriteProperty("A", Variant(int32_t{1})), S_OK);
  ASSERT_EQ(two.WriteProperty("B", Variant(int32_t{2})), S_OK);
  std::vector<uint8_t> dup = two.Contents();
  // The sum skips the header, the count, the first name length, "A", its value (2 bytes of type
  // and 4 of number) and the second name length, giving 35. As names ignore case, "a" repeats "A".
  dup[16 + 4 + 4 + 1 + 6 + 4] = 'a';  // second name "B" becomes "a"
  Reseal(&dup);
  PropertyBag target;
  EXPECT_EQ(target.SetContents(dup), E_INVALIDARG);
}

}  // namespace
}  // namespace mv
