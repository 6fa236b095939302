// The main program's dialogs, printing and copying on the offscreen
// platform.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <filesystem>
#include <memory>

#include <QComboBox>
#include <fstream>

#include "app/dialogs/dlg_project_selection.h"
#include "app/dialogs/dlg_retrieve_manual.h"
#include "app/dialogs/small_dialogs.h"
#include "app/main_window/frm_main.h"
#include "app/main_window/print_capture.h"
#include "app/shell/sys_info.h"
#include "platform/filetime.h"
#include "platform/registry.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/app/test_form_services.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// Gives each test its own directory for logs, settings and output files, so that no test sees what
// another has written.
class DialogsTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget is made, so it is set up ahead of all
  // tests of the suite.
  static void SetUpTestSuite() {
    TestApplication();
  }

  // Runs `act` on the modal window that the next call opens.
  static void OnNextModal(std::function<void(QWidget*)> act) {
    // The timer fires when an event loop next runs, and for a blocking dialog that is the dialog's
    // own loop. It must therefore be queued before the call that opens the window. The assertion
    // leaves only this lambda, so a missing window is reported while the test goes on.
    QTimer::singleShot(0, [act] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      act(modal);
    });
  }

  // Must stay before home_, which is initialized from it in the order of declaration.
  ScopedTempDir home_dir_{"dl"};
  const std::string home_ = home_dir_.path();
};

TEST_F(DialogsTest, ProjectSelectionButtonsGiveTheirResults) {
  const std::vector<std::string> recent{"/data/a.tvs", "/data/b.tvs"};
  {
    DlgProjectSelection dialog(recent, nullptr);
    // The widgets are found by their object names. Renaming one in the dialog makes findChild
    // return null here.
    auto* list = dialog.findChild<QListWidget*>("lstRecent");
    auto* cancel = dialog.findChild<QPushButton*>("CancelButton");
    ASSERT_EQ(2, list->count());
    EXPECT_EQ("&Close this window", cancel->text().toStdString());
    // Only the signal is sent, with no mouse press behind it, so the dialog has to set or clear
    // the selection in its own handler.
    emit list->itemClicked(list->item(1));
    EXPECT_EQ("&Open configuration", cancel->text().toStdString());
    emit list->itemClicked(list->item(1));  // a second click clears it
    EXPECT_EQ(-1, list->currentRow());
    emit list->itemClicked(list->item(0));
    dialog.findChild<QPushButton*>("cmdExisting")->click();
    EXPECT_EQ(QDialog::Accepted, dialog.result());
    // The result is one text with a mark in front: ~~~ and the path for an existing file, @@@ for
    // a new project, and nothing when the dialog is rejected.
    EXPECT_EQ("~~~/data/a.tvs", dialog.file_to_load());
  }
  // ChooseProject does not return before its window closes, so the click has to be arranged first.
  OnNextModal([](QWidget* modal) { modal->findChild<QPushButton*>("cmdNew")->click(); });
  EXPECT_EQ("@@@", ChooseProject(nullptr, recent, nullptr));
  OnNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ("", ChooseProject(nullptr, recent, nullptr));
}

TEST_F(DialogsTest, RetrievalOkNeedsARangeAndSendsTheViewItsRange) {
  RetrievalServices services;
  services.manual_log_path = home_ + "/manual.log";
  services.activity_pattern = home_ + "/archive_????????.log";
  // The two lines form one range: the first gives the start, the second the end and the name. The
  // list therefore has one entry.
  std::ofstream(services.manual_log_path) << "1 -1 100 Start\n0 -1 200 A\n";
  std::string got;
  services.graphics_captions = [] { return std::vector<std::string>{"Strain"}; };
  services.set_time_range = [&](size_t view, int64_t start, int64_t end, const std::string& name,
                                const std::vector<int32_t>&) {
    got = std::to_string(view) + " " + std::to_string(start) + "-" + std::to_string(end) + " " +
          name;
  };
  DlgRetrieveManual dialog(services, nullptr);
  dialog.show();
  auto* list = dialog.findChild<QListWidget*>("lstLogs");
  auto* action = dialog.findChild<QComboBox*>("cbGfx");
  auto* ok = dialog.findChild<QPushButton*>("OKButton");
  ASSERT_EQ(1, list->count());
  // One view caption gives three actions, so two of them are independent of the views.
  EXPECT_EQ(3, action->count());
  EXPECT_FALSE(ok->isEnabled());
  list->setCurrentRow(0);
  list->item(0)->setSelected(true);
  // Selecting from code does not emit itemClicked, and the OK button is enabled in answer to that
  // signal.
  emit list->itemClicked(list->item(0));
  EXPECT_TRUE(ok->isEnabled());
  // Action 1 stands for the first view, which the service receives as index 0.
  action->setCurrentIndex(1);
  ok->click();
  // The times of the file are multiplied by 10,000 on the way to the view: 100 becomes 1000000 and
  // 200 becomes 2000000.
  EXPECT_EQ("0 1000000-2000000 A", got);
  EXPECT_EQ(QDialog::Accepted, dialog.result());

  // The other source: no activity log, an empty list.
  DlgRetrieveManual archive(services, nullptr);
  // The other source looks for files that match the activity pattern. The directory has none, so
  // the list is empty and OK stays disabled.
  archive.findChild<QComboBox*>("cbManualOrArchive")->setCurrentIndex(1);
  EXPECT_EQ(0, archive.findChild<QListWidget*>("lstLogs")->count());
  EXPECT_FALSE(archive.findChild<QPushButton*>("OKButton")->isEnabled());
}

TEST_F(DialogsTest, RetrievalListShowsEachRangeWhole) {
  RetrievalServices services;
  services.manual_log_path = home_ + "/manual.log";
  services.activity_pattern = home_ + "/archive_????????.log";
  std::ofstream(services.manual_log_path)
      << "1 -1 13412345678901 Start\n0 -1 13412345699901 Manual Log #1 of the left bridge\n";
  DlgRetrieveManual dialog(services, nullptr);
  // The dialog must be shown first, because the viewport has its real width only after the layout
  // has run.
  dialog.show();
  auto* list = dialog.findChild<QListWidget*>("lstLogs");
  ASSERT_EQ(1, list->count());
  EXPECT_GE(list->viewport()->width(),
            list->fontMetrics().horizontalAdvance(list->item(0)->text()));
}

TEST_F(DialogsTest, LogStartTimeStaysOpenWithTheAdaptedTime) {
  LocaleInfo locale;
  ManualClock clock;
  LogStartTime logic(LogStartTime::Services{&locale, &clock, nullptr, true, "T", nullptr});
  logic.log_name = "Logger 3";
  // The value is in ticks of the clock in spite of its name. One hour ahead of the current time
  // makes the time first offered too early.
  logic.msec_min_time = static_cast<int64_t>(clock.Now() + 3600 * kTicksPerSecond);
  FrmLogStartTime dialog(&logic, true, nullptr);
  dialog.show();
  auto* time = dialog.findChild<QLineEdit*>("txtDateTime");
  auto* name = dialog.findChild<QLineEdit*>("txtDataName");
  EXPECT_EQ("Logger 3", name->text().toStdString());
  const QString shown = time->text();
  name->setText("Run A");
  // The first OK finds the time too early, replaces it with a later one and leaves the dialog open
  // for the user to see. Only the second OK accepts.
  dialog.findChild<QPushButton*>("cmdOK")->click();
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_FALSE(logic.valid);
  EXPECT_NE(shown, time->text());
  dialog.findChild<QPushButton*>("cmdOK")->click();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(logic.valid);
  EXPECT_EQ("Run A", logic.log_name);
  // The accepted time lies strictly after the minimum, not on it.
  EXPECT_GT(logic.msec_time, logic.msec_min_time);
}

TEST_F(DialogsTest, ExperimentNameCancelKeepsTheName) {
  ManualLogNaming naming{"Run 1", true, false, false};
  OnNextModal([](QWidget* modal) {
    // A new name is typed before the cancel, so the unchanged name afterwards shows that the entry
    // was discarded.
    modal->findChild<QLineEdit*>("txtName")->setText("Run 2");
    modal->findChild<QPushButton*>("CancelButton")->click();
  });
  EXPECT_FALSE(AskExperimentName(nullptr, &naming, nullptr));
  EXPECT_EQ("Run 1", naming.name);
  OnNextModal([](QWidget* modal) {
    modal->findChild<QLineEdit*>("txtName")->setText("Run 2");
    modal->findChild<QPushButton*>("OKButton")->click();
  });
  EXPECT_TRUE(AskExperimentName(nullptr, &naming, nullptr));
  EXPECT_EQ("Run 2", naming.name);
  EXPECT_TRUE(naming.has_name);
}

TEST_F(DialogsTest, NetworkListRefreshesWithoutDoubling) {
  std::optional<std::vector<NetworkPc>> answer =
      std::vector<NetworkPc>{{7, "lab1", 0}, {1, "lab2", 0}};
  // The callback reads answer by reference, so a change to it takes effect at the next refresh. An
  // optional without a value stands for a lost connection.
  DlgNetwork dialog([&] { return answer; }, nullptr, [](int64_t) { return std::string("t"); });
  QTreeWidget* list = dialog.list();
  ASSERT_EQ(2, list->topLevelItemCount());
  dialog.findChild<QPushButton*>("cmdRefresh")->click();
  // A refresh must replace the entries. If it only added to them, there would be four.
  ASSERT_EQ(2, list->topLevelItemCount());
  EXPECT_EQ("This PC named lab1", list->topLevelItem(0)->toolTip(0).toStdString());
  // The state is stored as text in an item role of its own, apart from what the list shows: 7
  // gives UP and 1 gives DOWN.
  EXPECT_EQ("UP", list->topLevelItem(0)->data(0, Qt::UserRole + 1).toString().toStdString());
  EXPECT_EQ("DOWN", list->topLevelItem(1)->data(0, Qt::UserRole + 1).toString().toStdString());
  answer.reset();  // the connection went: an empty list
  dialog.RefreshNetworkList();
  EXPECT_EQ(0, list->topLevelItemCount());
}

TEST_F(DialogsTest, AboutSaysThereIsNoSystemInformation) {
  // The registry lives in the empty test directory, so it names no program and the click can only
  // end in the message.
  Registry registry(home_);
  FrmAbout about("Tessavo 7400", false, registry, nullptr);
  EXPECT_EQ("Tessavo 7400 Version 2.2.30",
            about.findChild<QWidget*>("lblTitle")->property("text").toString().toStdString());
  std::string message;
  // The message box blocks inside the click, so reading its text and closing it have to be queued
  // beforehand.
  OnNextModal([&message](QWidget* modal) {
    message = static_cast<QMessageBox*>(modal)->text().toStdString();
    static_cast<QMessageBox*>(modal)->accept();
  });
  about.findChild<QPushButton*>("cmdSysInfo")->click();
  EXPECT_EQ("System Information Is Unavailable At This Time", message);
}

// System Info starts the program the registry names, as a program of its
// own (no shell reads the path), and shows no message.
TEST_F(DialogsTest, AboutStartsTheRegisteredSystemInformationProgram) {
  // A shell would split this path at its blank and stumble over its quote.
  const std::string program = home_ + "/sys info 'x";
  // The script writes this file when it runs, so its existence proves that the program was
  // started.
  const std::string marker = home_ + "/started";
  // The temporary stream is closed at the end of this statement. The script has to be complete and
  // closed before it is started.
  std::ofstream(program) << "#!/bin/sh\necho \"$0\" > '" << marker << "'\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  Registry registry(home_);
  ASSERT_TRUE(registry.SetString(Hive::kLocalMachine, kSysInfoPathKey, kSysInfoPathValue, program));
  FrmAbout about("Tessavo 7400", false, registry, nullptr);
  // A message the click would wrongly show is closed (and noted) once the
  // event loop runs.
  bool asked = false;
  QTimer closer;
  closer.setSingleShot(true);
  QObject::connect(&closer, &QTimer::timeout, [&asked] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      asked = true;
      modal->close();
    }
  });
  // Started before the click, because a message would hold up the click and only a timer could
  // still close it.
  closer.start(0);
  about.findChild<QPushButton*>("cmdSysInfo")->click();
  EXPECT_TRUE(WaitUntil(
      [&] {
        QCoreApplication::processEvents();
        // Waits for the timer as well as the marker. Without a fired timer, asked would be false
        // simply because nobody had looked.
        return std::filesystem::exists(marker) && !closer.isActive();
      },
      std::chrono::seconds(10)));
  EXPECT_FALSE(asked);
}

TEST_F(DialogsTest, WidePicturePrintsLandscapeIntoAPdf) {
  const QString pdf = QString::fromStdString(home_ + "/view.pdf");
  QPrinter printer;
  // Writing to a PDF file needs no installed printer.
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  // Three times as wide as high, which is what makes the function turn the page to landscape.
  QPixmap picture(300, 100);
  picture.fill(Qt::blue);
  ASSERT_TRUE(PrintPictureToFit(&printer, picture));
  EXPECT_EQ(QPageLayout::Landscape, printer.pageLayout().orientation());
  EXPECT_GT(std::filesystem::file_size(pdf.toStdString()), 0u);
  // An empty picture is refused instead of printing a blank page.
  EXPECT_FALSE(PrintPictureToFit(&printer, QPixmap()));
}

// Print and copy of the active view: a picture of it, printed once the print
// dialog is confirmed, or put on the clipboard; nothing without a view.
TEST_F(DialogsTest, PrintAndCopyTakeAPictureOfTheActiveView) {
  UserSettings settings(home_);
  StartState state;
  FakeDocument document;
  ScriptedPrompter prompter;
  FakeHub hub;
  auto window = std::make_unique<FrmMain>();
  // The form and the window need each other: the form takes the window's pointer here, and the
  // window is attached to the finished form afterwards.
  MainForm form(TestFormServices(&state, &document, &prompter, &settings, &hub, window.get()));
  window->Attach(&form, 0);
  window->show();
  const QString pdf = QString::fromStdString(home_ + "/print.pdf");
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);

  EditCopy(&form);  // no view: nothing happens
  FilePrint(window.get(), &form, &printer);
  EXPECT_FALSE(std::filesystem::exists(pdf.toStdString()));

  ASSERT_TRUE(form.LoadFile("/data/p/bridge.tvs", true));
  QApplication::processEvents();
  // The platform may leave the new view inactive, as there is no window manager to activate it. It
  // is then activated by hand, since printing and copying work on the active view.
  if (form.views().active() == nullptr) {
    window->mdi_area()->activateNextSubWindow();
    QApplication::processEvents();
  }
  ASSERT_NE(form.views().active(), nullptr);

  // With the print dialog rejected, no file may be written. The same call with the dialog accepted
  // then writes it.
  OnNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  FilePrint(window.get(), &form, &printer);
  EXPECT_FALSE(std::filesystem::exists(pdf.toStdString()));
  OnNextModal([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
  FilePrint(window.get(), &form, &printer);
  EXPECT_TRUE(std::filesystem::exists(pdf.toStdString()));

  // Cleared first, so that an image found afterwards can only come from this copy.
  QApplication::clipboard()->clear();
  EditCopy(&form);
  EXPECT_FALSE(QApplication::clipboard()->image().isNull());
  // Closed while the form is still there, because the window refers to it.
  window->close();
}

}  // namespace
}  // namespace mv
