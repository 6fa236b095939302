/*
 * Drives the FrmTips window as a user would, with mouse clicks and typed keys, and checks both the
 * widgets and the TipsModel behind them. Each test makes the model first and hands the window a
 * pointer to it, so the model outlives the window and can be asked afterwards what the input
 * changed. Widgets are found by object name, which ties these tests to the names set in the
 * window.
 */
#include "tip_viewer/frm_tips.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <fstream>

#include "common/qt/localize_widgets.h"
#include "resources/strings/hintdesk_strings.h"
#include "tests/testing/unique_temp.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class FrmTipsTest : public ::testing::Test {
 protected:
  // The QApplication has to exist before a test constructs its first widget. The stream closes
  // when SetUp returns, so the five tips are completely written before a window loads them.
  void SetUp() override {
    TestApplication();
    path_ = QString::fromStdString(UniqueTempPath("frm_tips_test.txt"));
    std::ofstream out(path_.toStdString());
    for (int i = 1; i <= 5; ++i) out << "Caption " << i << "\nFirst line|Second line " << i << "\n";
  }
  template <typename T>
  T* Find(QWidget& w, const char* name) {
    T* child = w.findChild<T*>(name);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros work only in functions that return
    // void. The name in the message tells which widget was not found.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
  QString path_;
};

TEST_F(FrmTipsTest, ShowsLocalisedTextsAndStaysOnTop) {
  TipsModel model("Y");
  FrmTips window(&model, path_, "1");
  // 2000 is the offset ReadTipsSession yields for German, hence the German texts below.
  window.Localize(HintdeskStringTable(), 2000);
  EXPECT_EQ(window.windowTitle(), "Hintboard");
  EXPECT_EQ(Find<QPushButton>(window, "cmdNext")->text(), QString::fromUtf8("&Nächster Tipp"));
  EXPECT_EQ(Find<QPushButton>(window, "cmdClose")->text(), "&Schliessen");
  EXPECT_EQ(Find<QLabel>(window, "lblTipNumber")->text(), "&Tipp #");
  EXPECT_EQ(Find<QCheckBox>(window, "chkShowAtStart")->text(), "&Tipps bei Start zeigen");
  EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
  // The caption is filled by code and keeps its own larger font; every other
  // control shows the window's.
  EXPECT_EQ(Find<QLabel>(window, "lblCaption")->text(), "Caption 1");
  // Compared with the window's font instead of a fixed size, so the check does not depend on the
  // platform's default font.
  EXPECT_GT(Find<QLabel>(window, "lblCaption")->font().pointSizeF(), window.font().pointSizeF());
  EXPECT_TRUE(Find<QLabel>(window, "lblCaption")->font().bold());
  EXPECT_EQ(Find<QPushButton>(window, "cmdNext")->font(), window.font());
  EXPECT_EQ(Find<QPlainTextEdit>(window, "txtTip")->toPlainText(), "First line\nSecond line 1");
}

TEST_F(FrmTipsTest, ButtonsAndTypedNumberMoveThroughTips) {
  TipsModel model("Y");
  // Starts one before the end: a single Next reaches tip 5 of 5, which disables the button and
  // makes 2 the tip for the next start.
  FrmTips window(&model, path_, "4");
  auto* previous = Find<QPushButton>(window, "cmdPrevious");
  auto* next = Find<QPushButton>(window, "cmdNext");
  auto* number = Find<QLineEdit>(window, "txtTipNumber");
  EXPECT_EQ(number->text(), "4");
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(number->text(), "5");
  EXPECT_FALSE(next->isEnabled());
  EXPECT_EQ(model.next_tip(), "2");

  number->clear();
  // 99 lies beyond the five tips, so the model stays at 5 and the field itself is corrected to
  // show 5.
  QTest::keyClicks(number, "99");
  EXPECT_EQ(number->text(), "5");
  EXPECT_EQ(Find<QLabel>(window, "lblCaption")->text(), "Caption 5");

  // Selecting the text lets the typed 1 replace the 5; added to it, the number would be out of
  // range and end at 5 again.
  number->selectAll();
  QTest::keyClicks(number, "1");
  EXPECT_FALSE(previous->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  // Two steps forward and one back from tip 1 go 2, 3, 2, so the next start shows 3.
  QTest::mouseClick(next, Qt::LeftButton);
  QTest::mouseClick(next, Qt::LeftButton);
  QTest::mouseClick(previous, Qt::LeftButton);
  EXPECT_EQ(model.current(), 2);
  EXPECT_EQ(model.next_tip(), "3");
}

TEST_F(FrmTipsTest, CheckBoxAndCloseReportTheSettings) {
  TipsModel model("Y");
  FrmTips window(&model, path_, "1");
  // A window that was never shown is not visible either, so without this the last check would
  // prove nothing.
  window.show();
  // A spy records only signals emitted after it was made, so it has to be in place before the
  // click on Close.
  QSignalSpy closing(&window, &FrmTips::closing);
  QTest::mouseClick(Find<QCheckBox>(window, "chkShowAtStart"), Qt::LeftButton);
  EXPECT_EQ(model.startup(), "N");
  QTest::mouseClick(Find<QPushButton>(window, "cmdClose"), Qt::LeftButton);
  EXPECT_EQ(closing.count(), 1);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(FrmTipsTest, MissingFileShowsErrorEntryWithButtonsDisabled) {
  TipsModel model("Y");
  // The start number 3 has no effect when no tips could be loaded; the error entry shows instead.
  FrmTips window(&model, "/nonexistent/tips.txt", "3");
  EXPECT_EQ(Find<QLabel>(window, "lblCaption")->text(), "Error!");
  EXPECT_EQ(Find<QPlainTextEdit>(window, "txtTip")->toPlainText(),
            "Hintboard texts '/nonexistent/tips.txt' not found.");
  EXPECT_FALSE(Find<QPushButton>(window, "cmdNext")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>(window, "cmdPrevious")->isEnabled());
}

}  // namespace
}  // namespace mv
