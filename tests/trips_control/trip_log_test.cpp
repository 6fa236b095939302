/*
 * Checks the text made from one trip event and the file such lines are appended to. The line tests
 * vary one fixed event on one fixed channel, so each difference in the text comes from the raise
 * flag, the type, the value or the channel record. The file tests work in a temporary folder.
 */
#include "trips_control/trip_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/time_format.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

constexpr int64_t kT = static_cast<int64_t>(kUnixEpochFileTime + 1'700'000'000ull * kTicksPerSecond);

// The exponent 3 makes 12500 N appear as +12.50 kN.
clsTrip Force() {
  clsTrip r;
  r.ChanID = 7;
  r.ChannelName = "Force 1";
  r.units = "N";
  r.PreferredExponent = 3;
  return r;
}

HistoryEntry Event(bool raise, int type, double value) {
  HistoryEntry e;
  e.channel = 7;
  e.value = value;
  e.level = 12000;
  e.name = "Overload";
  // Trip numbers are zero-based, so 1 is printed as #2.
  e.flags = HistoryFlags(1, type, raise);
  e.time = kT;
  return e;
}

TEST(MakeLogLine, RaiseCarriesOperatorAndLevelLowerDoesNot) {
  const clsTrip force = Force();
  // Formatted by the same helper as the expected prefix, so the test does not fix a date format.
  const std::string time = FileTimeToText(static_cast<FileTime>(kT), LocaleInfo{});
  EXPECT_EQ(time + ": Raise #2 'Overload' for 'Force 1'=+12.50 kN > +12.00 kN",
            MakeLogLine(Event(true, 1, 12500), &force, 4, LocaleInfo{}));
  EXPECT_EQ(time + ": Lower #2 'Overload' for 'Force 1'=+11.00 kN",
            MakeLogLine(Event(false, 1, 11000), &force, 4, LocaleInfo{}));
  EXPECT_EQ(time + ": Raise #2 'Overload' for 'Force 1'=+12.50 kN >R +12.00 kN",
            MakeLogLine(Event(true, 3, 12500), &force, 4, LocaleInfo{}));
  // Type 5 has no operator text, so the level follows the value directly.
  EXPECT_EQ(time + ": Raise #2 'Overload' for 'Force 1'=+12.50 kN+12.00 kN",
            MakeLogLine(Event(true, 5, 12500), &force, 4, LocaleInfo{}));
  // Without a channel record the line ends after the word.
  EXPECT_EQ(time + ": Raise ", MakeLogLine(Event(true, 1, 12500), nullptr, 4, LocaleInfo{}));
}

TEST(TripLogFile, AppendsOneCrLfLinePerCallWithLineBreaksBlanked) {
  const ScopedTempDir temp("tl");
  const std::string dir = temp.path();
  const std::string path = ResolveTripLogPath("TripLog.txt", dir);
  EXPECT_EQ(dir + "/TripLog.txt", path);
  std::string error;
  ASSERT_TRUE(AppendTripLogLine(path, "first", &error)) << error;
  // CR and LF each become one blank, hence the two blanks in the result. A name with a break thus
  // cannot split an event over two lines.
  ASSERT_TRUE(AppendTripLogLine(path, "name\r\nwith break", &error)) << error;
  // Binary mode keeps the CR LF pairs as they were written.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ("first\r\nname  with break\r\n", text.str());

  // A missing folder is not created: the call fails and the error names the path.
  EXPECT_FALSE(AppendTripLogLine(dir + "/missing/TripLog.txt", "x", &error));
  EXPECT_NE(std::string::npos, error.find("missing")) << error;
}

// Only a bare file name is placed in the given folder. A relative path with a folder in it stays
// relative.
TEST(TripLogFile, PathsWithAFolderAreKept) {
  EXPECT_EQ("/var/log/t.txt", ResolveTripLogPath("/var/log/t.txt", "/home/u"));
  EXPECT_EQ("logs/t.txt", ResolveTripLogPath("logs/t.txt", "/home/u"));
}

}  // namespace
}  // namespace mv
