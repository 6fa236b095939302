/*
 * Checks how a command line becomes a program and an argument list, and how that list is started.
 * The two splitting steps are tested on text alone: one cuts off the program, the other breaks up
 * the parameters. The launch test starts a real process and looks for the file it creates.
 */
#include "trips_control/external_app.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "tests/testing/temp_dir.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// After a quoted program the blank stays with the parameters, as in " /x"; after an unquoted one
// it is dropped. Without a closing quote the whole line is the program, opening quote included.
TEST(SplitExternalCommandTest, QuotedProgramOrFirstBlank) {
  struct Case {
    const char* line;
    const char* program;
    const char* parameters;
  } cases[] = {
      {"\"/opt/my tools/alarm\" /x", "/opt/my tools/alarm", " /x"},
      {"\"/opt/unclosed /x", "\"/opt/unclosed /x", ""},
      {"notepad", "notepad", ""},
      {"notepad report.txt", "notepad", "report.txt"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const CommandLineParts parts = SplitExternalCommand(c.line);
    EXPECT_EQ(c.program, parts.program) << c.line;
    EXPECT_EQ(c.parameters, parts.parameters) << c.line;
  }
}

TEST(SplitParameters, QuoteAwareWithoutExpansion) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(Args{}, SplitParameters("  "));
  EXPECT_EQ((Args{"/x"}), SplitParameters(" /x"));
  EXPECT_EQ((Args{"a b", "c"}), SplitParameters("\"a b\"  c"));
  // Inside quotes a doubled quote stands for one quote, and a lone pair of quotes is an empty
  // argument that must not vanish.
  EXPECT_EQ((Args{"say \"hi\"", ""}), SplitParameters("\"say \"\"hi\"\"\" \"\""));
  EXPECT_EQ((Args{"$HOME", "*.txt", ";", "rm", "-rf", "x", "|", "y"}),
            SplitParameters("$HOME *.txt ; rm -rf x | y"));
  // A backslash before a quote makes it an ordinary character.
  EXPECT_EQ((Args{"a\"b"}), SplitParameters("a\\\"b"));
}

// Polls because another process makes the file and may still be starting when Launch returns.
bool WaitForFile(const std::string& path) {
  return WaitUntil([&] { return std::filesystem::exists(path); }, std::chrono::seconds(20));
}

TEST(SpawnLauncher, StartsProgramWithArgumentsAndNoShell) {
  const ScopedTempDir temp("sp");
  const std::string dir = temp.path();
  // A file name a shell would expand or split: it must arrive as it stands.
  const std::string target = dir + "/a b;$x";
  std::string error;
  ASSERT_TRUE(SpawnLauncher::Instance().Launch("touch", {target}, &error)) << error;
  EXPECT_TRUE(WaitForFile(target));

  // A program that cannot be started must be reported by Launch itself, with its path in the
  // error.
  EXPECT_FALSE(SpawnLauncher::Instance().Launch(dir + "/no-such-program", {}, &error));
  EXPECT_NE(std::string::npos, error.find("no-such-program")) << error;
}

}  // namespace
}  // namespace mv
