// The main window over the real configuration document: what it stores it
// reads back, views included, in their order.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/document/document_context.h"
#include "app/document/logging_control.h"
#include "app/document/settings.h"
#include "app/document_adapters/main_form_host.h"
#include "app/document_adapters/settings_document.h"
#include "app/main_window/frm_main.h"
#include "app/main_window/keyed_status_bar.h"
#include "platform/clock.h"
#include "tests/app/document/fake_devices.h"
#include "tests/app/document_window_fixture.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Runs the main window over a real configuration document: files are written and loaded, log group
// status and log lines travel from SettingsDocument through LoggingControl to the status bar, and
// ticks of the form lead to questions about buffered data. The prompter needs its file names and
// answers before the call that uses them, and its `asked` list shows which questions came up.
// Window, form and document come from the base fixture, and the tests also change the document
// directly to set a scene.
class SettingsDocumentTest : public DocumentWindowTest {
 protected:
  SettingsDocumentTest() : DocumentWindowTest("sd") {
    Show();
  }

  std::vector<std::string> ViewTitles() const {
    std::vector<std::string> titles;
    // Creation order does not depend on which window is active or on top, so titles taken before
    // saving and after loading can be compared.
    for (QMdiSubWindow* sub : window_.mdi_area()->subWindowList(QMdiArea::CreationOrder)) {
      titles.push_back(sub->windowTitle().toStdString());
    }
    return titles;
  }
};

TEST_F(SettingsDocumentTest, StoredViewsComeBackInTheirOrder) {
  const std::string file = home_ + "/plant.tvs";
  prompter_.files = {file};
  form_->FileNew();
  ASSERT_TRUE(form_->document_open());
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ("Tessavo 7400 - plant.tvs", form_->caption());

  // Two graph views and a LED view join; saving writes them after the two
  // views of a new configuration.
  ASSERT_NE(nullptr, form_->CreateNewForm(kGraphicsView));
  ASSERT_NE(nullptr, form_->CreateNewForm(kLedView));
  // This graph view follows the LED view, so a restore that grouped the views by kind would give
  // another order.
  ASSERT_NE(nullptr, form_->CreateNewForm(kGraphicsView));
  EXPECT_TRUE(document_.bDocumentChanged);
  ASSERT_TRUE(form_->SaveDocument());
  EXPECT_FALSE(document_.bDocumentChanged);
  const std::vector<std::string> before = ViewTitles();
  ASSERT_EQ(5u, before.size());

  form_->CloseDocument();
  // Saving cleared the changed flag, so closing has nothing to ask.
  EXPECT_TRUE(prompter_.asked.empty());
  EXPECT_TRUE(ViewTitles().empty());

  ASSERT_TRUE(form_->LoadFile(file, false));
  EXPECT_EQ(before, ViewTitles());
  EXPECT_FALSE(document_.bDocumentChanged);
  EXPECT_EQ("Tessavo 7400 - plant.tvs", form_->caption());
  EXPECT_EQ(file, form_->recent_files().Entry(1));
}

TEST_F(SettingsDocumentTest, DamagedFileIsReportedAndLeavesNoDocument) {
  const std::string file = home_ + "/bad.tvs";
  { std::ofstream(file) << "not a configuration"; }
  prompter_.answers = {Answer::kOk};
  EXPECT_FALSE(form_->LoadFile(file, true));
  ASSERT_EQ(1u, prompter_.asked.size());
  EXPECT_EQ("Unable to load configuration " + file, prompter_.asked[0].title);
  EXPECT_FALSE(form_->document_open());
  EXPECT_TRUE(ViewTitles().empty());
  EXPECT_EQ("Tessavo 7400", form_->caption());
}

TEST_F(SettingsDocumentTest, LogGroupsAndStatusLinesReachTheWindowsStatusBar) {
  ManualClock clock;
  LoggingControl logging(document_, clock);
  logging.SetWindow(LoggingWindow{
      .panels = &window_, .pump = {}, .experiment_name_dialog = {}, .set_graphics_titles = {}});
  SettingsDocument shell_document(&document_, &logging);
  // The first list decides whether a group has a panel, the second which icon it gets: group 0
  // (true, true) shows icon 1, group 1 (false, true) has no panel, and group 2 (true, false) shows
  // icon 0.
  shell_document.UpdateLogGroupStatus(3, {true, false, true}, {true, true, false}, false);
  KeyedStatusBar* bar = window_.status_bar();
  ASSERT_NE(nullptr, bar->Panel("GRP0"));
  EXPECT_EQ(1, bar->Panel("GRP0")->property("icon").toInt());
  EXPECT_EQ(nullptr, bar->Panel("GRP1"));
  ASSERT_NE(nullptr, bar->Panel("GRP2"));
  EXPECT_EQ(0, bar->Panel("GRP2")->property("icon").toInt());
  EXPECT_FALSE(bar->Panel("GRP0")->pixmap().isNull());

  // A count of zero with empty lists has to take down the panel that group 0 still has.
  shell_document.UpdateLogGroupStatus(0, {}, {}, false);
  EXPECT_EQ(nullptr, bar->Panel("GRP0"));

  shell_document.StoreInLog("Server stopped");
  // The search starts at the colon, so text in front of it in the panel is left out of the
  // comparison.
  EXPECT_NE(std::string::npos,
            bar->PanelText("INFO").toStdString().find(": Server stopped"));
}

// The window's timer asks the document about buffered measurements every
// 500 ms; the question goes to the measuring system that waits, once.
TEST_F(SettingsDocumentTest, BufferedMeasurementsAreAskedForThroughTheWindowsTimer) {
  auto system = std::make_shared<testing::FakeMeasuringSystem>();
  document_.SetTR5120s(0, system);
  // Five ticks make up the 500 ms, so one tick stands for 100 ms.
  const auto half_second = [this] {
    for (int i = 0; i < 5; ++i) form_->Tick();
  };
  half_second();
  EXPECT_TRUE(prompter_.asked.empty());

  // Each round runs the interval twice: a question repeated in the second half second would raise
  // the total above two. Yes leads to Retrieve and No to Discard, and the waiting flag is cleared
  // either way.
  for (const Answer answer : {Answer::kYes, Answer::kNo}) {
    system->buffer_waiting = true;
    prompter_.answers = {answer};
    half_second();
    half_second();
    EXPECT_FALSE(system->buffer_waiting);
  }
  ASSERT_EQ(2u, prompter_.asked.size());
  EXPECT_NE(std::string::npos, prompter_.asked[0].text.find("Buffered data"));
  EXPECT_EQ((std::vector<std::string>{"Retrieve", "Discard"}), system->list.calls);
}

// While a device's property window is open, neither the configuration nor
// the window closes.
TEST_F(SettingsDocumentTest, AnOpenPropertyWindowKeepsTheConfigurationAndTheWindowOpen) {
  prompter_.files = {home_ + "/plant.tvs"};
  form_->FileNew();
  ASSERT_TRUE(form_->document_open());
  auto gantner = std::make_shared<testing::FakeGantner>();
  gantner->list.property_window_open = true;
  document_.SetGantners(0, gantner);

  form_->CloseDocument();
  EXPECT_TRUE(form_->document_open());
  EXPECT_FALSE(window_.close());
  EXPECT_TRUE(window_.isVisible());
  // Both refusals are silent: the open property window stops the close before any question is put
  // to the user.
  EXPECT_TRUE(prompter_.asked.empty());

  gantner->list.property_window_open = false;
  // Clearing the flag leaves the close nothing to ask about, and no answer is scripted for it.
  document_.bDocumentChanged = false;
  EXPECT_TRUE(window_.close());
}

}  // namespace
}  // namespace mv
