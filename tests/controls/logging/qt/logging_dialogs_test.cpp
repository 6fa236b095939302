// The windows of the log-rules and extractor stand-ins on the offscreen
// platform: each edits its component and refuses what it cannot take.
#include <gtest/gtest.h>

#include <filesystem>

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "controls/logging/qt/extractor_dialogs.h"
#include "controls/logging/qt/log_rules_dialog.h"
#include "controls/logging/vx_extractor.h"
#include "controls/logging/vx_log_rules.h"
#include "platform/file_util.h"
#include "platform/filetime.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Lets a test drive modal windows, whose opening call returns only once they are closed. The
// actions therefore have to be queued before that call and run from timers inside the window's own
// event loop.
class LoggingDialogsTest : public ::testing::Test {
 protected:
  // Widgets need an application object before the first one is built, so this runs once ahead of
  // all tests here.
  static void SetUpTestSuite() { TestApplication(); }

  // Runs `act` on the modal window that the next call opens.
  static void OnNextModal(std::function<void(QWidget*)> act) {
    // The timer fires when an event loop next runs, which is the one the modal window starts. The
    // action is copied because this function has returned by then. It has to close the window, or
    // the call that opened it does not return.
    QTimer::singleShot(0, [act] {
      QWidget* modal = QApplication::activeModalWidget();
      ASSERT_NE(modal, nullptr);
      act(modal);
    });
  }
  // Finds the button by its object name; the result is null if the dialog has none of that name.
  static QPushButton* Ok(QWidget* dialog) { return dialog->findChild<QPushButton*>("OKButton"); }
  // Answers the message boxes that open from now on, in turn, with
  // `buttons`, and keeps their texts in `said`.
  void AnswerBoxes(std::vector<QMessageBox::StandardButton> buttons) {
    answers_ = std::move(buttons);
    said.clear();
    // Polls because the boxes open one after another at times not known beforehand, so a single
    // shot would not do.
    answering_.setInterval(5);
    // Drops the handler of an earlier call; otherwise each tick would run two handlers and use up
    // two answers.
    QObject::disconnect(&answering_, nullptr, nullptr, nullptr);
    QObject::connect(&answering_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      // The dialog below may be the active modal window while no box is open; the cast then gives
      // null and the answer is kept for a later tick.
      if (box == nullptr || !box->isVisible() || answers_.empty()) return;
      said.push_back(box->text().toStdString());
      const QMessageBox::StandardButton button = answers_.front();
      answers_.erase(answers_.begin());
      if (answers_.empty()) answering_.stop();
      // Comes last because the click closes the box, whose text has been read by now. The answer
      // has to be a button the box offers, since button() returns null for others.
      box->button(button)->click();
    });
    answering_.start();
  }
  std::vector<std::string> said;

 private:
  QTimer answering_;
  std::vector<QMessageBox::StandardButton> answers_;
};

// Numbers rules by their count plus 9, so the first gets 10 and the second 11. Removal empties the
// list, and numbering then starts at 10 again. The groups recorded here hold those server numbers,
// not positions.
class RecordingServer final : public LogRuleServer {
 public:
  HRESULT AddLogRule(const LogRuleDefinition& rule, int32_t* number) override {
    rules.push_back(rule);
    *number = static_cast<int32_t>(rules.size()) + 9;
    return S_OK;
  }
  HRESULT AddLogGroup(const std::string& name, const std::vector<int32_t>& channels,
                      const std::vector<int16_t>& rule_numbers, int32_t* number) override {
    groups.push_back({name, channels, rule_numbers});
    *number = 0;
    return S_OK;
  }
  HRESULT RemoveAllLogGroupsAndRules() override {
    rules.clear();
    groups.clear();
    return S_OK;
  }
  std::vector<LogRuleDefinition> rules;
  std::vector<LogGroupDefinition> groups;
};

TEST_F(LoggingDialogsTest, LogRulesConfigurationEditsTheRulesTheServerGets) {
  VXLogRules rules;
  RecordingServer server;
  rules.SetServer(&server);
  LogRuleDefinition always;
  always.name = "Always";
  always.type = 2;
  ASSERT_EQ(S_OK, rules.SetRules({always}, {{"Bridge", {167772161}, {0}}}));
  InstallLogRulesDialog(&rules, nullptr);

  // Only queued here; it runs inside ShowConfiguration below.
  OnNextModal([](QWidget* modal) {
    auto* dialog = static_cast<LogRulesDialog*>(modal);
    QTableWidget* table = dialog->rule_table();
    ASSERT_EQ(1, table->rowCount());
    EXPECT_EQ("Always", table->item(0, 0)->text().toStdString());
    EXPECT_EQ("Bridge", dialog->group_table()->item(0, 0)->text().toStdString());
    // A second rule, periodic, first without its interval.
    dialog->findChild<QPushButton*>("cmdRuleAdd")->click();
    ASSERT_EQ(2, table->rowCount());
    table->item(1, 0)->setText("Each minute");
    auto* type = qobject_cast<QComboBox*>(table->cellWidget(1, 1));
    // Selects by the type number stored with the entry, not by its place in the list.
    type->setCurrentIndex(type->findData(5));
    // The cell counts rules from 1, so "1, 2" means both, including the one just added.
    dialog->group_table()->item(0, 2)->setText("1, 2");
    Ok(dialog)->click();
    // A refused OK leaves the dialog open with the message in its fault label, so the missing cell
    // can be filled in and OK pressed again.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ("Rule 2: a periodic rule needs an interval",
              dialog->fault()->text().toStdString());
    // The cell takes seconds: 60 become the 600'000'000 units of 100 ns checked below.
    table->item(1, 4)->setText("60");
    dialog->grab().save("log_rules_dialog.png");
    Ok(dialog)->click();
    EXPECT_FALSE(dialog->isVisible());
  });
  EXPECT_TRUE(rules.ShowConfiguration());
  ASSERT_EQ(2u, server.rules.size());
  EXPECT_EQ("Each minute", server.rules[1].name);
  EXPECT_EQ(5, server.rules[1].type);
  EXPECT_EQ(600'000'000, server.rules[1].activation_interval);
  // The group names both rules by the server's numbers.
  ASSERT_EQ(1u, server.groups.size());
  EXPECT_EQ((std::vector<int16_t>{10, 11}), server.groups[0].rules);

  // Cancel changes nothing.
  OnNextModal([](QWidget* modal) {
    static_cast<LogRulesDialog*>(modal)->findChild<QPushButton*>("cmdRuleRemove")->click();
    static_cast<QDialog*>(modal)->reject();
  });
  EXPECT_FALSE(rules.ShowConfiguration());
  EXPECT_EQ(2u, rules.Rules().size());
}

// The extractor has no archive reader here, so OK only takes over the settings and closes; nothing
// is extracted. The dialog is shown without a loop of its own, so the test can click directly.
TEST_F(LoggingDialogsTest, ExtractionTakesItsSettingsIntoTheExtractor) {
  VXExtractor extractor;
  extractor.SetDataName("Run 4");
  extractor.SetChannelList({3});
  const QDateTime from(QDate(2026, 3, 1), QTime(10, 0));
  const QDateTime to(QDate(2026, 3, 1), QTime(11, 30));
  ExtractionDialog dialog(&extractor, nullptr);
  dialog.show();
  EXPECT_EQ("Run 4", dialog.data_name()->text().toStdString());
  EXPECT_EQ("3", dialog.channels()->text().toStdString());
  // Start and stop are swapped on purpose while the other fields are valid.
  dialog.start()->setDateTime(to);
  dialog.stop()->setDateTime(from);
  dialog.channels()->setText("3, 0x0A000001");
  dialog.folder()->setText("/data/out");
  dialog.file_type()->setCurrentIndex(1);
  Ok(&dialog)->click();
  EXPECT_EQ("The range ends before it begins.", dialog.fault()->text().toStdString());
  // The folder is still empty, so a refused range keeps the valid fields from being taken over
  // too.
  EXPECT_EQ("", extractor.OutputFolder());
  dialog.start()->setDateTime(from);
  dialog.stop()->setDateTime(to);
  dialog.grab().save("extraction_dialog.png");
  Ok(&dialog)->click();
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  EXPECT_EQ((std::vector<int32_t>{3, 0x0A000001}), extractor.ChannelList());
  EXPECT_EQ("/data/out", extractor.OutputFolder());
  EXPECT_EQ(1, extractor.FileType());
  // Milliseconds times 1'000'000 give nanoseconds, the unit to which the stored start is converted
  // for the comparison.
  EXPECT_EQ(from.toMSecsSinceEpoch() * 1'000'000,
            FileTimeToUnixNanos(CurrencyBitsToFileTime(extractor.Start())));
  // 90 minutes are 5400 s, or 54'000'000'000 units of 100 ns.
  EXPECT_EQ(90LL * 60 * 10'000'000, extractor.Stop() - extractor.Start());
}

// Answers for whatever channel is asked, with one value at the very start of the requested range,
// so it lies inside whatever range the dialog has set.
class OneValueArchive final : public ArchiveReader {
 public:
  HRESULT ReadArchive(int32_t, int64_t start, int64_t, ArchivedChannel* out) override {
    *out = {"Strain", {{start, 2.5}}};
    return S_OK;
  }
};

TEST_F(LoggingDialogsTest, ExtractionWritesTheFileOrStaysOpenWithTheFault) {
  ScopedTempDir folder("extractdlg");
  OneValueArchive archive;
  VXExtractor extractor;
  extractor.SetArchiveReader(&archive);
  extractor.SetChannelList({3});
  ExtractionDialog dialog(&extractor, nullptr);
  dialog.show();
  dialog.folder()->setText(QString::fromStdString(folder.path()));
  dialog.data_name()->setText("../run");
  Ok(&dialog)->click();
  // The extractor's refusal appears in the fault label and not in a message box, so no answer has
  // to be prepared for this click.
  EXPECT_NE(std::string::npos, dialog.fault()->text().toStdString().find("data name"));
  EXPECT_TRUE(dialog.isVisible());
  dialog.data_name()->setText("run");
  // Must come before the click: the closing message opens inside click(), which returns only when
  // the box has been answered.
  AnswerBoxes({QMessageBox::Ok});
  Ok(&dialog)->click();
  EXPECT_EQ(QDialog::Accepted, dialog.result());
  EXPECT_TRUE(std::filesystem::exists(folder.path() + "/run.txt"));
  EXPECT_EQ(std::vector<std::string>{"The extraction wrote 1 of 1 channels to " + folder.path() +
                                     "/run.txt."},
            said);
}

// Every file type the dialog offers writes a file of that type, named with
// the extension the offer shows.
TEST_F(LoggingDialogsTest, EveryOfferedFileTypeWritesThatType) {
  ScopedTempDir folder("extracttypes");
  OneValueArchive archive;
  VXExtractor extractor;
  extractor.SetArchiveReader(&archive);
  extractor.SetChannelList({3});
  extractor.SetOutputFolder(folder.path());
  extractor.SetDataName("run");
  // A dialog built just to count the entries, so that a type added to the list fails the next
  // check until this test is looked at again.
  const int offered = ExtractionDialog(&extractor, nullptr).file_type()->count();
  ASSERT_EQ(2, offered);
  for (int type = 0; type < offered; ++type) {
    // A new dialog for each type, because a successful OK closes it.
    ExtractionDialog dialog(&extractor, nullptr);
    dialog.file_type()->setCurrentIndex(type);
    const QString offer = dialog.file_type()->currentText();
    SCOPED_TRACE(offer.toStdString());
    const qsizetype at = offer.indexOf("(*.");
    ASSERT_GE(at, 0);
    // Skips "(*" and drops the closing bracket, so "(*.txt)" leaves ".txt".
    const std::string extension = offer.mid(at + 2).chopped(1).toStdString();  // ".txt"
    AnswerBoxes({QMessageBox::Ok});
    Ok(&dialog)->click();
    const std::string path = folder.path() + "/run" + extension;
    // AnswerBoxes clears the texts on each pass, so one box per file is expected.
    ASSERT_EQ(1u, said.size());
    EXPECT_NE(std::string::npos, said[0].find(path)) << said[0];
    std::string text, error;
    ASSERT_EQ(ReadResult::kOk, ReadWholeFile(path, 1 << 20, &text, &error)) << error;
    // Ends at the first carriage return or line feed, as the two file types end their lines
    // differently.
    const std::string header = text.substr(0, text.find_first_of("\r\n"));
    EXPECT_EQ(extension == ".csv" ? "Time,Strain" : "Time\tStrain", header);
  }
}

// Knows two channels but not 5, which the test names to see it left out. Calls are counted, so the
// test can tell that none was made.
class FakeCleaner final : public ArchiveCleaner {
 public:
  HRESULT CleanArchives(const std::vector<int32_t>& ids, int64_t, int64_t) override {
    channels = ids;
    ++calls;
    return answer;
  }
  HRESULT GetChannelIDs(int32_t, std::vector<int32_t>* ids) override {
    *ids = {167772161, 167772162};
    return S_OK;
  }
  std::vector<int32_t> channels;
  int calls = 0;
  HRESULT answer = S_OK;
};

// Cleaning asks first (how many channels, which range) and No removes
// nothing; afterwards it says what it removed and which channels the
// server did not know.
TEST_F(LoggingDialogsTest, CleanArchivesAsksFirstAndSaysWhatItRemoved) {
  VXExtractor extractor;
  InstallExtractorDialogs(&extractor, nullptr);
  FakeCleaner cleaner;
  std::vector<std::string> asked;
  OnNextModal([&](QWidget* modal) {
    auto* dialog = static_cast<CleanArchivesDialog*>(modal);
    dialog->start()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(10, 0)));
    dialog->stop()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(11, 30)));
    Ok(dialog)->click();
    EXPECT_EQ("Name at least one channel.", dialog->fault()->text().toStdString());
    dialog->channels()->setText("167772161, 5");
    Ok(dialog)->click();  // no server yet
    EXPECT_EQ("The data-sharing server is not connected.", dialog->fault()->text().toStdString());
    // Set while the dialog is open: the next OK has to find it, so the dialog asks the extractor
    // at each click and not just when it opens.
    extractor.SetArchiveCleaner(&cleaner);
    AnswerBoxes({QMessageBox::No});
    Ok(dialog)->click();
    EXPECT_EQ(std::vector<std::string>{"Remove the archived values of 2 channels from 2026-03-01 "
                                       "10:00:00 to 2026-03-01 11:30:00 from the server's "
                                       "archives? They cannot be restored."},
              said);
    // After No the server has not been called, and the dialog stays open with its entries.
    EXPECT_EQ(0, cleaner.calls);
    EXPECT_TRUE(dialog->isVisible());
    cleaner.answer = static_cast<HRESULT>(0x80070005u);
    // Only the question needs an answer here; the refusal goes to the fault label and no second
    // box opens.
    AnswerBoxes({QMessageBox::Yes});
    Ok(dialog)->click();
    EXPECT_EQ("The data-sharing server refused to clean the archives (0x80070005).",
              dialog->fault()->text().toStdString());
    dialog->grab().save("clean_archives_dialog.png");
    cleaner.answer = S_OK;
    // A successful run opens two boxes in turn, the question and then the report.
    AnswerBoxes({QMessageBox::Yes, QMessageBox::Ok});
    Ok(dialog)->click();
    EXPECT_FALSE(dialog->isVisible());
    asked = said;
  });
  extractor.ShowCleanArchives();
  // Only the known channel reaches the server, while the extractor keeps the list as it was typed,
  // with 5 in it.
  EXPECT_EQ(std::vector<int32_t>{167772161}, cleaner.channels);
  EXPECT_EQ((std::vector<int32_t>{167772161, 5}), extractor.ChannelList());
  ASSERT_EQ(2u, asked.size());
  EXPECT_EQ(
      "The archived values of 1 channels from 2026-03-01 10:00:00 to 2026-03-01 11:30:00 were "
      "removed.\n\nUnknown to the data server, so left out: 5",
      asked[1]);

  // The same installation also serves ShowExtraction; the class name shows that it opens the other
  // dialog.
  OnNextModal([](QWidget* modal) {
    EXPECT_STREQ("mv::ExtractionDialog", modal->metaObject()->className());
    static_cast<QDialog*>(modal)->reject();
  });
  extractor.ShowExtraction();
}

}  // namespace
}  // namespace mv
