/*
 * Opens ScopedSuiteHome objects in inner blocks and checks what their destructors leave behind:
 * the value of MARVELT_HOME, the folder and a running process. Paths and the process id are kept
 * in outer variables, because the home is already gone when they are checked.
 */
#include "tests/testing/suite_home.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "tests/testing/wait.h"

namespace mv {
namespace {

std::optional<std::string> Home() {
  const char* value = std::getenv("MARVELT_HOME");
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedSuiteHomeTest, NestedHomesPointMarveltHomeAtThemselvesAndPutItBack) {
  const ScopedEnv outside("MARVELT_HOME", "/nowhere");
  std::string first_path, second_path;
  {
    ScopedSuiteHome first("sh");
    ASSERT_TRUE(first.ok());
    first_path = first.path();
    EXPECT_EQ(first_path, Home());
    {
      ScopedSuiteHome second("sh");
      second_path = second.path();
      EXPECT_EQ(second_path, Home());
      // The inner home is still alive here; its destructor writes back the value it noted when it
      // was made, which is first_path as well.
      first.Enter();
      EXPECT_EQ(first_path, Home());
    }
    EXPECT_EQ(first_path, Home());
    EXPECT_FALSE(std::filesystem::exists(second_path));
  }
  EXPECT_EQ("/nowhere", Home());
  EXPECT_FALSE(std::filesystem::exists(first_path));
}

TEST(ScopedSuiteHomeTest, ProcessesOfARegisteredProgramInTheHomeAreKilledWithIt) {
  std::string path;
  pid_t sleeper = -1;
  {
    ScopedSuiteHome home("sh");
    ASSERT_TRUE(home.ok());
    path = home.path();
    // A program that knows no -RegServer: the registration fails, but the
    // program is still watched.
    EXPECT_FALSE(home.Register("/bin/sleep"));
    sleeper = StartProgram({"/bin/sleep", "600"});  // inherits MARVELT_HOME
    ASSERT_GT(sleeper, 0);
    // The destructor kills only what Processes() finds at that moment, so the sleeper must be
    // visible before the block ends.
    ASSERT_TRUE(WaitUntil([&] { return home.Processes("/bin/sleep").size() == 1; }, std::chrono::seconds(20)));
  }
  int status = 0;
  ASSERT_EQ(sleeper, ::waitpid(sleeper, &status, 0));
  // Tells the kill from a sleep that ended by itself.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(ScopedSuiteHomeTest, AKeptHomeStaysForALook) {
  std::string path;
  {
    ScopedSuiteHome home("sh");
    path = home.path();
    home.Keep();
  }
  EXPECT_TRUE(std::filesystem::is_directory(path));
  // Keep() made the home give up the object that removes the folder, so the test does it.
  std::filesystem::remove_all(path);
}

}  // namespace
}  // namespace mv
