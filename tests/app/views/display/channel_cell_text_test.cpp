// The Interval column's texts, read in seconds or in hertz.

#include "app/views/display/channel_cell_text.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

TEST(IntervalTextTest, HertzRoundHalfWayUpToTheHundredth) {
  const LocaleInfo locale;
  struct Case {
    double interval_ms;
    const char* hz;
  };
  const Case cases[] = {
      {8000, "+0.13"},   // 0.125 Hz: half-way, up
      {7990, "+0.13"},   // just above
      {8010, "+0.13"},   // just below, still nearer 0.13 once lifted
      {8200, "+0.12"},   // 0.1220 Hz
      {40000, "+0.03"},  // 0.025 Hz: half-way, up
      {1000, "+1.00"},
      {80, "+12.50"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.hz, IntervalText(c.interval_ms, true, locale)) << c.interval_ms;
  }
  EXPECT_EQ("+8.0000", IntervalText(8000, false, locale));
}

}  // namespace
}  // namespace mv
