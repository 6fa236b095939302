// The logic of the log name dialog and the about window.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell/about_text.h"
#include "app/shell/experiment_name.h"
#include "platform/registry.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

TEST(ExperimentNameTest, CancelKeepsTheOptionsButNotTheName) {
  struct Row {
    const char* what;
    ExperimentNameEntry entry;
    bool accepted;
    ManualLogNaming expected;
  };
  const ManualLogNaming before{"Run 1", true, false, false};
  const Row rows[] = {
      {"OK with a new name", {"Run 2", false, true}, true, {"Run 2", false, true, true}},
      {"OK with the name unchanged", {"Run 1", true, true}, true, {"Run 1", true, true, false}},
      {"Cancel after changes", {"Run 9", false, true}, false, {"Run 1", false, true, false}},
  };
  for (const Row& row : rows) {
    ManualLogNaming naming = before;
    EXPECT_EQ(row.accepted, ApplyExperimentName(&naming, row.entry, row.accepted)) << row.what;
    EXPECT_EQ(row.expected.name, naming.name) << row.what;
    EXPECT_EQ(row.expected.ask_for_name, naming.ask_for_name) << row.what;
    EXPECT_EQ(row.expected.copy_to_graphics, naming.copy_to_graphics) << row.what;
    EXPECT_EQ(row.expected.has_name, naming.has_name) << row.what;
  }
}

TEST(AboutTextTest, TitleCarriesTheStoredBuildNumber) {
  const ScopedTempDir temp("ab");
  const std::string home = temp.path();
  Registry registry(home);
  const std::string key = "Software\\Marvelt Virerovaraz\\Tessavo7400";
  EXPECT_EQ("Tessavo 7400 Version 2.2.30", AboutTitle("Tessavo 7400", registry));
  ASSERT_TRUE(registry.SetDword(Hive::kLocalMachine, key, "BuildNumber", 261));
  EXPECT_EQ("Tessavo 7400 Version 2.2.30 (build 261)", AboutTitle("Tessavo 7400", registry));
  ASSERT_TRUE(registry.SetString(Hive::kLocalMachine, key, "BuildNumber", std::string("262b\0x", 6)));
  EXPECT_EQ("QLM-DAQ Version 2.2.30 (build 262b)", AboutTitle("QLM-DAQ", registry));
  ASSERT_TRUE(registry.SetValue(Hive::kLocalMachine, key, "BuildNumber", RegistryBinary{1, 2}));
  EXPECT_EQ("QLM-DAQ Version 2.2.30", AboutTitle("QLM-DAQ", registry));
}

TEST(AboutTextTest, EditionDisclaimerTakesItsOwnAddress) {
  EXPECT_EQ("Questions: <qlm@example.org>",
            EditionDisclaimer("Questions: <info@example.com>", "qlm@example.org"));
  EXPECT_EQ("no address", EditionDisclaimer("no address", "qlm@example.org"));
}

}  // namespace
}  // namespace mv
