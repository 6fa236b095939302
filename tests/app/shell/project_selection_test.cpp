/*
 * Checks the project selection dialog by itself and then joined to the main window. Clicks change
 * the selection, and a button turns it into one string in file_to_load: a path, an empty text, or
 * a marker that asks for a new file or the Open dialog. MainForm::LoadFile takes that string, so
 * the dialog and the window have to agree on the markers.
 */
#include "app/shell/project_selection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <list>
#include <memory>

#include "app/shell/main_form.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

const std::vector<std::string> kRecent{"/data/a.tvs", "/data/b.tvs"};

TEST(ProjectSelectionTest, ButtonsAndClicksGiveTheChoice) {
  struct Row {
    const char* what;
    std::vector<int> clicks;
    char button;  // n(ew), e(xisting), c(ancel), d(ouble-click)
    std::string result;
  };
  // @@@ asks for a new file and ~~~ for the Open dialog, with a selected path appended. Clicking
  // the selected row again clears it, so 0, 1, 1 ends with nothing, while 0, 0, 0 ends on row 0;
  // index 5 is outside the two files and clears too.
  const Row rows[] = {
      {"new", {}, 'n', "@@@"},
      {"open dialog", {}, 'e', "~~~"},
      {"open dialog from a recent file", {1}, 'e', "~~~/data/b.tvs"},
      {"open the selected file", {0}, 'c', "/data/a.tvs"},
      {"double-click", {1}, 'd', "/data/b.tvs"},
      {"close with nothing selected", {}, 'c', ""},
      {"second click clears the selection", {0, 0}, 'c', ""},
      {"clearing follows the latest click", {0, 1, 1}, 'c', ""},
      {"a click after clearing selects again", {0, 0, 0}, 'c', "/data/a.tvs"},
      {"click outside the list", {0, 5}, 'c', ""},
  };
  for (const Row& row : rows) {
    ProjectSelection dialog(kRecent);
    for (int index : row.clicks) dialog.Click(index);
    switch (row.button) {
      case 'n': dialog.New(); break;
      case 'e': dialog.Existing(); break;
      // Cancel doubles as open: with a row selected it gives that file.
      case 'c': dialog.Cancel(); break;
      case 'd': EXPECT_TRUE(dialog.DoubleClick()) << row.what; break;
    }
    EXPECT_EQ(row.result, dialog.file_to_load()) << row.what;
  }
}

TEST(ProjectSelectionTest, CancelButtonNamesWhatItDoes) {
  ProjectSelection dialog(kRecent);
  // The button's text id follows the selection, 1230 without and 1231 with one, because its effect
  // changes with it.
  EXPECT_EQ(1230, dialog.CancelButtonTextId());
  dialog.Click(1);
  EXPECT_EQ(1231, dialog.CancelButtonTextId());
  dialog.Click(1);
  EXPECT_EQ(-1, dialog.selected());
  EXPECT_EQ(1230, dialog.CancelButtonTextId());
  EXPECT_FALSE(dialog.DoubleClick());
  EXPECT_EQ("", dialog.file_to_load());
}

// Each choice reaches the main window as a request of its own: a new
// configuration, the Open dialog (in the recent file's place), a file to
// load, or nothing.
TEST(ProjectSelectionTest, ChoicesBecomeSeparateRequests) {
  const ScopedTempDir temp("ps");
  const std::string home = temp.path();
  UserSettings settings(home);
  StartState state;
  FakeDocument document;
  ScriptedPrompter prompter;
  FakeHub hub;
  FakeSurface surface;
  std::list<FakeView> views;
  std::vector<std::string> journal;
  // Declared before it is assigned because the view factory captures it by reference.
  std::unique_ptr<MainForm> form;
  form = std::make_unique<MainForm>(MainFormServices{
      .state = &state,
      .document = &document,
      .prompter = &prompter,
      .settings = &settings,
      .hub = &hub,
      .surface = &surface,
      .create_view =
          [&](const std::string& type) {
            views.emplace_back(type, &form->views(), &journal);
            return ViewCreation{&views.back(), false};
          },
      .keep_awake = [] {},
      .connection_changed = {},
      .waiting_for_loggers = {}});
  form->Load();

  auto choose = [&](const std::vector<int>& clicks, char button) {
    ProjectSelection dialog(kRecent);
    for (int index : clicks) dialog.Click(index);
    if (button == 'n') dialog.New();
    if (button == 'e') dialog.Existing();
    if (button == 'c') dialog.Cancel();
    return form->LoadFile(dialog.file_to_load(), true);
  };

  EXPECT_FALSE(choose({}, 'c'));
  EXPECT_TRUE(prompter.dialogs.empty());
  EXPECT_TRUE(document.loads.empty());

  EXPECT_FALSE(choose({1}, 'e'));  // the Open dialog, cancelled
  ASSERT_EQ(1u, prompter.dialogs.size());
  EXPECT_TRUE(prompter.dialogs[0].open);
  // The marker is stripped, so the dialog starts at the bare path.
  EXPECT_EQ("/data/b.tvs", prompter.dialogs[0].initial_path);

  // Returns true although nothing is loaded: no file is scripted, so the save dialog ends without
  // a name.
  EXPECT_TRUE(choose({}, 'n'));  // New asks for the new file's name
  ASSERT_EQ(2u, prompter.dialogs.size());
  EXPECT_FALSE(prompter.dialogs[1].open);
  EXPECT_TRUE(document.loads.empty());

  EXPECT_TRUE(choose({0}, 'c'));
  EXPECT_EQ(std::vector<std::string>{"/data/a.tvs"}, document.loads);
  EXPECT_EQ(2u, prompter.dialogs.size());

  // The form goes while the views and fakes it points to still exist.
  form.reset();
}

}  // namespace
}  // namespace mv
