// The logic of the log name dialog and the about window.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/shell/about_text.h"
#include "app/shell/experiment_name.h"
#include "app/shell/sys_info.h"
#include "platform/file_util.h"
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
  // An accepted entry takes over the name, and has_name becomes true only when that name differs
  // from the old one. Cancel still takes both options from the entry but leaves "Run 1" in place.
  const Row rows[] = {
      {"OK with a new name", {"Run 2", false, true}, true, {"Run 2", false, true, true}},
      {"OK with the name unchanged", {"Run 1", true, true}, true, {"Run 1", true, true, false}},
      {"Cancel after changes", {"Run 9", false, true}, false, {"Run 1", false, true, false}},
  };
  for (const Row& row : rows) {
    // The call changes the naming in place, so each row needs its own copy of the starting state.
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
  // With no build number stored, the title ends after the version and has no empty brackets.
  EXPECT_EQ("Tessavo 7400 Version 2.2.30", AboutTitle("Tessavo 7400", registry));
  ASSERT_TRUE(registry.SetDword(Hive::kLocalMachine, key, "BuildNumber", 261));
  EXPECT_EQ("Tessavo 7400 Version 2.2.30 (build 261)", AboutTitle("Tessavo 7400", registry));
  // The explicit length of 6 keeps the zero byte and the x behind it in the stored string. The
  // title must stop at the zero byte and show 262b.
  ASSERT_TRUE(registry.SetString(Hive::kLocalMachine, key, "BuildNumber", std::string("262b\0x", 6)));
  EXPECT_EQ("QLM-DAQ Version 2.2.30 (build 262b)", AboutTitle("QLM-DAQ", registry));
  // A binary value is neither a number nor a text, so the title is the same as with no value at
  // all.
  ASSERT_TRUE(registry.SetValue(Hive::kLocalMachine, key, "BuildNumber", RegistryBinary{1, 2}));
  EXPECT_EQ("QLM-DAQ Version 2.2.30", AboutTitle("QLM-DAQ", registry));
}

TEST(AboutTextTest, EditionDisclaimerTakesItsOwnAddress) {
  // Only the address between the angle brackets is exchanged; a text without one comes back as it
  // was.
  EXPECT_EQ("Questions: <qlm@example.org>",
            EditionDisclaimer("Questions: <info@example.com>", "qlm@example.org"));
  EXPECT_EQ("no address", EditionDisclaimer("no address", "qlm@example.org"));
}

// The registry's two places of the system-information program, each taken
// only when it names an executable file.
TEST(SysInfoTest, ProgramIsTheFirstRegisteredExecutableFile) {
  const ScopedTempDir temp("si");
  const std::string home = temp.path();
  // The mode is set after writing because a newly created file gets its permissions from the
  // process defaults, while the rows depend on exactly who may execute what.
  const auto make_file = [](const std::string& path, mode_t mode) {
    std::ofstream(path) << "#!/bin/sh\n";
    ASSERT_EQ(0, ::chmod(path.c_str(), mode)) << path;
  };
  // Of these entries, msinfo and the file in tools are executable files. The file plain lacks the
  // execute permission, and the folder empty lacks the program.
  make_file(home + "/msinfo", 0700);
  make_file(home + "/plain", 0600);
  ASSERT_TRUE(std::filesystem::create_directory(home + "/tools"));
  make_file(home + "/tools/" + kSysInfoFile, 0700);
  ASSERT_TRUE(std::filesystem::create_directory(home + "/empty"));
  struct Row {
    const char* what;
    std::optional<std::string> path;    // the PATH value
    std::optional<std::string> folder;  // the MSINFO value
    std::optional<std::string> expected;
  };
  // The stored path is tried first and the folder second, so a row with both valid expects the
  // path. A bad path does not end the search: with /gone stored, the program in tools is found. A
  // closing slash on the folder must not be doubled in the result.
  const Row rows[] = {
      {"nothing registered", {}, {}, {}},
      {"the stored path", home + "/msinfo", home + "/tools", home + "/msinfo"},
      {"a path to a plain file", home + "/plain", {}, {}},
      {"a path to a folder", home + "/tools", {}, {}},
      {"a missing path, then the folder's file", home + "/gone", home + "/tools",
       home + "/tools/" + kSysInfoFile},
      {"the folder with a closing slash", {}, home + "/tools/", home + "/tools/" + kSysInfoFile},
      {"a folder without the file", {}, home + "/empty", {}},
      {"an empty folder value", {}, "", {}},
  };
  Registry registry(home);
  // Both values are removed before each row, or one stored earlier would answer for a row that
  // registers nothing. The results are ignored because there may be nothing to remove.
  for (const Row& row : rows) {
    (void)registry.DeleteValue(Hive::kLocalMachine, kSysInfoPathKey, kSysInfoPathValue);
    (void)registry.DeleteValue(Hive::kLocalMachine, kSysInfoFolderKey, kSysInfoFolderValue);
    // An unset optional leaves the value out of the registry, which is a different case from the
    // last row, where the folder value exists but is empty.
    if (row.path) {
      ASSERT_TRUE(registry.SetString(Hive::kLocalMachine, kSysInfoPathKey, kSysInfoPathValue,
                                     *row.path));
    }
    if (row.folder) {
      ASSERT_TRUE(registry.SetString(Hive::kLocalMachine, kSysInfoFolderKey,
                                     kSysInfoFolderValue, *row.folder));
    }
    EXPECT_EQ(row.expected, FindSysInfoProgram(registry, IsExecutableFile)) << row.what;
    // The starter only records what it is given, so no program runs. It must be called once with
    // the program just found and no arguments, or not at all when none was found.
    std::vector<std::string> started;
    const bool ok = StartSysInfo(registry, IsExecutableFile,
                                 [&](const std::string& program, const std::vector<std::string>& args) {
                                   started.push_back(program);
                                   EXPECT_TRUE(args.empty());
                                   return true;
                                 });
    EXPECT_EQ(row.expected.has_value(), ok) << row.what;
    EXPECT_EQ(row.expected ? std::vector<std::string>{*row.expected} : std::vector<std::string>{},
              started)
        << row.what;
  }
}

// A program that is found but does not start counts as none.
TEST(SysInfoTest, AProgramThatDoesNotStartIsReported) {
  const ScopedTempDir temp("sj");
  Registry registry(temp.path());
  // The lookup has to succeed here, so that the false from the starter is the only reason for the
  // result.
  ASSERT_TRUE(registry.SetString(Hive::kLocalMachine, kSysInfoPathKey, kSysInfoPathValue,
                                 "/bin/true"));
  EXPECT_FALSE(StartSysInfo(registry, IsExecutableFile,
                            [](const std::string&, const std::vector<std::string>&) { return false; }));
}

}  // namespace
}  // namespace mv
