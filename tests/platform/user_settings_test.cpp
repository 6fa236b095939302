/*
 * Saves, lists and deletes per-user settings addressed by application, section and key, and checks
 * them against the registry layer beneath. Each test works in its own temporary home, so nothing
 * carries over from one to the next.
 */
#include "platform/user_settings.h"

#include <gtest/gtest.h>

#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

class UserSettingsTest : public ::testing::Test {
 protected:
  // Must stay ahead of `settings_`, which is built from its path; members are created in this
  // order and destroyed in reverse.
  ScopedTempDir home_;
  UserSettings settings_{home_.path()};
};

TEST_F(UserSettingsTest, SaveGetAndListLiveInTheUserHive) {
  EXPECT_EQ(settings_.GetSetting("Tessavo 7400", "Hintreels", "Startup", "Y"), "Y");
  ASSERT_TRUE(settings_.SaveSetting("Tessavo 7400", "Hintreels", "Startup", "N"));
  ASSERT_TRUE(settings_.SaveSetting("Tessavo 7400", "Hintreels", "Current", "3"));
  // Names match without regard to case, so this overwrites the first entry. The list below still
  // shows it in its first place and spelling, "Startup".
  ASSERT_TRUE(settings_.SaveSetting("Tessavo 7400", "hintreels", "startup", "Y"));
  EXPECT_EQ(settings_.GetSetting("tessavo 7400", "HINTREELS", "Startup"), "Y");
  EXPECT_EQ(settings_.GetAllSettings("Tessavo 7400", "Hintreels"),
            (Pairs{{"Startup", "Y"}, {"Current", "3"}}));
  EXPECT_TRUE(settings_.GetAllSettings("Tessavo 7400", "MRUList").empty());
  // The registry layer sees the same strings where VB programs keep them.
  EXPECT_EQ(Registry(home_.path())
                .GetString(Hive::kCurrentUser,
                           "Software\\VB and VBA Program Settings\\Tessavo 7400\\Hintreels",
                           "Current"),
            "3");
}

TEST_F(UserSettingsTest, DeleteSettingRemovesKeySectionOrApplication) {
  ASSERT_TRUE(settings_.SaveSetting("App", "S1", "a", "1"));
  ASSERT_TRUE(settings_.SaveSetting("App", "S1", "b", "2"));
  ASSERT_TRUE(settings_.SaveSetting("App", "S2", "c", "3"));
  ASSERT_TRUE(settings_.SaveSetting("Other", "S1", "a", "x"));

  // The fewer names are given, the more is deleted: three remove a key, two a section, one the
  // application. Deleting something already gone returns false.
  EXPECT_TRUE(settings_.DeleteSetting("App", "S1", "a"));
  EXPECT_EQ(settings_.GetAllSettings("App", "S1"), (Pairs{{"b", "2"}}));
  EXPECT_FALSE(settings_.DeleteSetting("App", "S1", "a"));
  EXPECT_TRUE(settings_.DeleteSetting("App", "S1"));
  EXPECT_EQ(settings_.GetSetting("App", "S1", "b", "gone"), "gone");
  EXPECT_EQ(settings_.GetSetting("App", "S2", "c"), "3");
  EXPECT_TRUE(settings_.DeleteSetting("App"));
  EXPECT_EQ(settings_.GetSetting("App", "S2", "c", "gone"), "gone");
  EXPECT_EQ(settings_.GetSetting("Other", "S1", "a"), "x");
}

TEST_F(UserSettingsTest, InvalidNamesTouchNothing) {
  ASSERT_TRUE(settings_.SaveSetting("App", "S", "k", "v"));
  // A "\" would address another application's key.
  EXPECT_FALSE(settings_.SaveSetting("App\\S", "..", "k", "w"));
  EXPECT_FALSE(settings_.SaveSetting("App", "S\\T", "k", "w"));
  EXPECT_FALSE(settings_.SaveSetting("", "S", "k", "w"));
  EXPECT_FALSE(settings_.SaveSetting("App", "", "k", "w"));
  EXPECT_FALSE(settings_.SaveSetting("App", "S", "", "w"));
  // Taken as a path, this name would reach section S of App and delete the value saved above.
  EXPECT_FALSE(settings_.DeleteSetting("App\\S"));
  // An empty section is refused and not treated as left out, which would widen the deletion to the
  // whole application.
  EXPECT_FALSE(settings_.DeleteSetting("App", "", "k"));
  EXPECT_EQ(settings_.GetSetting("App\\S", "x", "k", "d"), "d");
  EXPECT_EQ(settings_.GetAllSettings("App", "S"), (Pairs{{"k", "v"}}));
  // The subkey list shows that the refused saves left no empty keys behind either.
  EXPECT_EQ(Registry(home_.path())
                .ListSubkeys(Hive::kCurrentUser, "Software\\VB and VBA Program Settings\\App"),
            (std::vector<std::string>{"S"}));
}

}  // namespace
}  // namespace mv
