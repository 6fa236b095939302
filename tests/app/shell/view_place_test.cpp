/*
 * Checks how a view's place is read from and written to a property bag. Reading turns four stored
 * numbers into whole twips, or yields nothing at all if one of them cannot be used. Writing is
 * checked by the stored type and by reading the same place back.
 */
#include "app/shell/view_place.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace mv {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Builds a bag with all four keys, each in the variant type the case asks for.
PropertyBag Place(Variant left, Variant top, Variant width, Variant height) {
  PropertyBag bag;
  (void)bag.WriteProperty("Left", left);
  (void)bag.WriteProperty("Top", top);
  (void)bag.WriteProperty("Width", width);
  (void)bag.WriteProperty("Height", height);
  return bag;
}

TEST(ViewPlaceTest, StoredPlacesReadAsWholeTwipsOrNotAtAll) {
  struct Case {
    const char* what;
    PropertyBag bag;
    std::optional<StoredViewPlace> expected;
  };
  // Fractions go to the nearest twip: 6390.4 gives 6390 and 2000.6 gives 2001. Missing keys count
  // as 0, and a negative Left is valid while a negative Height is not. 2147483904 is 2^31 + 256,
  // just past the largest 32-bit integer. One bad value rejects the whole place, not just its own
  // key.
  const Case cases[] = {
      {"Singles", Place(Variant(80.0f), Variant(6390.4f), Variant(3000.0f), Variant(2000.6f)),
       StoredViewPlace{80, 6390, 3000, 2001}},
      {"Longs of earlier files",
       Place(Variant(int32_t{-600}), Variant(int32_t{45}), Variant(int32_t{10875}),
             Variant(int32_t{2550})),
       StoredViewPlace{-600, 45, 10875, 2550}},
      {"no keys", PropertyBag(), StoredViewPlace{0, 0, 0, 0}},
      {"Left NaN", Place(Variant(kNaN), Variant(0.0f), Variant(10.0f), Variant(10.0f)),
       std::nullopt},
      {"Top -1e30", Place(Variant(0.0f), Variant(-1e30f), Variant(10.0f), Variant(10.0f)),
       std::nullopt},
      {"Width 1e30", Place(Variant(0.0f), Variant(0.0f), Variant(1e30f), Variant(10.0f)),
       std::nullopt},
      {"Height 3.0e38", Place(Variant(0.0f), Variant(0.0f), Variant(10.0f), Variant(3.0e38f)),
       std::nullopt},
      {"Height -5", Place(Variant(0.0f), Variant(0.0f), Variant(10.0f), Variant(-5.0f)),
       std::nullopt},
      {"Width +inf", Place(Variant(0.0f), Variant(0.0f), Variant(kInf), Variant(10.0f)),
       std::nullopt},
      {"Left -inf", Place(Variant(-kInf), Variant(0.0f), Variant(10.0f), Variant(10.0f)),
       std::nullopt},
      {"Left just beyond a Long",
       Place(Variant(2147483904.0), Variant(0.0f), Variant(10.0f), Variant(10.0f)), std::nullopt},
      {"a text", Place(Variant("wide"), Variant(0.0f), Variant(10.0f), Variant(10.0f)),
       std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadViewPlace(c.bag), c.expected) << c.what;
}

TEST(ViewPlaceTest, PlacesAreWrittenAsSinglesAndReadBack) {
  PropertyBag bag;
  WriteViewPlace(bag, {-75, 1200, 10875, 2550});
  for (const char* key : {"Left", "Top", "Width", "Height"}) {
    // The place goes in as whole numbers but must be stored as 4-byte floats.
    EXPECT_EQ(bag.ReadProperty(key).vt(), VT_R4) << key;
  }
  // Whole numbers of this size fit a float exactly, so nothing is lost on the way.
  EXPECT_EQ(ReadViewPlace(bag), (StoredViewPlace{-75, 1200, 10875, 2550}));
}

}  // namespace
}  // namespace mv
