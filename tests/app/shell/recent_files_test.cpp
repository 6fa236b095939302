/*
 * Exercises two things kept in the user's settings: the list of recently opened files and the
 * place of the main window. Both tests run on a fixture whose settings live in a fresh temporary
 * home, so a run starts with nothing stored. The list is written through one object and checked by
 * reading the raw settings, then by a second object that loads them as the next run would. The
 * placement goes the other way, from raw stored text to the parsed result, and ends with a save
 * and read back.
 */
#include "app/shell/recent_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/window_placement.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

constexpr char kApp[] = "Tessavo 7400";

class StoredSettings : public ::testing::Test {
 protected:
  StoredSettings() : settings_(home_) {}
  // Reads the slots RecentFile1 up to kMruEntries straight from the settings, newest first, so a
  // test sees what was really stored and not what RecentFiles holds in memory.
  std::vector<std::string> Stored() const {
    std::vector<std::string> values;
    for (int i = 1; i <= kMruEntries; ++i) {
      values.push_back(settings_.GetSetting(kApp, kMruSection, "RecentFile" + std::to_string(i)));
    }
    return values;
  }

  // The order of these three members matters: home_ takes its path from home_dir_, and the
  // constructor builds settings_ from home_.
  ScopedTempDir home_dir_{"rf"};
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
};

TEST_F(StoredSettings, RecentFilesKeepTheirOrderAndTheFifthPushesTheOldestOut) {
  RecentFiles files(&settings_, kApp);
  files.Load();
  EXPECT_FALSE(files.separator_visible());
  for (const char* path : {"/a.tvs", "/b.tvs", "/c.tvs", "/d.tvs"}) files.Update(path);
  EXPECT_EQ((std::vector<std::string>{"/d.tvs", "/c.tvs", "/b.tvs", "/a.tvs"}), Stored());

  // A listed file keeps its place.
  files.Update("/b.tvs");
  EXPECT_EQ((std::vector<std::string>{"/d.tvs", "/c.tvs", "/b.tvs", "/a.tvs"}), Stored());

  // The new path takes slot 1, the others move down one, and /a.tvs drops out of slot 4. Entry
  // counts from 1, so Entry(4) is then /b.tvs.
  files.Update("/e.tvs");
  EXPECT_EQ((std::vector<std::string>{"/e.tvs", "/d.tvs", "/c.tvs", "/b.tvs"}), Stored());
  EXPECT_EQ("/b.tvs", files.Entry(4));

  // Another spelling of a path is another entry; the next run reads the list.
  files.Update("/E.tvs");
  RecentFiles next_run(&settings_, kApp);
  next_run.Load();
  EXPECT_TRUE(next_run.separator_visible());
  EXPECT_EQ("/E.tvs", next_run.Entry(1));
  EXPECT_EQ("/e.tvs", next_run.Entry(2));
}

TEST_F(StoredSettings, PlacementFollowsTheStoredState) {
  struct Case {
    std::vector<std::pair<const char*, const char*>> stored;
    WindowPlacement expected;
  };
  const Case cases[] = {
      {{}, {kWindowNormal, 500, 500, 9200, 6500}},
      {{{"MainWindowState", "0"}, {"MainLeft", "1200"}, {"MainTop", "900"},
        {"MainWidth", "12000"}, {"MainHeight", "8000"}},
       {kWindowNormal, 1200, 900, 12000, 8000}},
      // Closed minimised: the defaults, not the stored place.
      {{{"MainWindowState", "1"}, {"MainLeft", "1200"}}, {kWindowNormal, 500, 500, 9200, 6500}},
      {{{"MainWindowState", "2"}, {"MainLeft", "1200"}}, {kWindowMaximized, 500, 500, 9200, 6500}},
      {{{"MainWindowState", "0"}, {"MainLeft", "12x"}}, {kWindowNormal, 500, 500, 9200, 6500}},
  };
  // The settings are wiped before each case, or a MainLeft left by the case before would change
  // the result.
  for (const Case& c : cases) {
    (void)settings_.DeleteSetting(kApp);
    for (const auto& [key, value] : c.stored) {
      ASSERT_TRUE(settings_.SaveSetting(kApp, kPlacementSection, key, value));
    }
    EXPECT_EQ(c.expected, ReadWindowPlacement(settings_, kApp))
        << (c.stored.empty() ? "none" : c.stored.back().first);
  }

  // The save lands on top of the last case's unreadable "12x", so reading 15 back also shows that
  // the old value was replaced.
  ASSERT_TRUE(SaveWindowPlacement(settings_, kApp, {kWindowNormal, 15, 30, 4500, 3000}));
  EXPECT_EQ((WindowPlacement{kWindowNormal, 15, 30, 4500, 3000}),
            ReadWindowPlacement(settings_, kApp));
}

}  // namespace
}  // namespace mv
