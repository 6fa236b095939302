/*
 * Checks the dialog that asks for a log's name and start time. Load fills in the current time, a
 * caller may then set msec_min_time as a lower bound, and Ok or CheckTime compares the typed time
 * with it. A time that is too early is replaced by one second after the bound and the dialog stays
 * open, so a second Ok can pass.
 */
#include "app/shell/log_start_time.h"

#include <gtest/gtest.h>

#include "common/filetime.h"
#include "common/time_format.h"
#include "tests/app/shell/shell_fakes.h"

namespace mv {
namespace {

class LogStartTimeTest : public ::testing::Test {
 protected:
  // The clock stands 123 ms past a whole second, so a test can see that the milliseconds are
  // dropped. The dialog keeps pointers to the fakes, which are declared before it and so outlive
  // it.
  LogStartTimeTest()
      : clock_(kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond + 123 * kTicksPerMillisecond),
        dialog_(LogStartTime::Services{&locale_, &clock_, &prompter_, false, "Tessavo 7400",
                                       nullptr}) {
    dialog_.Load();
  }

  int64_t Now() const { return static_cast<int64_t>(clock_.Now()); }

  LocaleInfo locale_;
  ManualClock clock_;
  ScriptedPrompter prompter_;
  LogStartTime dialog_;
};

TEST_F(LogStartTimeTest, LoadShowsNowInWholeSeconds) {
  EXPECT_FALSE(dialog_.valid);
  // Guards the next line, where size() - 3 would wrap around for a shorter text.
  ASSERT_GE(dialog_.date_time_text.size(), 3u);
  EXPECT_EQ("000", dialog_.date_time_text.substr(dialog_.date_time_text.size() - 3));
  EXPECT_EQ(Now() - 123 * static_cast<int64_t>(kTicksPerMillisecond),
            static_cast<int64_t>(TextToFileTime(dialog_.date_time_text, locale_, clock_)));
}

// Without a lower bound (the caller hid the date box) the current time
// passes and the name is taken.
TEST_F(LogStartTimeTest, TimeLaterThanTheArchivePasses) {
  EXPECT_TRUE(dialog_.Ok("Bridge test"));
  EXPECT_TRUE(dialog_.valid);
  EXPECT_EQ("Bridge test", dialog_.log_name);
  EXPECT_TRUE(prompter_.asked.empty());
}

TEST_F(LogStartTimeTest, TooEarlyTimesAreAdaptedOnceThenAccepted) {
  struct Row {
    const char* what;
    const char* text;       // typed over the shown time, or null
    int64_t bound_offset;   // the archive's newest time after the shown one
  };
  // A time equal to the bound already counts as too early. The unreadable text gets a bound of
  // 5,000,000 ticks, half a second after the shown time.
  const Row rows[] = {{"equal to the bound", nullptr, 0},
                      {"unreadable", "not a date", 5'000'000}};
  for (const Row& row : rows) {
    dialog_.Load();
    const int64_t shown =
        static_cast<int64_t>(TextToFileTime(dialog_.date_time_text, locale_, clock_));
    dialog_.msec_min_time = shown + row.bound_offset;
    if (row.text != nullptr) dialog_.date_time_text = row.text;
    const int64_t bound = dialog_.msec_min_time;
    prompter_.answers = {Answer::kOk};
    EXPECT_FALSE(dialog_.Ok("n")) << row.what;
    // In the second row this is the shown time plus 1.5 s. Cut to whole seconds it is plus 1 s,
    // still later than the bound at plus 0.5 s.
    EXPECT_EQ(bound + static_cast<int64_t>(kTicksPerSecond), dialog_.msec_time) << row.what;
    ASSERT_EQ(1u, prompter_.asked.size()) << row.what;
    EXPECT_NE(std::string::npos, prompter_.asked[0].text.find("newer than the time"));
    prompter_.asked.clear();
    // The adapted text, cut to whole seconds, is still later: OK now closes.
    EXPECT_TRUE(dialog_.Ok("n")) << row.what << " " << dialog_.date_time_text;
    EXPECT_TRUE(prompter_.asked.empty());
  }
}

TEST(LogStartTimeAutomationTest, AdaptsWithoutAMessage) {
  LocaleInfo locale;
  ManualClock clock;
  ScriptedPrompter prompter;
  LogStartTime dialog(LogStartTime::Services{&locale, &clock, &prompter, true, "T", nullptr});
  dialog.Load();
  // The bound lies a minute ahead of the clock, so the time filled in by Load must be adapted.
  dialog.msec_min_time = static_cast<int64_t>(clock.Now()) + 60 * kTicksPerSecond;
  dialog.CheckTime();
  EXPECT_FALSE(dialog.valid);
  EXPECT_EQ(dialog.msec_min_time + static_cast<int64_t>(kTicksPerSecond), dialog.msec_time);
  // With the automation flag set the time is corrected just the same, but nobody is asked.
  EXPECT_TRUE(prompter.asked.empty());
}

}  // namespace
}  // namespace mv
