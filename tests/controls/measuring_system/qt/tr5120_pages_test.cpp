// The channel page of TR5120Ctrl in the property frame on the offscreen
// platform: a channel window of the control opens the frame over its
// channels, and a change reaches every one of them.
#include "common/language.h"
#include "controls/measuring_system/qt/tr5120_pages.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QLineEdit>
#include <QPushButton>

#include "controls/core/property_frame_opener.h"
#include "controls/core/qt/fields_page.h"
#include "controls/core/qt/property_frame.h"
#include "controls/measuring_system/qt/tr5120_system_page.h"
#include "tests/controls/measuring_system/measuring_system_test_support.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

using namespace tr5120;

// Drives the property pages without showing a window: each test installs an opener, and
// ShowPropertyPage calls it with the caption and the objects to edit. The opener builds a
// PropertyFrame on the stack, works its widgets and clicks a button, and its return value tells
// the control whether the window was accepted. The tests then read the result back through the
// control's own properties. The opener is shared by the whole process, so it is cleared after each
// test.
class Tr5120PagesTest : public ModularBusTest {
 protected:
  static void SetUpTestSuite() {
    TestApplication();
    RegisterTr5120PropertyPages();
  }
  // The openers capture locals of the test by reference, so none may stay installed after the test
  // body has returned.
  void TearDown() override { SetPropertyFrameOpener({}); }
};

TEST_F(Tr5120PagesTest, ChannelWindowEditsEveryChannelItNames) {
  auto control = Scanned();
  int frames = 0;
  SetPropertyFrameOpener([&](const std::string& caption,
                             const std::vector<std::shared_ptr<ControlObject>>& objects) {
    ++frames;
    PropertyFrame frame(nullptr, QString::fromStdString(caption), objects, kLanguageEnglish);
    EXPECT_EQ(1, frame.PageCount());
    // An expectation does not stop the lambda, and a fatal assertion cannot be used where a bool
    // is returned, so this return keeps Page(0) from being reached without a page.
    if (frame.PageCount() != 1) return false;
    auto* page = static_cast<FieldsPage*>(frame.Page(0));
    EXPECT_EQ("", static_cast<QLineEdit*>(page->Editor(0))->text().toStdString());  // no own name
    static_cast<QDoubleSpinBox*>(page->Editor(6))->setValue(2.5);  // k-factor
    frame.grab().save("tr5120_channel_page.png");
    frame.OkButton()->click();
    return true;
  });
  // The target text below holds these two as port, address, channel and mux, four numbers for each
  // channel.
  const ChannelAt first{0, 2, 0, 0}, second{0, 2, 1, 4};
  ASSERT_EQ(S_OK, Call(*control, kShowPropertyPage, {Variant("Cor_1"), Variant("0,2,0,0,0,2,1,4")}).hr);
  EXPECT_EQ(1, frames);
  EXPECT_EQ(Variant(2.5f), At(*control, kKFactor, first).value);
  EXPECT_EQ(Variant(2.5f), At(*control, kKFactor, second).value);
  EXPECT_EQ(Variant(2.0f), At(*control, kKFactor, {0, 2, 0, 1}).value);  // not named
  EXPECT_EQ(Variant(false), Call(*control, kDialogCancelled).value);

  // A module window names every channel in use of the module.
  size_t named = 0;
  SetPropertyFrameOpener([&](const std::string&, const std::vector<std::shared_ptr<ControlObject>>& objects) {
    named = objects.size();
    return true;
  });
  // The module at A1 has four channels; with channel 2 out of use, the target "*A1" hands three
  // objects to the opener.
  ASSERT_EQ(S_OK, At(*control, kChannelInUse, {0, 1, 2, 0}, {Variant(false)}).hr);
  ASSERT_EQ(S_OK, Call(*control, kShowPropertyPage, {Variant("Cor_1"), Variant("*A1")}).hr);
  EXPECT_EQ(3u, named);
}

// The system window: a frame over the system page, which offers the free
// systems and lists the modules of the one chosen. OK binds that one,
// Cancel binds none and reports the window cancelled.
TEST_F(Tr5120PagesTest, SystemWindowBindsTheChosenSystemOrNoneOnCancel) {
  struct Row {
    const char* what;
    std::string used;       // the ShowPropertyPage target
    int choose;             // the combo index to choose, -1 none
    bool ok;                // OK, else Cancel
    int16_t bound;          // DriverNumber afterwards
    bool cancelled;         // DialogCancelled afterwards
  };
  // With nothing taken, the combo offers systems 1 and 2, so index 1 is system 2. In the last row
  // both are taken: even OK then binds nothing and counts as cancelled.
  const Row rows[] = {
      {"OK as shown", "!", -1, true, 1, false},
      {"the second system", "!", 1, true, 2, false},
      {"Cancel", "!", 1, false, 0, true},
      {"nothing free", "!1,2", -1, true, 0, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row needs a control of its own, since DriverNumber must still be 0 where nothing gets
    // bound.
    auto control = Make();
    QStringList shown_modules;
    bool none_shown = false;
    SetPropertyFrameOpener([&](const std::string& caption,
                               const std::vector<std::shared_ptr<ControlObject>>& objects) {
      PropertyFrame frame(nullptr, QString::fromStdString(caption), objects, kLanguageEnglish);
      EXPECT_EQ("Cor_1", frame.windowTitle().toStdString());
      auto* page = frame.PageCount() == 1 ? qobject_cast<Tr5120SystemPage*>(frame.Page(0)) : nullptr;
      EXPECT_NE(nullptr, page);
      if (page == nullptr) return false;
      EXPECT_EQ("Corvalo 2600", page->Title().toStdString());
      // The choice has to precede the loop below, because it replaces the modules in the list.
      if (row.choose >= 0) page->driver_box()->setCurrentIndex(row.choose);
      for (int i = 0; i < page->module_list()->count(); ++i) {
        shown_modules << page->module_list()->item(i)->text();
      }
      // The frame is never shown, so isVisible() would be false for each widget in it; isHidden()
      // tells only whether the label itself was hidden.
      none_shown = !page->none_label()->isHidden();
      if (row.choose == 1 && row.ok) frame.grab().save("tr5120_system_page.png");
      (row.ok ? frame.OkButton() : frame.CancelButton())->click();
      return frame.result() == QDialog::Accepted;
    });
    ASSERT_EQ(S_OK, Call(*control, kShowPropertyPage, {Variant("Cor_1"), Variant(row.used)}).hr);
    EXPECT_EQ(Variant(row.bound), Call(*control, kDriverNumber).value);
    EXPECT_EQ(Variant(row.cancelled), Call(*control, kDialogCancelled).value);
    EXPECT_EQ(row.used == "!1,2", none_shown);
    // Holds for the cancelled row too: the list follows the combo at once, before OK or Cancel.
    if (row.choose == 1) {
      EXPECT_EQ(QStringList{"A1: DC (Slot 1)"}, shown_modules);
    } else if (row.used == "!") {
      EXPECT_EQ((QStringList{"A1: DC, S/G (Slot 1)", "A2: Mux S/G (Slot 2)", "A3: DI, DO (Slot 3)",
                             "B0: S/G, LVDT (Slot 4)"}),
                shown_modules);
    }
  }
}

// The page speaks the control's language.
TEST_F(Tr5120PagesTest, SystemPageSpeaksTheControlsLanguage) {
  auto control = Make();
  // Set before the window opens, as the page takes its texts while the frame is being built.
  ASSERT_EQ(S_OK, Call(*control, kLanguageId, {Variant(int32_t{kLanguageGerman})}).hr);
  QString label, line;
  SetPropertyFrameOpener([&](const std::string& caption,
                             const std::vector<std::shared_ptr<ControlObject>>& objects) {
    PropertyFrame frame(nullptr, QString::fromStdString(caption), objects, kLanguageGerman);
    auto* page = qobject_cast<Tr5120SystemPage*>(frame.Page(0));
    EXPECT_NE(nullptr, page);
    if (page == nullptr) return false;
    label = page->findChild<QLabel*>("lblDriverNumber")->text();
    line = page->module_list()->item(0)->text();
    // The texts are all this test needs, so it reports the window as not accepted;
    // ShowPropertyPage still returns S_OK.
    return false;
  });
  ASSERT_EQ(S_OK, Call(*control, kShowPropertyPage, {Variant("Cor_1"), Variant("!")}).hr);
  EXPECT_EQ("Treibernummer:", label.toStdString());
  EXPECT_EQ("A1: DC, DMS (Steckplatz 1)", line.toStdString());
}

}  // namespace
}  // namespace mv
