// The configuration window on the offscreen platform: Show Configuration
// opens it over the control's channels, OK hands an edited formula to the
// control, a formula that does not compile keeps the window open with the
// control's fault, and Cancel changes nothing.
#include "controls/vchannel/qt/configuration_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "controls/vchannel/vchannel.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

ChannelConfigurationDialog* OpenDialog() {
  return qobject_cast<ChannelConfigurationDialog*>(QApplication::activeModalWidget());
}

TEST(ChannelConfigurationDialogTest, OkHandsTheEditedFormulaToTheControl) {
  TestApplication();
  VChannel control;
  int32_t first = 0;
  int32_t second = 0;
  std::string error;
  ASSERT_TRUE(control.AddFormula("VChannel1", "0", &first, &error)) << error;
  ASSERT_TRUE(control.AddFormula("VChannel2", "1", &second, &error)) << error;
  InstallConfigurationDialog(&control, nullptr);

  // Cancel: nothing changes.
  QTimer::singleShot(0, [] {
    auto* dialog = OpenDialog();
    ASSERT_NE(nullptr, dialog);
    dialog->table()->item(0, ChannelConfigurationDialog::kFormula)->setText("7");
    dialog->findChild<QPushButton*>("CancelButton")->click();
  });
  control.ShowConfiguration();
  EXPECT_EQ("0", control.Formula(first));

  bool shown_fault = false;
  QTimer::singleShot(0, [&shown_fault] {
    auto* dialog = OpenDialog();
    ASSERT_NE(nullptr, dialog);
    QTableWidget* table = dialog->table();
    ASSERT_EQ(2, table->rowCount());
    EXPECT_EQ("VChannel2", table->item(1, ChannelConfigurationDialog::kName)->text());
    EXPECT_EQ("1", table->item(1, ChannelConfigurationDialog::kFormula)->text());
    // A formula that does not compile: the window stays with the fault.
    table->item(1, ChannelConfigurationDialog::kFormula)->setText("VChannel1 *");
    dialog->findChild<QPushButton*>("OKButton")->click();
    shown_fault = dialog->isVisible() && !dialog->fault()->text().isEmpty();
    table->item(1, ChannelConfigurationDialog::kFormula)->setText("VChannel1 * 2");
    table->item(1, ChannelConfigurationDialog::kUnits)->setText("kN");
    dialog->grab().save(QDir::current().filePath("vchannel_configuration.png"));
    dialog->findChild<QPushButton*>("OKButton")->click();
  });
  control.ShowConfiguration();
  EXPECT_TRUE(shown_fault);
  EXPECT_EQ("0", control.Formula(first));
  EXPECT_NE(std::string::npos, control.Formula(second).find("VChannel1"));
  EXPECT_EQ("kN", control.Units(2));
}

}  // namespace
}  // namespace mv
