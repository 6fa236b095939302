/*
 * Builds a TipsSession from arguments, saved settings and a language, then saves a model's state
 * back and checks which settings were written. The application name decides where settings are
 * read and saved; without one nothing is stored. Each test has a fresh settings folder, so it
 * starts with nothing saved.
 */
#include "tip_viewer/tips_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/language.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

class TipsSessionTest : public ::testing::Test {
 protected:
  ScopedTempDir home_dir_{"tips"};
  // Must stay below home_dir_: members are initialised in the order of declaration, and this one
  // copies the path of the folder made there.
  const std::string home_ = home_dir_.path();
};

TEST_F(TipsSessionTest, WithoutApplicationNameUsesLocalFileAndSavesNothing) {
  UserSettings settings(home_);
  const TipsSession session = ReadTipsSession({}, settings, kLanguageEnglish);
  EXPECT_EQ(session.startup, "N");
  EXPECT_EQ(session.current, "1");
  EXPECT_EQ(session.tips_file, "tips.txt");
  TipsModel model("N");
  EXPECT_TRUE(SaveTipsSession(session, model, settings));
  EXPECT_TRUE(settings.GetAllSettings("", kTipsSection).empty());
}

TEST_F(TipsSessionTest, ReadsAndSavesPerApplicationName) {
  UserSettings settings(home_);
  ASSERT_TRUE(settings.SaveSetting("Tessavo 7400", kTipsSection, "Filename", "/opt/Tips_DEU.txt"));
  // The blanks around the name are trimmed before the lookup, otherwise the Filename saved above
  // would not be found. Startup was never saved, so "Y" is the default for a named application,
  // against "N" without a name.
  const TipsSession session = ReadTipsSession({"  Tessavo 7400 ", "ignored"}, settings, kLanguageGerman);
  EXPECT_EQ(session.app_name, "Tessavo 7400");
  EXPECT_EQ(session.startup, "Y");
  EXPECT_EQ(session.current, "1");
  EXPECT_EQ(session.tips_file, "/opt/Tips_DEU.txt");
  EXPECT_EQ(session.lang_offset, 2000);

  TipsModel model(session.startup);
  model.SetShowAtStart(false);
  model.ShowTip();  // no tips loaded: the next start shows tip 2
  ASSERT_TRUE(SaveTipsSession(session, model, settings));
  EXPECT_EQ(settings.GetSetting("Tessavo 7400", kTipsSection, "Startup"), "N");
  EXPECT_EQ(settings.GetSetting("Tessavo 7400", kTipsSection, "Current"), "2");
  // The fallback comes back, so the save did not reach another application's settings.
  EXPECT_EQ(settings.GetSetting("Other", kTipsSection, "Startup", "none"), "none");
}

TEST_F(TipsSessionTest, LanguageOffsets) {
  UserSettings settings(home_);
  EXPECT_EQ(ReadTipsSession({"a"}, settings, kLanguageDutch).lang_offset, 4000);
  // French has no offset of its own here and gets the same 0 as English.
  EXPECT_EQ(ReadTipsSession({"a"}, settings, kLanguageFrench).lang_offset, 0);
  EXPECT_EQ(ReadTipsSession({"a"}, settings, kLanguageEnglish).lang_offset, 0);
}

}  // namespace
}  // namespace mv
