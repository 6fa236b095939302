/*
 * Drives the control panel view against a simulated Quovex program, with fakes for the main window
 * and the view's own window. A test gives the view a settings path and calls LoadSettings, after
 * which the program object exists and commands reach it. It then edits the simulated program's
 * groups directly and calls PollGroups, because the view's lists are copies that the tests see
 * change at a poll. Error texts and the window's size are read back from the fakes.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/views/display/control_panel_view.h"
#include "controls/quovex/simulated_quovex.h"
#include "tests/app/views/display/display_view_fakes.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// Records each text without looking at `embedded`, so an unchanged count proves that the view
// itself held the message back.
struct PanelHost : FakeDisplayHost {
  std::vector<std::string> errors;
  void ShowError(const std::string& text) override { errors.push_back(text); }
};

class ControlPanelViewTest : public ::testing::Test {
 protected:
  // In the settings file an M line is a measurement group and a B line a balance group, each with
  // its number and name. The view is built before this body runs, which is harmless because it has
  // no path yet.
  ControlPanelViewTest() {
    path = dir.path() + "/rig.set";
    std::ofstream(path) << "M 12 Deck\nM 4 Cables\nB 3 Piers\nB 8 Towers\n";
  }

  // The keys in list order, which shows both the membership and the order after a poll.
  std::vector<std::string> Keys() const {
    std::vector<std::string> keys;
    for (const auto& item : view->measurement_groups()) keys.push_back(item.key);
    return keys;
  }

  ScopedTempDir dir{"panel"};
  std::string path;
  std::shared_ptr<SimulatedQuovexProgram> program = std::make_shared<SimulatedQuovexProgram>();
  PanelHost host;
  FakeDisplayWindow window;
  // Declared last, so it is destroyed first, while the window and host it points to still exist.
  // The test holds its own pointer to the program and can read its state after the view is gone.
  std::unique_ptr<ControlPanelView> view =
      std::make_unique<ControlPanelView>(&window, &host, SimulatedQuovexFactory(program));
};

// The fake window starts at 3000 × 2000, so 5700 × 4500 must come from the view's construction. No
// settings are loaded here, hence no program object for the four commands to act on.
TEST_F(ControlPanelViewTest, LoadingStartsNothingAndSizesTheWindow) {
  EXPECT_EQ(program->starts, 0);
  EXPECT_EQ(window.title, "Quovex NT Control");
  EXPECT_EQ(window.place.width, 5700);
  EXPECT_EQ(window.place.height, 4500);
  view->StartMeasurement();
  view->Balance();
  view->StopProgram();
  view->PollGroups();
  EXPECT_EQ(program->starts, 0) << "commands need the object";
}

TEST_F(ControlPanelViewTest, ThePollRenamesInPlaceAndRebuildsWhenGroupsComeOrGo) {
  view->SetSettingsPath(path);
  view->LoadSettings();
  ASSERT_TRUE(view->has_program());
  // The first poll fills the lists: group 12 of the file becomes the key "G12", while a balance
  // group keeps its bare number.
  view->PollGroups();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"G12", "G4"}));
  EXPECT_EQ(view->balance_groups(),
            (std::vector<BalanceGroupLine>{{"Piers", 3}, {"Towers", 8}}));
  EXPECT_EQ(view->measurement_groups()[0].image, kGroupStoppedImage);

  // "G12" starts group 12; its icon follows at the next poll.
  view->SelectGroup(0);
  // The selection is a list index. Index 0 holds "G12", so the program's first group has to run.
  view->StartMeasurement();
  EXPECT_TRUE(program->measurement_groups[0].running);
  view->PollGroups();
  EXPECT_EQ(view->measurement_groups()[0].image, kGroupRunningImage);
  EXPECT_EQ(view->selected_group(), 0) << "no rebuild";

  // A renamed group changes only its text.
  program->measurement_groups[1].name = "Stay cables";
  program->balance_groups[0].name = "Renamed piers";
  // A selection is made here so that the rebuild further down has something to clear.
  view->SelectBalanceGroup(1);
  view->PollGroups();
  EXPECT_EQ(view->measurement_groups()[1].text, "Stay cables");
  EXPECT_EQ(view->balance_groups()[0].text, "Piers") << "balance groups are read on rebuilds";
  EXPECT_EQ(view->selected_balance(), 1);

  // A new group rebuilds both lists.
  program->measurement_groups.push_back({7, "Anchors", false});
  // The count goes from two to three. The rebuild also picks up the balance name changed earlier
  // and resets the balance selection to -1.
  view->PollGroups();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"G12", "G4", "G7"}));
  EXPECT_EQ(view->balance_groups()[0].text, "Renamed piers");
  EXPECT_EQ(view->selected_balance(), -1);

  // Another group in the same place rebuilds too.
  program->measurement_groups[2].number = 9;
  // The count stays at three and only the number changes from 7 to 9, so comparing counts would
  // not be enough to notice it.
  view->PollGroups();
  EXPECT_EQ(Keys(), (std::vector<std::string>{"G12", "G4", "G9"}));

  // The rebuilds dropped the selection, so it is made again. Index 1 is Towers, group 8; Balance
  // sends mode 1 and Zero mode 0 to the same call.
  view->SelectBalanceGroup(1);
  view->Balance();
  view->Zero();
  ASSERT_EQ(program->balances.size(), 2u);
  EXPECT_EQ(program->balances[0].group, 8);
  EXPECT_EQ(program->balances[0].mode, 1);
  EXPECT_EQ(program->balances[1].mode, 0);

  // After Stop the object is gone and the next poll empties both lists.
  view->StopProgram();
  EXPECT_FALSE(program->running);
  view->PollGroups();
  EXPECT_TRUE(view->measurement_groups().empty());
  EXPECT_TRUE(view->balance_groups().empty());
}

TEST_F(ControlPanelViewTest, TheShowBoxFollowsTheProgramsWindow) {
  // With no program yet, the box only keeps its state, and LoadSettings applies it later.
  view->SetShowChecked(true);
  EXPECT_EQ(program->starts, 0);
  view->SetSettingsPath(path);
  view->LoadSettings();
  EXPECT_TRUE(program->visible) << "made visible as the box says";
  view->SetShowChecked(false);
  EXPECT_FALSE(program->visible);
}

TEST_F(ControlPanelViewTest, ClosingTheViewEndsTheProgram) {
  view->SetSettingsPath(path);
  view->LoadSettings();
  ASSERT_TRUE(program->running);
  view.reset();
  EXPECT_FALSE(program->running);
}

TEST_F(ControlPanelViewTest, AFailedCallIsReported) {
  view->SetSettingsPath(dir.path() + "/missing.set");
  view->LoadSettings();
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("LoadSettings failed: cannot read"), std::string::npos);
  // The same failing load is repeated, with just the embedding changed.
  host.embedded = true;
  view->LoadSettings();
  EXPECT_EQ(host.errors.size(), 1u) << "no message for an automation client";
}

TEST_F(ControlPanelViewTest, TheRecordRestoresTheBoxesAndStartsOnlyWithASettingsFile) {
  view->SetSettingsPath(path);
  view->SetShowChecked(true);
  PropertyBag bag;
  // LoadSettings was not called on this view: the path and the box alone make up its part of the
  // record. The window is in its normal state, so the names contain no WindowState.
  view->StoreProperties(bag);
  std::vector<std::string> expected = {"Section", "Left", "Top", "Width", "Height",
                                       "QVNTSettings", "QVNTVisible"};
  EXPECT_EQ(bag.Names(), expected);
  int32_t visible = 0;
  ASSERT_EQ(bag.ReadProperty("QVNTVisible").ToInt32(&visible), S_OK);
  EXPECT_EQ(visible, 1);

  auto other = std::make_shared<SimulatedQuovexProgram>();
  FakeDisplayWindow restored_window;
  ControlPanelView restored(&restored_window, &host, SimulatedQuovexFactory(other));
  // LoadProperties starts the program itself, with no separate LoadSettings call.
  restored.LoadProperties(bag);
  EXPECT_EQ(restored.settings_path(), path);
  EXPECT_TRUE(restored.show_checked());
  EXPECT_EQ(other->starts, 1);
  EXPECT_EQ(other->settings_path, path);
  EXPECT_TRUE(other->visible);

  PropertyBag empty;
  ASSERT_EQ(empty.WriteProperty("QVNTSettings", Variant(std::string())), S_OK);
  auto idle = std::make_shared<SimulatedQuovexProgram>();
  ControlPanelView not_started(&restored_window, &host, SimulatedQuovexFactory(idle));
  // This record has no QVNTVisible either, and the box then reads as unchecked.
  not_started.LoadProperties(empty);
  EXPECT_EQ(idle->starts, 0);
  EXPECT_FALSE(not_started.show_checked());
}

}  // namespace
}  // namespace mv
