/*
 * Pins how Variant and SafeArray hold, compare, copy and convert values. EveryKind feeds the copy
 * and move checks, and a table of rows drives ChangeType through its rounding, range, text and
 * date rules. The SafeArray tests cover bounds, element access, refused shapes and the reuse of
 * memory by Reshape, reading elements back as Variants or through typed views. Variant equality
 * takes in the kind as well as the bits, so an expected value must have the right type and not
 * just the right number.
 */
#include "platform/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/safe_array.h"

namespace mv {
namespace {

// Includes neighbours that are easily confused, such as empty and null, or text and a null string.
// The arrays have lower bounds other than 0: the matrix runs 1 to 2 in its first dimension and -4
// to -2 in its second.
std::vector<Variant> EveryKind() {
  SafeArray matrix;
  EXPECT_EQ(SafeArray::Create(VT_R8, {{2, 1}, {3, -4}}, &matrix), S_OK);
  return {Variant(),
          Variant::Null(),
          Variant(int8_t{-3}),
          Variant(int16_t{-300}),
          Variant(int32_t{70000}),
          Variant(int64_t{1} << 40),
          Variant(uint8_t{250}),
          Variant(uint32_t{4000000000u}),
          Variant(1.5f),
          Variant(2.25),
          Variant(true),
          Variant::Currency(int64_t{0x01D5'0000'1234'5678}),
          Variant::Date(36526.5),
          Variant(Bstr("text")),
          Variant(Bstr()),
          Variant::Missing(),
          Variant(SafeArray::Vector(VT_BSTR, 2, 1)),
          Variant(matrix)};
}

// Each object feeds the next, so the order matters: assigned is taken from copy before copy is
// moved from and becomes empty.
TEST(VariantTest, CopyAndMoveKeepKindAndValue) {
  for (const Variant& original : EveryKind()) {
    SCOPED_TRACE(original.DebugString());
    Variant copy(original);
    EXPECT_EQ(copy.vt(), original.vt());
    EXPECT_EQ(copy, original);
    Variant assigned;
    assigned = copy;
    EXPECT_EQ(assigned, original);
    Variant moved(std::move(copy));
    EXPECT_EQ(moved, original);
    EXPECT_TRUE(copy.IsEmpty());  // NOLINT: a moved-from Variant is empty by contract
    Variant move_assigned;
    move_assigned = std::move(moved);
    EXPECT_EQ(move_assigned, original);
  }
}

TEST(VariantTest, RawAccessorsOfOtherKindsReadZero) {
  const Variant v(int32_t{7});
  EXPECT_EQ(v.I4(), 7);
  EXPECT_EQ(v.I2(), 0);
  EXPECT_EQ(v.R8(), 0.0);
  EXPECT_TRUE(v.String().IsNull());
  EXPECT_EQ(v.Array().Dims(), 0u);
  // VARIANT_TRUE is -1, so Bool() must not be compared with 1.
  EXPECT_EQ(Variant(true).Bool(), VARIANT_TRUE);
  EXPECT_EQ(Variant(false).Bool(), VARIANT_FALSE);
  EXPECT_TRUE(Variant::Missing().IsMissing());
  // Where int64_t is long, long long is a distinct type, yet both must give the same kind.
  EXPECT_EQ(Variant(5LL), Variant(int64_t{5}));
  EXPECT_EQ(Variant::Missing().Scode(), DISP_E_PARAMNOTFOUND);
}

// This value, about 1.3e17, is beyond 2^53, up to which a double holds every integer. Hence the
// exact bits are read with CurrencyBits and not through a floating-point conversion.
TEST(VariantTest, TimeStampBitsSurviveAsCurrency) {
  const int64_t filetime = 0x01DA'1234'5678'9ABCll;
  const Variant v = Variant::Currency(filetime);
  EXPECT_EQ(Variant(v).CurrencyBits(), filetime);
  // By value the same bits read as milliseconds since 1601.
  double ms = 0;
  ASSERT_EQ(v.ToDouble(&ms), S_OK);
  // CURRENCY counts ten-thousandths and a FILETIME tick is 100 ns, so dividing by 10000 gives
  // milliseconds.
  EXPECT_DOUBLE_EQ(ms, static_cast<double>(filetime) / 10000.0);
}

TEST(VariantTest, BstrKeepsNullApartFromEmpty) {
  EXPECT_TRUE(Bstr().IsNull());
  EXPECT_FALSE(Bstr("").IsNull());
  EXPECT_NE(Bstr(), Bstr(""));
  // Text() reads "" for a null string too, so code that must tell the two apart has to ask IsNull.
  EXPECT_EQ(Bstr().Text(), "");
  EXPECT_NE(Variant(Bstr()), Variant(Bstr("")));
  // The cast selects the const char* constructor.
  EXPECT_TRUE(Variant(static_cast<const char*>(nullptr)).String().IsNull());
}

TEST(VariantTest, FloatingValuesCompareBitForBit) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // In C++ NaN differs from itself and 0.0 equals -0.0; comparing bits turns both answers round.
  // An expected 0.0 in the conversion table therefore also rules out -0.0.
  EXPECT_EQ(Variant(nan), Variant(nan));
  EXPECT_NE(Variant(0.0), Variant(-0.0));
  EXPECT_NE(Variant(1.0), Variant(1.0f));  // kinds differ
}

// Converting input to target should return hr and, on success, give expected. Write expected in
// the target's kind, such as int32_t{2} for VT_I4; with target VT_VARIANT it keeps the input's
// kind.
struct ConversionRow {
  Variant input;
  VARTYPE target;
  HRESULT hr;
  Variant expected;  // checked only when hr is S_OK
};

TEST(VariantTest, ChangeTypeTable) {
  // Ordered comparisons with NaN are false, so a range check that only asks "too small or too
  // large" would let it through.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Dates count days from 1899-12-30, and the fraction is a time of day taken by its magnitude:
  // -1.25 is one day back, 1899-12-29, at 06:00. Text is exact to the second, so 36526 - 1e-7,
  // under 9 ms before midnight, carries into 2000-01-01, and -1.9999999 carries from the 29th into
  // the 30th. Midnight drops the time, and day 0 with a time drops the date.
  const ConversionRow rows[] = {
      // Rounding to integers is half to even.
      {Variant(2.5), VT_I4, S_OK, Variant(int32_t{2})},
      {Variant(3.5), VT_I4, S_OK, Variant(int32_t{4})},
      {Variant(-2.5), VT_I2, S_OK, Variant(int16_t{-2})},
      {Variant(2.6), VT_I2, S_OK, Variant(int16_t{3})},
      // Ranges, including values no integer can hold.
      {Variant(32767.4), VT_I2, S_OK, Variant(int16_t{32767})},
      {Variant(32767.6), VT_I2, DISP_E_OVERFLOW, {}},
      {Variant(int32_t{-1}), VT_UI1, DISP_E_OVERFLOW, {}},
      {Variant(int32_t{255}), VT_UI1, S_OK, Variant(uint8_t{255})},
      {Variant(1e300), VT_I8, DISP_E_OVERFLOW, {}},
      {Variant(9223372036854775808.0), VT_I8, DISP_E_OVERFLOW, {}},
      {Variant(-9223372036854775808.0), VT_I8, S_OK,
       Variant(std::numeric_limits<int64_t>::min())},
      {Variant(nan), VT_I4, DISP_E_OVERFLOW, {}},
      {Variant(nan), VT_CY, DISP_E_OVERFLOW, {}},
      {Variant(1e300), VT_R4, DISP_E_OVERFLOW, {}},
      {Variant(1e300), VT_CY, DISP_E_OVERFLOW, {}},
      {Variant(int64_t{1} << 62), VT_CY, DISP_E_OVERFLOW, {}},
      {Variant(int32_t{70000}), VT_I2, DISP_E_OVERFLOW, {}},
      // CURRENCY converts by value.
      {Variant(1.5), VT_CY, S_OK, Variant::Currency(15000)},
      {Variant::Currency(15000), VT_R8, S_OK, Variant(1.5)},
      {Variant::Currency(25000), VT_I4, S_OK, Variant(int32_t{2})},
      {Variant::Currency(35000), VT_I4, S_OK, Variant(int32_t{4})},
      {Variant::Currency(-15001), VT_I4, S_OK, Variant(int32_t{-2})},
      {Variant::Currency(-15000), VT_BSTR, S_OK, Variant("-1.5")},
      {Variant::Currency(std::numeric_limits<int64_t>::min()), VT_BSTR, S_OK,
       Variant("-922337203685477.5808")},
      // Booleans are -1 and 0.
      {Variant(true), VT_I4, S_OK, Variant(int32_t{-1})},
      {Variant(0.25), VT_BOOL, S_OK, Variant(true)},
      {Variant(int32_t{0}), VT_BOOL, S_OK, Variant(false)},
      {Variant(" true "), VT_BOOL, S_OK, Variant(true)},
      {Variant("False"), VT_BOOL, S_OK, Variant(false)},
      {Variant("2"), VT_BOOL, S_OK, Variant(true)},
      {Variant(true), VT_BSTR, S_OK, Variant("True")},
      // Text.
      {Variant(" 42 "), VT_I4, S_OK, Variant(int32_t{42})},
      {Variant("+1.25"), VT_R8, S_OK, Variant(1.25)},
      {Variant("1e3"), VT_I2, S_OK, Variant(int16_t{1000})},
      {Variant("9223372036854775807"), VT_I8, S_OK,
       Variant(std::numeric_limits<int64_t>::max())},
      {Variant("1e999"), VT_R8, DISP_E_OVERFLOW, {}},
      {Variant("12abc"), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant(""), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Variant(Bstr()), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant(0.1), VT_BSTR, S_OK, Variant("0.1")},
      {Variant(1e20), VT_BSTR, S_OK, Variant("1E+20")},
      {Variant(0.1f), VT_BSTR, S_OK, Variant("0.1")},
      {Variant(int64_t{-5}), VT_BSTR, S_OK, Variant("-5")},
      {Variant::Date(36526.5), VT_BSTR, S_OK, Variant("2000-01-01 12:00:00")},
      {Variant::Date(2.0), VT_BSTR, S_OK, Variant("1900-01-01")},
      {Variant::Date(0.25), VT_BSTR, S_OK, Variant("06:00:00")},
      // A hair before midnight rounds to the next day, never to "24:00:00".
      {Variant::Date(36526.0 - 1e-7), VT_BSTR, S_OK, Variant("2000-01-01")},
      {Variant::Date(-1.25), VT_BSTR, S_OK, Variant("1899-12-29 06:00:00")},
      {Variant::Date(-1.9999999), VT_BSTR, S_OK, Variant("1899-12-30")},
      // Empty is zero; null, errors and arrays do not convert.
      {Variant(), VT_R8, S_OK, Variant(0.0)},
      {Variant(), VT_BSTR, S_OK, Variant("")},
      {Variant::Null(), VT_I4, DISP_E_TYPEMISMATCH, {}},
      {Variant::Null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
      {Variant::Missing(), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Variant(SafeArray::Vector(VT_R8, 1)), VT_R8, DISP_E_TYPEMISMATCH, {}},
      {Variant(int32_t{1}), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
      // Dates are numbers within OLE's range.
      {Variant(int32_t{3000000}), VT_DATE, DISP_E_OVERFLOW, {}},
      {Variant(int32_t{2}), VT_DATE, S_OK, Variant::Date(2.0)},
      // Same kind and VT_VARIANT copy unchanged.
      {Variant::Null(), VT_NULL, S_OK, Variant::Null()},
      {Variant::Missing(), VT_VARIANT, S_OK, Variant::Missing()},
  };
  for (const ConversionRow& row : rows) {
    SCOPED_TRACE(row.input.DebugString() + " -> " + VarTypeName(row.target));
    // No row expects this value, and it is set anew for each, so a success that wrote nothing
    // shows up as well as a failure that wrote something.
    Variant out(int32_t{12345});
    EXPECT_EQ(HResultHex(row.input.ChangeType(row.target, &out)), HResultHex(row.hr));
    if (row.hr == S_OK) {
      EXPECT_EQ(out, row.expected) << out.DebugString();
    } else {
      EXPECT_EQ(out, Variant(int32_t{12345})) << "a failed conversion must not touch its output";
    }
  }
}

TEST(SafeArrayTest, CopyAndMoveKeepTypeDimensionsAndBounds) {
  SafeArray original;
  ASSERT_EQ(SafeArray::Create(VT_I2, {{3, 1}, {2, -5}}, &original), S_OK);
  // Dimension 1 runs 1 to 3 and dimension 2 runs -5 to -4, so this element lies at flat position
  // (3 - 1) + 3 * (-4 + 5) = 5, the one that check reads.
  const int32_t at[] = {3, -4};
  // The int32 is converted to the array's VT_I2 on the way in.
  ASSERT_EQ(original.PutElement(at, Variant(int32_t{77})), S_OK);
  const auto check = [](const SafeArray& a) {
    EXPECT_EQ(a.ElementType(), VT_I2);
    EXPECT_EQ(a.Dims(), 2u);
    int32_t lower = 0;
    int32_t upper = 0;
    EXPECT_EQ(a.GetLBound(1, &lower), S_OK);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(a.GetUBound(1, &upper), S_OK);
    EXPECT_EQ(upper, 3);
    EXPECT_EQ(a.GetLBound(2, &lower), S_OK);
    EXPECT_EQ(lower, -5);
    EXPECT_EQ(a.GetUBound(2, &upper), S_OK);
    EXPECT_EQ(upper, -4);
    // Dimensions are numbered from 1, so 3 is one past the last.
    EXPECT_EQ(a.GetLBound(3, &lower), DISP_E_BADINDEX);
    EXPECT_EQ(a.ElementCount(), 6u);
    EXPECT_EQ(a.ElementSize(), 2u);
    // Dimension 1 varies fastest: (3, -4) is the last element.
    EXPECT_EQ(a.Elements<int16_t>()[5], 77);
  };
  SafeArray copy(original);
  check(copy);
  SafeArray moved(std::move(copy));
  check(moved);
  // Through a Variant, and a deep copy of it.
  Variant v(moved);
  EXPECT_EQ(v.vt(), VT_ARRAY | VT_I2);
  Variant v2 = v;
  check(v2.Array());
  v2.MutableArray()->Elements<int16_t>()[5] = 1;
  EXPECT_EQ(v.Array().Elements<int16_t>()[5], 77) << "a Variant copy must not share its array";
  // v still holds 77 because the write went to v2, whose array would now fail check.
  check(Variant(std::move(v)).Array());
}

TEST(SafeArrayTest, ElementAccessChecksIndicesAndTypes) {
  // Three elements from lower bound 1 make 1 to 3 valid; 0 and 4 lie just outside, and two_dims
  // has one index too many.
  SafeArray a = SafeArray::Vector(VT_UI1, 3, 1);
  const int32_t zero[] = {0};
  const int32_t one[] = {1};
  const int32_t four[] = {4};
  const int32_t two_dims[] = {1, 1};
  Variant out;
  EXPECT_EQ(a.GetElement(zero, &out), DISP_E_BADINDEX);
  EXPECT_EQ(a.GetElement(four, &out), DISP_E_BADINDEX);
  EXPECT_EQ(a.GetElement(two_dims, &out), DISP_E_BADINDEX);
  // Put converts to the element type: 256 is out of range for VT_UI1, "x" is no number, and "200"
  // is stored as the byte 200.
  EXPECT_EQ(a.PutElement(one, Variant(int32_t{256})), DISP_E_OVERFLOW);
  EXPECT_EQ(a.PutElement(one, Variant("x")), DISP_E_TYPEMISMATCH);
  EXPECT_EQ(a.PutElement(one, Variant("200")), S_OK);
  ASSERT_EQ(a.GetElement(one, &out), S_OK);
  EXPECT_EQ(out, Variant(uint8_t{200}));
  // Asking for another storage type gives an empty view, not the same bytes reread, so test for
  // empty before indexing.
  EXPECT_TRUE(a.Elements<int16_t>().empty()) << "storage type must match";

  // VARIANT elements keep the kind they are given, so Null, which does not convert to VT_I4, is
  // stored as it is.
  SafeArray variants = SafeArray::Vector(VT_VARIANT, 1);
  ASSERT_EQ(variants.PutFlat(0, Variant::Null()), S_OK);
  ASSERT_EQ(variants.GetFlat(0, &out), S_OK);
  EXPECT_TRUE(out.IsNull());
}

TEST(SafeArrayTest, CreateRefusesBadShapes) {
  SafeArray out = SafeArray::Vector(VT_I4, 1);
  EXPECT_EQ(SafeArray::Create(VT_DISPATCH, {{1, 0}}, &out), E_INVALIDARG);
  EXPECT_EQ(SafeArray::Create(VT_I4, {}, &out), E_INVALIDARG);
  // 2^20 by 2^20 is 2^40 elements, more than a 32-bit count can hold.
  EXPECT_EQ(SafeArray::Create(VT_I4, {{1u << 20, 0}, {1u << 20, 0}}, &out), E_INVALIDARG);
  // The second element would need index INT32_MAX + 1, which no int32_t can name.
  EXPECT_EQ(SafeArray::Create(VT_I4, {{2, INT32_MAX}}, &out), E_INVALIDARG);
  EXPECT_EQ(out.ElementType(), VT_I4) << "a refused Create leaves its output alone";
  // Sizes seen by a 32-bit automation client.
  EXPECT_EQ(SafeArray::Vector(VT_BSTR, 1).ElementSize(), 4u);
  // 16 bytes is the 32-bit layout; a VARIANT in a 64-bit process takes 24.
  EXPECT_EQ(SafeArray::Vector(VT_VARIANT, 1).ElementSize(), 16u);
  EXPECT_EQ(SafeArray::Vector(VT_CY, 1).ElementSize(), 8u);
}

TEST(SafeArrayTest, ReshapeKeepsTheMemoryOfItsElementTypeOnly) {
  struct Case {
    const char* name;
    VARTYPE vt;
    std::vector<SafeArrayBound> bounds;
    bool same_memory;
  };
  // The array starts with 100 doubles, so 3 * 2 = 6 elements and 100 elements both fit the memory
  // it has. The other rows ask for fewer elements still, but of a type that is not stored as
  // double.
  const std::vector<Case> cases = {
      {"fewer elements, other bounds", VT_R8, {{3, 1}, {2, -1}}, true},
      {"as many", VT_R8, {{100, 0}}, true},
      {"another element type", VT_I4, {{4, 0}}, false},
      {"strings", VT_BSTR, {{2, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SafeArray a = SafeArray::FromVector<double>(VT_R8, std::vector<double>(100, 7.5));
    // Taken before Reshape, because the question is whether this address survives it.
    const void* memory = a.Elements<double>().data();
    ASSERT_EQ(S_OK, a.Reshape(c.vt, c.bounds));
    EXPECT_EQ(c.vt, a.ElementType());
    EXPECT_EQ(c.bounds, a.Bounds());
    // The counts multiply to the total, 6 in the first case, so flat position 5 must then be
    // readable.
    size_t count = 1;
    for (const SafeArrayBound& b : c.bounds) count *= b.elements;
    EXPECT_EQ(count, a.ElementCount());
    Variant last;
    EXPECT_EQ(S_OK, a.GetFlat(count - 1, &last)) << "every element is addressable";
    // After a change of type the array no longer holds doubles, so this view must not show the old
    // address.
    EXPECT_EQ(c.same_memory, a.Elements<double>().data() == memory);
    if (!c.same_memory) {
      Variant first;
      ASSERT_EQ(S_OK, a.GetFlat(0, &first));
      EXPECT_NE(Variant(7.5), first) << "a new element type starts from fresh elements";
    }
  }
  // Growing beyond the old count zeroes only the new elements.
  SafeArray a = SafeArray::FromVector<int32_t>(VT_I4, {4, 5});
  ASSERT_EQ(S_OK, a.Reshape(VT_I4, std::vector<SafeArrayBound>{{3, 0}}));
  EXPECT_EQ(a, SafeArray::FromVector<int32_t>(VT_I4, {4, 5, 0}));
  // A refused shape leaves the array alone.
  EXPECT_EQ(E_INVALIDARG, a.Reshape(VT_I4, std::vector<SafeArrayBound>{}));
  EXPECT_EQ(E_INVALIDARG, a.Reshape(VT_DISPATCH, std::vector<SafeArrayBound>{{1, 0}}));
  EXPECT_EQ(E_INVALIDARG, a.Reshape(VT_I4, std::vector<SafeArrayBound>{{2, INT32_MAX}}));
  // Checked after all three refusals, so a Reshape that changed the array before validating the
  // shape would be caught here.
  EXPECT_EQ(a, SafeArray::FromVector<int32_t>(VT_I4, {4, 5, 0}));
}

}  // namespace
}  // namespace mv
