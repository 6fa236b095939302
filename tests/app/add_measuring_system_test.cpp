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
#include "tests/app/test_form_services.h"
#include "tests/app/document/logging_fakes.h"
#include "tests/app/shell/shell_fakes.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

class AddMeasuringSystemTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TestApplication(); }

  AddMeasuringSystemTest() : settings_(home_), registry_(home_) {
    ResetDocumentContext();
    bus_->AddRack(1);
    EXPECT_EQ(S_OK, bus_->SetModule(1, {0, 1}, {kModuleAnalog, 0x21, 1}));
    EXPECT_EQ(S_OK, bus_->SetModule(1, {0, 2}, {kModuleMuxStrain, 0, 2}));
    family_.SetDocument(&configuration_);
  }
  ~AddMeasuringSystemTest() override {
    if (window_ != nullptr) window_->close();
    window_.reset();
    commands_.reset();
    form_.reset();
    ResetDocumentContext();
  }

  FrmMain& Window() {
    window_ = std::make_unique<FrmMain>();
    form_ = std::make_unique<MainForm>(
        TestFormServices(&state_, &document_, &prompter_,
                         &settings_, &hub_, window_.get(), FormViews::kNone));
    commands_ = std::make_unique<MenuCommands>(MenuCommandServices{
        form_.get(), &document_, &menu_document_, &hub_, &prompter_, &registry_, window_.get(),
        {}});
    window_->SetCommands(commands_.get(), &add_device_, WindowHooks{});
    window_->Attach(form_.get(), 0);
    window_->show();
    return *window_;
  }

  ScopedTempDir home_dir_{"am"};
  const std::string home_ = home_dir_.path();
  UserSettings settings_;
  Registry registry_;
  StartState state_;
  FakeDocument document_;
  ScriptedPrompter prompter_;
  FakeHub hub_;
  ManualClock clock_;
  std::shared_ptr<ModularBus> bus_ = std::make_shared<ModularBus>(clock_);
  ControlRegistry controls_;
  // The family plugged in as the program does it, over the test's bus.
  MeasuringSystemFamily family_{bus_, &controls_};
  clsSettings configuration_{[this] {
    DocumentServices services;
    family_.Plug(&services.families);
    return services;
  }()};
  SettingsMenuDocument menu_document_{&configuration_, MeasurementDialogs{}};
  SettingsDeviceTables tables_{&configuration_};
  int changed_ = 0;
  AddDeviceCommands add_device_{&tables_, [this] { ++changed_; }, [] {}};
  std::unique_ptr<FrmMain> window_;
  std::unique_ptr<MainForm> form_;
  std::unique_ptr<MenuCommands> commands_;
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
