/*
 * Checks incoming values against a small table of property descriptions: each is converted to the
 * property's type, compared with its limits and returned, or refused with an error text. Lookup by
 * id and by name and the typed defaults are tested on the same table.
 */
#include "controls/core/property_spec.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

// The ids are not in ascending order, so a lookup cannot take them as positions or rely on
// sorting.
constexpr PropertySpec kTable[] = {
    {.dispid = 2, .name = "Polarity", .vt = VT_I2, .low = 0, .high = 1},
    {.dispid = 1, .name = "BridgeSupply", .vt = VT_R4, .low = 0.5, .high = 5, .default_number = 4.5},
    {.dispid = 11, .name = "RangeUnit", .vt = VT_BSTR, .default_text = "-"},
};

TEST(PropertySpecTest, ValuesAreConvertedAndRangeChecked) {
  struct Case {
    DispId dispid;
    Variant in;
    HRESULT hr;
    Variant out;
  };
  // Conversion comes before the range check: 0.5 rounds to 0 and is accepted, 7 converts but
  // exceeds the limit of 1, and 1e9 already fails as too large for 16 bits.
  const Case cases[] = {
      {2, Variant(int32_t{1}), S_OK, Variant(int16_t{1})},
      {2, Variant(0.5), S_OK, Variant(int16_t{0})},  // halves to even
      {2, Variant(int16_t{7}), E_INVALIDARG, {}},
      {2, Variant("x"), DISP_E_TYPEMISMATCH, {}},
      {2, Variant(1e9), DISP_E_OVERFLOW, {}},
      {1, Variant("2.5"), S_OK, Variant(2.5f)},
      {1, Variant(0.25), E_INVALIDARG, {}},
      {11, Variant(int32_t{3}), S_OK, Variant("3")},
  };
  for (const Case& c : cases) {
    Variant out;
    std::string error;
    EXPECT_EQ(c.hr, CheckPropertyValue(*FindProperty(kTable, c.dispid), c.in, &out, &error))
        << c.in.DebugString();
    if (SUCCEEDED(c.hr)) {
      EXPECT_EQ(c.out, out) << out.DebugString();
    } else {
      // The message must contain the property's name, so a user can tell which value was refused.
      EXPECT_NE(std::string::npos, error.find(FindProperty(kTable, c.dispid)->name)) << error;
    }
  }
  EXPECT_EQ(Variant(4.5f), DefaultOf(kTable[1]));
  EXPECT_EQ(Variant("-"), DefaultOf(kTable[2]));
  EXPECT_EQ(&kTable[2], FindPropertyByName(kTable, "RangeUnit"));
  EXPECT_EQ(nullptr, FindProperty(kTable, 99));
}

}  // namespace
}  // namespace mv
