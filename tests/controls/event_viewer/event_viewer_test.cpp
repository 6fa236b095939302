// The event viewer stand-in shows a status log.
#include "controls/event_viewer/event_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/qt/string_table_translator.h"
#include "common/string_table.h"

#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Gives each test its own temporary folder; the application object is set up once for them all,
// before any window is made.
class EventViewerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    TestApplication();
  }
  ScopedTempDir temp_dir_{"ev"};
  // Must stay below temp_dir_, because members are initialised in the order they are declared.
  const std::string dir_ = temp_dir_.path();
};

TEST_F(EventViewerTest, ShowsTheLogAndItsNewLinesOnReload) {
  const std::string path = dir_ + "/status.log";
  // The stream is a temporary, closed at the end of the statement, so the line is in the file
  // before the viewer reads it.
  std::ofstream(path) << "07:00:01 Start logging on log group #1\n";
  EventViewer viewer;
  EventViewerWindow* window = viewer.ShowLog(path, nullptr);
  EXPECT_EQ("07:00:01 Start logging on log group #1\n", window->Text().toStdString());
  std::ofstream(path, std::ios::app) << "07:00:09 Archiving disabled\n";
  window->Reload();
  EXPECT_TRUE(window->Text().endsWith("Archiving disabled\n"));
  window->close();
}

TEST_F(EventViewerTest, MissingLogIsSaidInsteadOfShown) {
  std::string error;
  EXPECT_EQ("", ReadLogTail(dir_ + "/none.log", &error));
  EXPECT_EQ(std::strerror(ENOENT), error);
  // Emptied so that the next check cannot pass on the message left from the first call.
  error.clear();
  EXPECT_EQ("", ReadLogTail("", &error));
  EXPECT_FALSE(error.empty());
}

// The window says which log cannot be read and why, in the program's
// language.
TEST_F(EventViewerTest, UnreadableLogIsSaidInTheProgramsLanguage) {
  // |1 stands for the path and |2 for the reason. The German text has the English number plus the
  // language offset, 1499 + 2000 = 3499.
  static constexpr StringTable::Entry kEntries[] = {
      {1499, "The status log |1 cannot be read: |2"},
      {3499, "Das Statusprotokoll |1 kann nicht gelesen werden: |2"}};
  const StringTable table("EventViewerTexts", kEntries);
  StringTableTranslator translator(table);
  QCoreApplication::installTranslator(&translator);
  EventViewer viewer;
  for (const int offset : {kLangOffsetEnglish, kLangOffsetGerman}) {
    // Set before ShowLog, so that the message is built in this language.
    translator.SetLangOffset(offset);
    EventViewerWindow* window = viewer.ShowLog(dir_ + "/none.log", nullptr);
    std::string want(*table.Find(1499 + offset));
    want.replace(want.find("|1"), 2, dir_ + "/none.log");
    want.replace(want.find("|2"), 2, std::strerror(ENOENT));
    EXPECT_EQ(want, window->Text().toStdString());
    window->close();
  }
  // The application holds only a pointer to this local translator, and later tests must not get
  // its texts.
  QCoreApplication::removeTranslator(&translator);
}

TEST_F(EventViewerTest, LongLogShowsItsLastWholeLines) {
  const std::string path = dir_ + "/big.log";
  {
    std::ofstream out(path);
    const std::string line(99, 'x');
    // Each line is 100 bytes with its newline, and 11 more are written than fit into the limit, so
    // the start must be cut off.
    for (size_t k = 0; k <= kEventViewerMaxBytes / 100 + 10; ++k) out << line << '\n';
    out << "last line\n";
  }
  std::string error;
  const std::string text = ReadLogTail(path, &error);
  EXPECT_LE(text.size(), kEventViewerMaxBytes);
  std::string first_line(99, 'x');
  first_line += '\n';
  // A cut by bytes alone can land inside a line. The broken piece is dropped, which is why the
  // text may be shorter than the limit.
  EXPECT_EQ(first_line, text.substr(0, 100)) << "starts at a whole line";
  EXPECT_EQ("last line\n", text.substr(text.size() - 10));
}

}  // namespace
}  // namespace mv
