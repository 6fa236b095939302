#include "common/combine_quality.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

struct CombineRow {
  Quality a;
  Quality b;
  Quality expected;
};

// Both orders are listed where the rule is not symmetric.
TEST(CombineQualityTest, TableOfPairs) {
  const CombineRow rows[] = {
      {0xC0, 0xC0, 0xC0},
      {0xC0, 0xE0, 0xC0},  // the not-archived bit is ignored
      {0xE0, 0xE0, 0xC0},  // ... and never survives
      {0xC1, 0xC2, 0xC0},  // second chosen, limit bits and-ed
      {0xC3, 0xC3, 0xC3},
      {0xC3, 0xC1, 0xC1},
      {0x1C, 0xC3, 0x1C},
      {0xC3, 0x1C, 0x1C},
      {0x1D, 0xC1, 0x1D},  // bad with substatus wins, keeping the shared limit bit
      {0x40, 0xC0, 0xC0},  // plain uncertain first: the second is chosen
      {0xC0, 0x40, 0x40},
      {0xC0, 0x56, 0x54},  // 1/0: limited high, and-ed with good's limits
      {0xC0, 0x55, 0x54},
      {0xC0, 0x00, 0x00},
      {0x00, 0xC0, 0xC0},  // plain bad first: the second is chosen
      {0x04, 0xC0, 0x04},  // bad with substatus stays
      {0xC0, 0x04, 0x04},
      {0x44, 0x00, 0x00},  // bad second wins over any uncertain
      {0x44, 0xC0, 0x44},  // uncertain with substatus first is kept
      {0x40, 0x00, 0x00},
      {0x80, 0xC0, 0x80},  // class 10 against good
      {0xC0, 0x80, 0x80},
      {0x80, 0x40, 0x40},
      {0xD8, 0xC0, 0xD8},  // good with substatus first is kept
      {0xC0, 0xD8, 0xD8},
      {0xDB, 0xC3, 0xDB},
  };
  for (const CombineRow& row : rows) {
    EXPECT_EQ(CombineQuality(row.a, row.b), row.expected)
        << std::hex << "a=0x" << int{row.a} << " b=0x" << int{row.b};
  }
}

TEST(CombineQualityTest, ResultNeverCarriesNotArchivedBit) {
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      const Quality q = CombineQuality(static_cast<Quality>(a), static_cast<Quality>(b));
      ASSERT_EQ(q & kQualityNotArchived, 0) << a << " " << b;
      // Limit bits set in the result must be set in both inputs.
      ASSERT_EQ(q & kQualityLimitMask & ~(a & b), 0) << a << " " << b;
    }
  }
}

}  // namespace
}  // namespace mv
