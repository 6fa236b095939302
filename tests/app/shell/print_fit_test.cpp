/*
 * Checks which way a page is turned for a picture and where the picture lands on it. FitToPage
 * scales by the smaller of the two page-to-picture ratios and centres the rest, so one side fills
 * the page and the shape is kept.
 */
#include "app/shell/print_fit.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

TEST(PrintFitTest, PicturesFillThePageCentredKeepingTheirShape) {
  struct Row {
    const char* what;
    double picture_w, picture_h, page_w, page_h;
    PageOrientation orientation;
    PrintPlacement expected;
  };
  // For 800 by 400 on 27700 by 19000 the ratios are 34.625 and 47.5; the smaller gives 27700 by
  // 13850, and half of the remaining 5150 is the top of 2575.
  const Row rows[] = {
      // A4 landscape printable area in HIMETRIC: 27700 x 19000.
      {"wide view fills the width, centred vertically", 800, 400, 27700, 19000,
       PageOrientation::kLandscape, {0, 2575, 27700, 13850}},
      {"tall view fills the height, centred horizontally", 300, 600, 19000, 27700,
       PageOrientation::kPortrait, {2575, 0, 13850, 27700}},
      {"square view prints portrait", 500, 500, 19000, 27700, PageOrientation::kPortrait,
       {0, 4350, 19000, 19000}},
      {"same ratio as the page fills it", 190, 277, 19000, 27700, PageOrientation::kPortrait,
       {0, 0, 19000, 27700}},
      {"slightly wider than tall (whole numbers decide)", 640.9, 640.2, 100, 100,
       PageOrientation::kPortrait, {0, 0.0546, 100, 99.8908}},
      {"tiny picture grows to the page", 2, 1, 1000, 1000, PageOrientation::kLandscape,
       {0, 250, 1000, 500}},
  };
  for (const Row& row : rows) {
    // Orientation compares cut-off whole numbers, 640 and 640 for the near-square row, while the
    // placement below uses the fractions.
    EXPECT_EQ(row.orientation, OrientationFor(row.picture_w, row.picture_h)) << row.what;
    const PrintPlacement got = FitToPage(row.picture_w, row.picture_h, row.page_w, row.page_h);
    EXPECT_NEAR(row.expected.left, got.left, 0.01) << row.what;
    EXPECT_NEAR(row.expected.top, got.top, 0.01) << row.what;
    EXPECT_NEAR(row.expected.width, got.width, 0.01) << row.what;
    EXPECT_NEAR(row.expected.height, got.height, 0.01) << row.what;
  }
}

TEST(PrintFitTest, NothingToPlaceGivesAnEmptyPlacement) {
  // One side of zero or less is enough for an empty result.
  const double sizes[][4] = {{0, 100, 10, 10}, {100, 0, 10, 10}, {10, 10, 0, 10}, {10, 10, 10, -1}};
  for (const auto& s : sizes) {
    const PrintPlacement got = FitToPage(s[0], s[1], s[2], s[3]);
    EXPECT_EQ(0, got.width);
    EXPECT_EQ(0, got.height);
  }
}

}  // namespace
}  // namespace mv
