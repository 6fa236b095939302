/*
 * Checks which help page is chosen for a host language, with a fake file check that accepts just
 * the German page.
 */
#include "trips_control/help_file.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace mv {
namespace {

TEST(ChooseHelpFile, LanguagePageWhenReadableElseEnglish) {
  auto only_german = [](const std::string& path) { return path == "/d/trips_control_DEU.md"; };
  EXPECT_EQ("/d/trips_control_DEU.md", ChooseHelpFile("/d", 7, only_german));
  EXPECT_EQ("/d/trips_control.md", ChooseHelpFile("/d", 12, only_german));
  // The check rejects the English page as well, yet its path is returned: the last choice does not
  // depend on being readable.
  EXPECT_EQ("/d/trips_control.md", ChooseHelpFile("/d", 9, only_german));
  EXPECT_TRUE(std::filesystem::exists(ChooseHelpFile(SuiteDocDir(), 9, only_german)))
      << "the English page ships with the suite";
}

}  // namespace
}  // namespace mv
