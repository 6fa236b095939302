/*
 * Checks the mapping between variants and JSON in both directions. The first test pairs each value
 * with its one written form and demands that the form reads back to an equal value; the second
 * covers input that is accepted but would be written differently; the third covers input that must
 * be refused. All three read through FromText, so the JSON reader is always part of the path.
 */
#include "tools/valdock_client/variant_json.h"

#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/safe_array.h"
#include "tools/valdock_client/json_reader.h"

namespace mv {
namespace {

// Either stage can fail, and both report through the same `error`, so a caller cannot tell from
// the result alone whether the text or the mapping was at fault.
bool FromText(const std::string& text, Variant* out, std::string* error) {
  JsonValue json;
  if (!ParseJson(text, &json, error)) return false;
  return VariantFromJson(json, out, error);
}

SafeArray Array(VARTYPE vt, std::vector<SafeArrayBound> bounds) {
  SafeArray array;
  EXPECT_EQ(S_OK, SafeArray::Create(vt, std::move(bounds), &array));
  return array;
}

TEST(VariantJson, EveryValueHasOneFormThatReadsBackToIt) {
  // Each bound is an element count followed by a lower bound, so this is 2 by 3 elements starting
  // at 0 and 1. That gives the six elements filled below and the "dims" [2, 3] and "lbound" [0, 1]
  // expected further down.
  SafeArray two_dims = Array(VT_I4, {{2, 0}, {3, 1}});
  for (int i = 0; i < 6; ++i) two_dims.Elements<int32_t>()[i] = i;
  SafeArray mixed_lower = Array(VT_UI1, {{1, -1}, {1, 2}});
  SafeArray variants = Array(VT_VARIANT, {{3, 0}});
  // Only two of the three elements are set; the last stays empty and must appear as null.
  variants.Elements<Variant>()[0] = Variant(1.5f);
  variants.Elements<Variant>()[1] = Variant(SafeArray::FromVector<Bstr>(VT_BSTR, {Bstr("a"), Bstr::Null()}));
  // The usual true is -1. The odd 1 must not be written as true, or it would come back as -1, so
  // it is written as a number; the single value made by FromVariantBool(1) follows the same rule.
  SafeArray bools = SafeArray::FromVector<int16_t>(VT_BOOL, {-1, 0, 1});

  // The forms keep types apart that plain JSON would merge: only a 32-bit integer is a bare
  // integer and only a double a bare fraction. 64-bit and currency values travel as decimal
  // strings. "lbound" shows up when a lower bound is not 0, and "dims" when there is more than one
  // dimension.
  struct Row {
    Variant value;
    const char* json;
  } rows[] = {
      {Variant(), "null"},
      {Variant(int32_t{-42}), "-42"},
      {Variant(2.0), "2.0"},
      {Variant(std::numeric_limits<double>::quiet_NaN()), R"({"r8": "NaN"})"},
      {Variant(-std::numeric_limits<double>::infinity()), R"({"r8": "-Infinity"})"},
      {Variant("text"), R"("text")"},
      {Variant(Bstr::Null()), R"({"bstr": null})"},
      {Variant(true), "true"},
      {Variant::FromVariantBool(1), R"({"bool": 1})"},
      {Variant(int8_t{-5}), R"({"i1": -5})"},
      {Variant(int16_t{5}), R"({"i2": 5})"},
      {Variant(uint8_t{192}), R"({"ui1": 192})"},
      {Variant(uint32_t{4000000000u}), R"({"ui4": 4000000000})"},
      {Variant(int64_t{133485408000000000}), R"({"i8": "133485408000000000"})"},
      {Variant::Currency(-133485408000000001), R"({"cy": "-133485408000000001"})"},
      {Variant(1.5f), R"({"r4": 1.5})"},
      {Variant::Date(45000.5), R"({"date": 45000.5})"},
      {Variant::Missing(), R"({"missing": true})"},
      {Variant::Error(E_FAIL), R"({"error": "0x80004005"})"},
      {Variant::Null(), R"({"null": true})"},
      {Variant(SafeArray::FromVector<double>(VT_R8, {1, 2.5})), R"({"array": "r8", "values": [1.0, 2.5]})"},
      {Variant(SafeArray::Vector(VT_CY, 1, 1)), R"({"array": "cy", "values": ["0"], "lbound": 1})"},
      {Variant(SafeArray::Vector(VT_R8, 0)), R"({"array": "r8", "values": []})"},
      {Variant(SafeArray()), R"({"array": "empty", "values": []})"},
      {Variant(two_dims), R"({"array": "i4", "values": [0, 1, 2, 3, 4, 5], "lbound": [0, 1], "dims": [2, 3]})"},
      {Variant(mixed_lower), R"({"array": "ui1", "values": [0], "lbound": [-1, 2], "dims": [1, 1]})"},
      {Variant(bools), R"({"array": "bool", "values": [true, false, 1]})"},
      {Variant(variants),
       R"({"array": "variant", "values": [{"r4": 1.5}, {"array": "bstr", "values": ["a", null]}, null]})"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(row.json, VariantToJson(row.value).Write()) << row.value.DebugString();
    Variant back;
    std::string error;
    ASSERT_TRUE(FromText(row.json, &back, &error)) << row.json << ": " << error;
    // Also covers the NaN row, so comparing variants has to treat NaN as equal to NaN, unlike
    // comparing plain doubles.
    EXPECT_EQ(row.value, back) << row.json << " read as " << back.DebugString();
  }
}

TEST(VariantJson, PlainJsonTakesTheDocumentedTypes) {
  // These rows work in one direction only. For example 2147614724 is 0x80020004, the code that
  // marks a missing argument, so an error given as a number reads as Missing, which would be
  // written as {"missing": true}.
  struct Row {
    const char* json;
    Variant expected;
  } rows[] = {
      {"5", Variant(int32_t{5})},
      {"5.0", Variant(5.0)},
      {"-2147483648", Variant(INT32_MIN)},
      {R"({"i8": 5})", Variant(int64_t{5})},
      {R"({"r8": 3})", Variant(3.0)},
      {R"({"cy": "133485408000000000"})", Variant::Currency(133485408000000000)},
      {R"({"error": 2147614724})", Variant::Missing()},
      {R"({"array": "r8", "values": [1, 2]})", Variant(SafeArray::FromVector<double>(VT_R8, {1, 2}))},
  };
  for (const Row& row : rows) {
    Variant value;
    std::string error;
    ASSERT_TRUE(FromText(row.json, &value, &error)) << row.json << ": " << error;
    EXPECT_EQ(row.expected, value) << row.json << " read as " << value.DebugString();
  }
}

TEST(VariantJson, RefusesWhatHasNoValueWithAClearText) {
  const std::string deep_open = R"({"array": "variant", "values": [)";
  std::string deep;
  // Ten arrays, each the sole element of the one around it, with a 1 in the innermost; as JSON
  // that is twenty levels, because each array is a list inside an object.
  for (int i = 0; i < 10; ++i) deep += deep_open;
  deep += "1";
  for (int i = 0; i < 10; ++i) deep += "]}";
  // Each row: the input and a piece of the error text.
  struct Row {
    std::string json;
    const char* says;
  } rows[] = {
      {"3000000000", R"({"i8": "3000000000"})"},
      {"[1, 2]", "\"array\""},
      {R"({"i2": 40000})", "outside the i2 range"},
      {R"({"ui1": -1})", "outside the ui1 range"},
      {R"({"i4": 1.5})", "needs an integer"},
      {R"({"i8": "12x"})", "decimal string"},
      {R"({"i8": "99999999999999999999"})", "decimal string"},
      {R"({"r4": 1e39})", "r4 range"},
      {R"({"r8": "nan"})", "NaN"},
      {R"({"bstr": 1})", "string or null"},
      {R"({"error": "80004005"})", "HRESULT"},
      {R"({"i2": 1, "i4": 2})", "one key"},
      {R"({"nope": 1})", "unknown type \"nope\""},
      {R"({"variant": 1})", "unknown type"},
      {R"({"missing": false})", "missing"},
      {R"({"array": "r8"})", "\"values\""},
      {R"({"array": "zz", "values": []})", "element type"},
      {R"({"array": "r8", "values": [1], "dims": [2]})", "holds 1 elements but the dimensions make 2"},
      {R"({"array": "r8", "values": [], "dims": []})", "dims"},
      {R"({"array": "r8", "values": [], "dims": [65536, 65536, 65536]})", "too many"},
      {R"({"array": "r8", "values": [1], "lbound": [0, 0]})", "one bound per dimension"},
      {R"({"array": "r8", "values": [1], "lbound": 3000000000})", "lbound"},
      {R"({"array": "i4", "values": [1, "x"]})", "element 1"},
      {R"({"array": "empty", "values": [1]})", "holds nothing"},
      {R"({"array": "r8", "values": [], "size": 3})", "\"size\""},
      {deep, "nested too deeply"},
  };
  for (const Row& row : rows) {
    // Starts with 7 so that the last check can show that a refused input leaves the output alone,
    // even when some array elements were already read.
    Variant value(int32_t{7});
    std::string error;
    EXPECT_FALSE(FromText(row.json, &value, &error)) << row.json;
    EXPECT_NE(std::string::npos, error.find(row.says)) << row.json << ": " << error;
    EXPECT_EQ(Variant(int32_t{7}), value) << row.json;
  }
}

}  // namespace
}  // namespace mv
