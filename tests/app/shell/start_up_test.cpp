/*
 * Covers what happens before the main window opens: working out the edition, start file, window
 * state and language, checking for a display, and launching the tip viewer and other programs.
 * Environment, file checks and program starts are mostly passed in as functions, so the tests
 * decide what the code sees without changing the process. Registry and settings write into a
 * temporary home. Only the last test starts a real process.
 */
#include "app/shell/start_up.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>

#include "common/reg_helpers.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

class StartUpTest : public ::testing::Test {
 protected:
  StartUpTest() : registry_(home_), settings_(home_) {}

  // Offers an environment with LANG alone and a file check that knows only the German tips file.
  // The lookup returns pointers into its map, so the lambda holds its own copy, which keeps them
  // valid for as long as the lambda lives.
  StartState Read(const std::string& exe, const std::vector<std::string>& args,
                    const char* lang = "en_US.UTF-8") {
    const std::map<std::string, std::string> environment{{"LANG", lang}};
    return ReadStartState(
        exe, "/opt/t", args, registry_,
        [environment](const char* name) -> const char* {
          const auto it = environment.find(name);
          return it != environment.end() ? it->second.c_str() : nullptr;
        },
        [](const std::string& path) { return path == "/opt/t/Tips_DEU.txt"; });
  }

  // home_ must come after home_dir_ and before the registry and settings, since each is
  // initialised from the one above.
  ScopedTempDir home_dir_{"su"};
  const std::string home_ = home_dir_.path();
  Registry registry_;
  UserSettings settings_;
};

TEST_F(StartUpTest, StateFromNameArgumentsAndLanguage) {
  const StartState plain = Read("/opt/t/tessavo", {});
  EXPECT_EQ(kMainEdition, plain.edition.app_type);
  EXPECT_TRUE(plain.start.start_file.empty());
  EXPECT_FALSE(plain.embedded());
  // The English tips name is given although the file check denies that the file exists.
  EXPECT_EQ("/opt/t/Tips_ENU.txt", plain.language.tips_file);

  // Arguments arrive split: a path with blanks is one token.
  const StartState german = Read("/opt/t/tessavo-qlm", {"/MAX", "/a b/c.qdp", "-Embedding"},
                                   "de_DE.UTF-8");
  // The edition follows from the program's file name. The path is taken as the start file although
  // it stands between two switches, so the order of the arguments does not matter.
  EXPECT_EQ(kQlmEdition, german.edition.app_type);
  EXPECT_EQ("/a b/c.qdp", german.start.start_file);
  EXPECT_TRUE(german.embedded());
  EXPECT_EQ(kStartWindowMaximized, german.start.window_state);
  EXPECT_EQ(2000, german.lang_offset());
  EXPECT_EQ("/opt/t/Tips_DEU.txt", german.language.tips_file);

  ASSERT_TRUE(WriteAppType(registry_, german));
  // The edition is stored as a number under the current user, 2 for this one.
  EXPECT_EQ(2u, registry_.GetDword(Hive::kCurrentUser, kCompanyKeyPath, "TessavoApptype"));
}

TEST_F(StartUpTest, WindowSystemNeedsADisplayOrAPlatform) {
  // A variable that is set but empty counts as missing, as the second case shows; one variable
  // with a value is enough.
  const std::pair<std::map<std::string, std::string>, bool> cases[] = {
      {{}, false},
      {{{"DISPLAY", ""}}, false},
      {{{"DISPLAY", ":0"}}, true},
      {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
      {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
  };
  for (const auto& [environment, expected] : cases) {
    EXPECT_EQ(expected, HasWindowSystem([&environment](const char* name) -> const char* {
                const auto it = environment.find(name);
                return it != environment.end() ? it->second.c_str() : nullptr;
              }));
  }
}

TEST_F(StartUpTest, TipViewerGetsTheApplicationNameAsOneArgument) {
  StartState state = Read("/opt/t/tessavo", {});
  std::vector<std::pair<std::string, std::vector<std::string>>> started;
  const ProgramStarter start = [&](const std::string& program,
                                   const std::vector<std::string>& args) {
    started.emplace_back(program, args);
    return true;
  };
  EXPECT_TRUE(StartTipViewer(state, "Tessavo 7400", settings_, start));
  // The viewer is looked for in the application folder and gets the name, blank included, as a
  // single argument. The tips file does not travel on the command line but through the settings.
  ASSERT_EQ(1u, started.size());
  EXPECT_EQ("/opt/t/hintdesk", started[0].first);
  EXPECT_EQ(std::vector<std::string>{"Tessavo 7400"}, started[0].second);
  EXPECT_EQ("/opt/t/Tips_ENU.txt", settings_.GetSetting("Tessavo 7400", "Hintreels", "Filename"));

  // A stored "N" switches the tips off, so the call returns false and the starter's record stays
  // at one entry.
  ASSERT_TRUE(settings_.SaveSetting("Tessavo 7400", "Hintreels", "Startup", "N"));
  EXPECT_FALSE(StartTipViewer(state, "Tessavo 7400", settings_, start));
  EXPECT_EQ(1u, started.size());
}

TEST_F(StartUpTest, SpawnRunsTheProgramFileWithoutAShell) {
  // An argument full of shell syntax reaches the program as it is.
  const std::string target = home_ + "/out; echo \"x\" 'y' $HOME *";
  ASSERT_TRUE(SpawnProgram("/bin/cp", {"/dev/null", target}));
  EXPECT_FALSE(SpawnProgram(home_ + "/no such program", {}));
  // A true result means the program was started, not that it has finished, so the test waits up to
  // ten seconds for the copy to appear.
  EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(target); }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace mv
