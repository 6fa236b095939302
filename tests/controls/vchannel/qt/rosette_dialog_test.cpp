// The rosette dialog on the offscreen platform: it proposes what the control
// proposes, offers only the outputs the chosen kind provides, refuses what
// cannot be built and hands the rosette to the control.
#include "controls/vchannel/qt/rosette_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include "controls/vchannel/vchannel.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

const std::vector<RosetteGauge> kGauges{{101, "Gauge_1"}, {102, "Gauge_2"}, {103, "Gauge_3"}};

std::vector<int> Checked(const QListWidget* list) {
  std::vector<int> outputs;
  for (int row = 0; row < list->count(); ++row) {
    if (list->item(row)->checkState() == Qt::Checked) {
      outputs.push_back(list->item(row)->data(Qt::UserRole).toInt());
    }
  }
  return outputs;
}

// A server that numbers the outputs of the rosettes it is asked for.
class NumberingSink final : public VirtualChannelSink {
 public:
  int32_t SourcePart() override { return 0x0A000000; }
  bool DefineChannel(VirtualChannelSpec*) override { return true; }
  bool DefineRosette(const RosetteDefinition& rosette,
                     std::vector<std::pair<int16_t, int32_t>>* outputs) override {
    ++requests;
    outputs->clear();
    for (int16_t k = 1; k <= kRosetteOutputCount; ++k) {
      if (!rosette.names[k - 1].empty()) outputs->emplace_back(k, 0x0A000000 + k);
    }
    return true;
  }
  std::vector<RosetteGauge> PossibleRosetteInputs() override { return kGauges; }
  void RemoveChannel(int32_t) override {}
  bool LatestValue(int32_t, VirtualValue*) override { return false; }
  bool SetOutput(int32_t, double) override { return false; }
  int requests = 0;
};

class RosetteDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }
};

TEST_F(RosetteDialogTest, OffersTheOutputsOfTheChosenKindAndRefusesWhatCannotBeBuilt) {
  RosetteDialog dialog(DefaultRosette(kRosetteRectangular, {101, 102, 103}, "Rosette2"), kGauges,
                       nullptr);
  dialog.show();
  EXPECT_EQ("Rosette2", dialog.stem()->text().toStdString());
  EXPECT_EQ("Gauge_3", dialog.gauge(2)->currentText().toStdString());
  EXPECT_EQ((std::vector<int>{7, 8, 9, 10, 11, 15}), Checked(dialog.outputs()));
  dialog.grab().save("rosette_dialog.png");

  // A tee has no gauge C and none of these outputs: it starts with its own.
  dialog.type()->setCurrentIndex(dialog.type()->findData(kRosetteTee));
  EXPECT_FALSE(dialog.gauge(2)->isEnabled());
  EXPECT_FALSE(dialog.outputs()->item(6)->flags() & Qt::ItemIsEnabled);  // eps1
  EXPECT_EQ((std::vector<int>{12, 13}), Checked(dialog.outputs()));

  auto* ok = dialog.findChild<QPushButton*>("OKButton");
  dialog.gauge(1)->setCurrentIndex(0);  // gauge B = gauge A
  ok->click();
  EXPECT_EQ("The rosette needs gauges A and B", dialog.fault()->text().toStdString());
  dialog.gauge(1)->setCurrentIndex(1);
  dialog.stem()->setText("  ");
  ok->click();
  EXPECT_EQ("Give the rosette's channels a name.", dialog.fault()->text().toStdString());
  dialog.stem()->setText("Arm\nleft");
  dialog.kt()->setValue(0);
  ok->click();
  ASSERT_EQ(QDialog::Accepted, dialog.result());
  const RosetteDefinition& rosette = dialog.definition();
  EXPECT_EQ(kRosetteTee, rosette.parameters.type);
  EXPECT_EQ(0, rosette.parameters.kt);
  EXPECT_EQ((std::array<int32_t, 3>{101, 102, 0}), rosette.gauges);
  EXPECT_EQ("Arm left_sigmaX", rosette.names[11]);
  EXPECT_EQ("Arm left_sigmaY", rosette.names[12]);
  EXPECT_EQ("", rosette.names[3]);
}

TEST_F(RosetteDialogTest, AddRosetteChannelDefinesWhatTheDialogAccepts) {
  NumberingSink sink;
  VChannel control;
  control.SetSink(&sink);
  InstallRosetteDialog(&control, nullptr);
  // Cancelled: nothing is asked of the server.
  QTimer::singleShot(0, [] { static_cast<QDialog*>(QApplication::activeModalWidget())->reject(); });
  control.AddRosetteChannel();
  EXPECT_EQ(0, sink.requests);
  EXPECT_EQ(0, control.ChannelCount());

  QTimer::singleShot(0, [] {
    auto* dialog = static_cast<RosetteDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(nullptr, dialog);
    // The server's strain channels are proposed as the gauges.
    EXPECT_EQ("Gauge_1", dialog->gauge(0)->currentText().toStdString());
    dialog->outputs()->item(14)->setCheckState(Qt::Unchecked);  // no sigmaV
    dialog->findChild<QPushButton*>("OKButton")->click();
  });
  control.AddRosetteChannel();
  EXPECT_EQ(1, sink.requests);
  ASSERT_EQ(5, control.ChannelCount());
  EXPECT_EQ("Rosette1_eps1", control.Name(1));
  EXPECT_EQ(0x0A000007, control.ChannelId(1));
  EXPECT_EQ(0x0A000007, control.CurrentChannel());
}

}  // namespace
}  // namespace mv
