/*
 * Checks the start-up path in the order the data flows: a raw line is split into tokens, the
 * tokens are classified into a file, an embedded flag and a window state, and the state to show is
 * derived from that result. Separately, a program path is turned into an edition, and the values
 * belonging to both editions are pinned. The tests share no state and the table rows are
 * independent, so a row can be added without touching the others.
 */
#include "common/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/edition.h"

namespace mv {
namespace {

using Tokens = std::vector<std::string>;

// An empty or blank line still yields one empty token, not an empty list. Each kind of quote is
// plain text inside the other kind, and a missing closing quote takes the rest of the line.
TEST(SplitCommandLineTest, QuotesAndBlanks) {
  struct Row {
    const char* line;
    Tokens expected;
  };
  const Row rows[] = {
      {"", {""}},
      {"   \t ", {""}},
      {"a b", {"a", "b"}},
      {"  a \t  b  ", {"a", "b"}},
      {"\"/home/me/My Files/x.tvs\" /MAX", {"/home/me/My Files/x.tvs", "/MAX"}},
      {"'single quoted' x", {"single quoted", "x"}},
      {"\"\"", {""}},
      {"a \"\"", {"a", ""}},
      {"\"a b\"c", {"a b", "c"}},           // the closing quote ends the token
      {"a\"b c", {"a\"b", "c"}},            // a quote inside a token is kept
      {"\"it's\" 'say \"hi\"'", {"it's", "say \"hi\""}},
      {"\"unclosed text", {"unclosed text"}},
  };
  // EXPECT lets the remaining rows run after a mismatch; the streamed line tells which row failed.
  for (const Row& row : rows) EXPECT_EQ(SplitCommandLine(row.line), row.expected) << row.line;
}

// Later tokens override earlier ones: "/MIN" then "/max" ends maximized, and of two files the last
// stays. Switches match in any case, an unknown "/" token is dropped, yet "-x" is taken as a file.
// A slash token with a further path in it, such as "/MINE/x.tvs", is a file and not a switch.
TEST(StartArgumentsTest, ClassifiesTokens) {
  struct Row {
    Tokens tokens;
    const char* file;
    bool embedded;
    int16_t state;
    // Differs from state in one case: minimized with neither a file nor embedding is shown normal,
    // so "/min" alone gives normal while "/MINIMIZED x.tvs" stays minimized.
    int16_t shown;
  };
  const Row rows[] = {
      {{""}, "", false, kStartWindowNormal, kStartWindowNormal},
      {{"/min"}, "", false, kStartWindowMinimized, kStartWindowNormal},
      {{"/MINIMIZED", "x.tvs"}, "x.tvs", false, kStartWindowMinimized, kStartWindowMinimized},
      {{"/MAX"}, "", false, kStartWindowMaximized, kStartWindowMaximized},
      {{"/MIN", "/max"}, "", false, kStartWindowMaximized, kStartWindowMaximized},
      {{"a.tvs", "b.tvs"}, "b.tvs", false, kStartWindowNormal, kStartWindowNormal},
      {{"-Embedding"}, "", true, kStartWindowNormal, kStartWindowNormal},
      {{"/Embedding", "/MIN"}, "", true, kStartWindowMinimized, kStartWindowMinimized},
      {{"xEMBEDDy.tvs"}, "", true, kStartWindowNormal, kStartWindowNormal},
      {{"/unknown", "-x"}, "-x", false, kStartWindowNormal, kStartWindowNormal},
      {{"/home/u/my file.tvs"}, "/home/u/my file.tvs", false, kStartWindowNormal,
       kStartWindowNormal},
      {{"/MINE/x.tvs"}, "/MINE/x.tvs", false, kStartWindowNormal, kStartWindowNormal},
      {{"/xembedd/a.tvs"}, "/xembedd/a.tvs", false, kStartWindowNormal, kStartWindowNormal},
  };
  for (const Row& row : rows) {
    const StartArguments arguments = ClassifyStartArguments(row.tokens);
    const std::string label = ::testing::PrintToString(row.tokens);
    EXPECT_EQ(arguments.start_file, row.file) << label;
    EXPECT_EQ(arguments.embedded, row.embedded) << label;
    EXPECT_EQ(arguments.window_state, row.state) << label;
    EXPECT_EQ(ShownWindowState(arguments), row.shown) << label;
  }
}

// The letters may sit anywhere in the base name, as in "myqlmtool". An empty path falls back to
// the main edition.
TEST(EditionTest, ChosenFromTheProgramName) {
  struct Row {
    const char* path;
    int32_t app_type;
  };
  const Row rows[] = {
      {"/opt/marvelt/bin/tessavo", kMainEdition},
      {"C:\\Program Files\\QLM-DAQ.exe", kQlmEdition},
      {"/usr/local/bin/myqlmtool", kQlmEdition},   // any case
      {"/opt/qlm/tessavo", kMainEdition},          // the folder does not count
      {"tessavo.qlm", kMainEdition},               // nor the extension
      {"", kMainEdition},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(EditionFromExecutable(row.path).app_type, row.app_type) << row.path;
  }
}

TEST(EditionTest, ValuesOfBothEditions) {
  const Edition main = EditionValues(kMainEdition);
  EXPECT_EQ(main.product_name_id, 1077);
  EXPECT_EQ(main.file_filter_id, 1104);
  EXPECT_EQ(main.controller_name_id, 1298);
  EXPECT_EQ(main.icon_name, "BBB");
  EXPECT_EQ(main.help_base_name, "Tessavo");
  EXPECT_EQ(main.ism_label, "ISM/e.bloxx");
  const Edition qlm = EditionValues(kQlmEdition);
  // The literal pins the number behind kQlmEdition, which a comparison with the constant would
  // not.
  EXPECT_EQ(qlm.app_type, 2);
  EXPECT_EQ(qlm.product_name_id, 1294);
  EXPECT_EQ(qlm.file_filter_id, 1295);
  EXPECT_EQ(qlm.controller_name_id, 1299);
  EXPECT_EQ(qlm.icon_name, "AAA");
  EXPECT_EQ(qlm.help_base_name, "QLM-DAQ");
  EXPECT_EQ(qlm.ism_label, "QLM");
}

}  // namespace
}  // namespace mv
