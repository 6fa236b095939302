// Insert > Add Corvalo 2600 in the main window on the offscreen platform:
// the command adds a measuring system bound to the simulated hardware.
#include <gtest/gtest.h>

#include <QAction>

#include <memory>

#include "app/devices/measuring_system/measuring_system_family.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/frm_main.h"
#include "app/settings_device_tables.h"
#include "app/settings_menu_document.h"
#include "controls/measuring_system/modular_bus.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "tests/app/insert_menu_fixture.h"
#include "tests/app/document/logging_fakes.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// The simulated bus and the family over it, made before the configuration
// the family is plugged into.
struct MeasuringSystemBench {
  ManualClock clock_;
  std::shared_ptr<ModularBus> bus_ = std::make_shared<ModularBus>(clock_);
  ControlRegistry controls_;
  // The family plugged in as the program does it, over the test's bus.
  MeasuringSystemFamily family_{bus_, &controls_};

  DocumentServices Services() {
    DocumentServices services;
    family_.Plug(&services.families);
    return services;
  }
};

class AddMeasuringSystemTest : public MeasuringSystemBench, public InsertMenuWindowTest {
 protected:
  AddMeasuringSystemTest() : InsertMenuWindowTest("am", Services()) {
    bus_->AddRack(1);
    EXPECT_EQ(S_OK, bus_->SetModule(1, {0, 1}, {kModuleAnalog, 0x21, 1}));
    EXPECT_EQ(S_OK, bus_->SetModule(1, {0, 2}, {kModuleMuxStrain, 0, 2}));
    family_.SetDocument(&configuration_);
  }
};

TEST_F(AddMeasuringSystemTest, InsertMenuAddsASystemOnTheSimulatedBus) {
  FrmMain& window = Window();
  QAction* add = window.action("mnuAddTR5120Device");
  ASSERT_NE(nullptr, add);
  EXPECT_EQ("Add Corvalo 2600", add->text().toStdString());
  add->trigger();
  const auto system = configuration_.TR5120s(0);
  ASSERT_NE(nullptr, system);
  EXPECT_EQ("Cor_1", system->Name());
  EXPECT_EQ(1, system->DriverNumber());
  EXPECT_EQ(4 + 32, system->TotalChannelCount());
  EXPECT_EQ(1, changed_);

  // A second one finds no free system: its window counts as cancelled and
  // it is removed again.
  add->trigger();
  EXPECT_EQ(nullptr, configuration_.TR5120s(1));
  EXPECT_EQ(1, configuration_.nTR5120Count());
  window.grab().save(QString::fromStdString(home_ + "/../add_measuring_system.png"));
}

}  // namespace
}  // namespace mv
