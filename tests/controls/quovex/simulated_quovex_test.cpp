/*
 * Drives the automation object made by SimulatedQuovexFactory and checks it against the
 * SimulatedQuovexProgram that both hold. Settings files written to a temporary folder go in
 * through the interface, and the outcome is read back through it or straight from the program. One
 * test follows a session from loading to Quit, the other feeds it files that must be refused.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "controls/quovex/simulated_quovex.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

class SimulatedQuovexTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = dir.path() + "/" + name;
    // The unnamed stream is destroyed at the end of the statement, so the text is flushed and the
    // file closed before LoadSettings opens it.
    std::ofstream(path) << text;
    return path;
  }

  ScopedTempDir dir{"quovex"};
  std::shared_ptr<SimulatedQuovexProgram> program = std::make_shared<SimulatedQuovexProgram>();
  // Members are initialised in the order of declaration, so program must stand above app.
  std::shared_ptr<QuovexAutomation> app = SimulatedQuovexFactory(program)(nullptr);
};

TEST_F(SimulatedQuovexTest, ASettingsFileGivesTheGroupsWhichStartStopAndBalance) {
  // The comment and the blank line are skipped, and a name runs to the end of its line, spaces
  // included.
  ASSERT_EQ(app->LoadSettings(Write("rig.set", "# rig\nM 12 Bridge deck\n\nB 3 Piers\nM 4 Cables\n")),
            S_OK);
  std::vector<int32_t> numbers;
  std::vector<std::string> names;
  std::vector<bool> running;
  ASSERT_EQ(app->GetMeasurementGroups(&numbers, &names, &running), 2);
  EXPECT_EQ(numbers, (std::vector<int32_t>{12, 4}));
  EXPECT_EQ(names, (std::vector<std::string>{"Bridge deck", "Cables"}));
  ASSERT_EQ(app->StartGroup(12), S_OK);
  EXPECT_EQ(app->StartGroup(99), E_INVALIDARG);
  app->GetMeasurementGroups(&numbers, &names, &running);
  EXPECT_EQ(running, (std::vector<bool>{true, false}));
  ASSERT_EQ(app->GetBalanceGroups(&numbers, &names), 1);
  EXPECT_EQ(names[0], "Piers");
  ASSERT_EQ(app->BalanceGroup(3, 0), S_OK);
  EXPECT_EQ(app->BalanceGroup(3, 7), E_INVALIDARG);
  ASSERT_EQ(program->balances.size(), 1u);

  ASSERT_EQ(app->Quit(), S_OK);
  EXPECT_FALSE(program->running);
  // After Quit a query reports no groups, while a command fails with RPC_E_DISCONNECTED.
  EXPECT_EQ(app->GetMeasurementGroups(&numbers, &names, &running), 0);
  EXPECT_EQ(app->StartGroup(12), RPC_E_DISCONNECTED);
}

TEST_F(SimulatedQuovexTest, ABadFileIsRefusedAndKeepsTheGroups) {
  ASSERT_EQ(app->LoadSettings(Write("good.set", "M 1 One\n")), S_OK);
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"M 1 One\nX 2 Two\n", "line 2"},
      {"M 0 Zero\n", "line 1"},
      {"M 40000 Big\n", "line 1"},
      {"M 5\n", "line 1"},
      {"M 5x Name\n", "line 1"},
      {"B 2 \n", "line 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case overwrites bad.set, as opening the stream truncates the file.
    EXPECT_EQ(app->LoadSettings(Write("bad.set", c.text)), E_INVALIDARG);
    EXPECT_NE(app->LastError().find(c.error), std::string::npos) << app->LastError();
  }
  EXPECT_EQ(app->LoadSettings(dir.path() + "/missing.set"), E_INVALIDARG);
  EXPECT_EQ(app->LoadSettings(dir.path()), E_INVALIDARG) << "a folder";
  ASSERT_EQ(program->measurement_groups.size(), 1u);
  EXPECT_EQ(program->measurement_groups[0].name, "One");
}

}  // namespace
}  // namespace mv
