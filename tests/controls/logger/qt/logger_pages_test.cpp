/*
 * Operates the property pages as a user would, then checks through the controls and the bus what
 * the OK button changed. A PropertyFrame is built over one or more controls, a widget on its page
 * gets a new value, and OK writes it back. The pages work on the same simulated bus as the other
 * control tests.
 */
#include "common/language.h"
#include "controls/logger/qt/logger_connection_page.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>

#include "controls/core/qt/fields_page.h"
#include "controls/core/qt/property_frame.h"
#include "tests/controls/logger/logger_test_support.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class LoggerPagesTest : public LoggerBusTest {
 protected:
  // Qt needs an application object before any widget exists, and the frames find their pages by
  // registration, so both are set up once ahead of the first test.
  static void SetUpTestSuite() {
    TestApplication();
    RegisterLoggerPropertyPages();
  }
};

TEST_F(LoggerPagesTest, PageMovesTheLoggerToANewAddressTheHostCanDetect) {
  EventLog log;
  auto logger = Logger(kVantrel, 4, &log);
  bus_->Poll();
  const Variant before = Get(*logger, kd7400::kAddress);
  {
    PropertyFrame frame(nullptr, "Vantrel 1234", {logger}, kLanguageEnglish);
    ASSERT_EQ(1, frame.PageCount());
    // The cast is unchecked and relies on the logger control having the connection page as its
    // only page.
    auto* page = static_cast<LoggerConnectionPage*>(frame.Page(0));
    EXPECT_EQ("SIM1", page->port()->currentText());
    EXPECT_EQ(3, page->address()->value());
    page->address()->setValue(9);
    frame.grab().save("logger_connection_page.png");
    frame.OkButton()->click();
    EXPECT_EQ(QDialog::Accepted, frame.result());
  }
  const Variant after = Get(*logger, kd7400::kAddress);
  EXPECT_NE(before, after);
  EXPECT_EQ(Variant(int16_t{9}), after);
  SimLogger moved;
  EXPECT_TRUE(bus_->Inspect(BusKey{1, 1, 9}, &moved));
  EXPECT_FALSE(bus_->Inspect(kVantrel, &moved));
  // The host selects the logger again at its new address: still connected.
  log.events.clear();
  // The address read back from the control is passed on unchanged, as a host would do it. Status 2
  // then shows that the logger answers there.
  ASSERT_EQ(S_OK, Call(*logger, kd7400::kSelect, {Variant(int32_t{1}), Variant(int32_t{1}), after}).hr);
  bus_->Poll();
  ASSERT_EQ(1u, log.events.size());
  EXPECT_EQ(Variant(int16_t{2}), log.events[0].args[0].value);

  // Choosing "Not connected" changes the port the host reads back.
  PropertyFrame frame(nullptr, "Vantrel 1234", {logger}, kLanguageEnglish);
  auto* page = static_cast<LoggerConnectionPage*>(frame.Page(0));
  // Entry 0 of the port list stands for no connection, and the control then reports communication
  // type -1.
  page->port()->setCurrentIndex(0);
  frame.OkButton()->click();
  EXPECT_EQ(Variant(int32_t{-1}), Get(*logger, kd7400::kCommType));
}

TEST_F(LoggerPagesTest, OneFrameEditsSeveralCardChannels) {
  auto first = Card(kTx2bProgId, kVantrel, 1, 1);
  auto second = Card(kTx2bProgId, kVantrel, 1, 2);
  ASSERT_EQ(S_OK, Put(*second, 11, Variant("mm")));
  PropertyFrame frame(nullptr, "TX_Amp_3.0.0, TX_Amp_3.0.1", {first, second}, kLanguageEnglish);
  ASSERT_EQ(1, frame.PageCount());
  auto* page = static_cast<FieldsPage*>(frame.Page(0));
  // Field widgets are named "field" plus the DISPID they edit, so this is the editor of property
  // 9.
  auto* range = static_cast<QDoubleSpinBox*>(page->findChild<QWidget*>("field9"));
  ASSERT_NE(nullptr, range);
  // Only the edited field may be written to both channels. The unit differs between them and must
  // survive OK on each.
  range->setValue(2.5);
  frame.grab().save("tx2b_page.png");
  frame.OkButton()->click();
  EXPECT_EQ(Variant(2.5f), Get(*first, 9));
  EXPECT_EQ(Variant(2.5f), Get(*second, 9));
  EXPECT_EQ(Variant("mm"), Get(*second, 11));  // not edited: stays the channel's own

  auto input = Card(kRvcProgId, kVantrel, 3, 1);
  PropertyFrame rvc_frame(nullptr, "TX4V_3.2.0", {input}, kLanguageEnglish);
  ASSERT_EQ(1, rvc_frame.PageCount());
}

}  // namespace
}  // namespace mv
