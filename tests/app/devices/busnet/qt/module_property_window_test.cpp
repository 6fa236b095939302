// The property windows of the module network and the e.gate, offscreen.
#include "app/devices/busnet/qt/module_property_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include "controls/busnet/egate_ctrl.h"
#include "controls/busnet/gantner_ism_bridge.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class ModulePropertyWindowTest : public ::testing::Test {
 protected:
  // Qt needs the application object before the first widget is made.
  static void SetUpTestSuite() { TestApplication(); }

  ManualClock clock_;
  std::shared_ptr<BusnetSimulation> simulation_ = std::make_shared<BusnetSimulation>(clock_);
};

// The network window starts empty and fills its table only when the read button is clicked. That
// read goes into the control, so the module window made afterwards on the same control has its
// rows at once and offers no read button.
TEST_F(ModulePropertyWindowTest, NetworkWindowReadsTheHardwareAndModuleWindowShowsItsChannels) {
  auto ism = GantnerIsmBridge::Create(simulation_);
  ModulePropertyWindow network(*ism, ModuleNetworkCtrl::Window::kNetwork, "ISM/e.bloxx Network");
  EXPECT_EQ(0, network.table()->rowCount());
  network.read_button()->click();
  EXPECT_EQ(6, network.table()->rowCount());
  network.grab().save("busnet_ism_window.png");
  // The window takes no module number. It shows the module selected in the control, so the
  // selection must come before the window is made.
  ism->SetSelectedModule(2);
  ModulePropertyWindow module(*ism, ModuleNetworkCtrl::Window::kModule, "net");
  EXPECT_EQ(3, module.table()->rowCount());
  EXPECT_EQ(nullptr, module.read_button());
}

TEST_F(ModulePropertyWindowTest, ChannelWindowChangesNameUnitsAndDescription) {
  auto egate = EGateCtrl::Create(simulation_);
  egate->ReadHardware();
  // The selection takes a channel's identifier, not its index, so index 3 is translated first.
  egate->SetSelectedChannel(egate->ChnID(3));
  ModulePropertyWindow window(*egate, ModuleNetworkCtrl::Window::kChannel, "gate");
  EXPECT_EQ("Strain_2", window.name()->text().toStdString());
  // The tab turns into a space when Apply writes the name to the control.
  window.name()->setText("Beam\tright");
  window.units()->setText("um/m");
  window.description()->setText("east side");
  window.Apply();
  EXPECT_EQ("Beam right", egate->Channel(3).name);
  EXPECT_EQ("um/m", egate->Channel(3).units);
  EXPECT_EQ("east side", egate->Channel(3).description);
  // No channel has this identifier, so the window has nothing to edit and must open disabled.
  egate->SetSelectedChannel(12345);
  ModulePropertyWindow unknown(*egate, ModuleNetworkCtrl::Window::kChannel, "gate");
  EXPECT_FALSE(unknown.isEnabled());
}

}  // namespace
}  // namespace mv
