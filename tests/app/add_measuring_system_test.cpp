// Insert > Add Corvalo 2600 in the main window on the offscreen platform:
// the command adds a measuring system, opens its property window and binds
// it to the simulated hardware, or takes it out again when the window is
// cancelled.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include <functional>

#include <memory>

#include "app/devices/measuring_system/measuring_system_family.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_device_tables.h"
#include "app/document_adapters/settings_menu_document.h"
#include "app/main_window/frm_main.h"
#include "common/language.h"
#include "controls/core/property_frame_opener.h"
#include "controls/core/qt/property_frame.h"
#include "controls/measuring_system/modular_bus.h"
#include "controls/measuring_system/qt/tr5120_pages.h"
#include "controls/measuring_system/qt/tr5120_system_page.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "tests/app/document/logging_fakes.h"
#include "tests/app/insert_menu_fixture.h"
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
  ~AddMeasuringSystemTest() override { SetPropertyFrameOpener({}); }

  // Property frames over the main window, as the program opens them.
  void OpenFramesOverTheWindow(FrmMain& window) {
    RegisterTr5120PropertyPages();
    SetPropertyFrameOpener([&window](const std::string& caption,
                                     const std::vector<std::shared_ptr<ControlObject>>& objects) {
      return ShowPropertyFrame(&window, QString::fromStdString(caption), objects, kLanguageEnglish);
    });
  }

  // Triggers `item` and runs `act` on the property frame it opens; false
  // when none opened.
  static bool TriggerWithFrame(QAction* item, const std::function<void(PropertyFrame&)>& act) {
    bool opened = false;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      if (auto* frame = qobject_cast<PropertyFrame*>(QApplication::activeModalWidget())) {
        opened = true;
        act(*frame);
      }
    });
    timer.start(0);
    item->trigger();
    return opened;
  }
};

// The property window opens over the new system: OK keeps it bound to the
// system its page shows, Cancel takes it out again (the document stays
// changed).
TEST_F(AddMeasuringSystemTest, PropertyWindowOpensAndCancelRemovesTheSystem) {
  bus_->AddRack(2);
  ASSERT_EQ(S_OK, bus_->SetModule(2, {0, 1}, {kModuleAnalog, 0x11, 1}));
  FrmMain& window = Window();
  OpenFramesOverTheWindow(window);
  QAction* add = window.action("mnuAddTR5120Device");
  ASSERT_NE(nullptr, add);
  EXPECT_TRUE(TriggerWithFrame(add, [this](PropertyFrame& frame) {
    EXPECT_EQ("Cor_1", frame.windowTitle().toStdString());
    EXPECT_NE(nullptr, configuration_.TR5120s(0));  // in the document while its window is open
    frame.grab().save(QString::fromStdString(home_ + "/../add_measuring_system_window.png"));
    frame.CancelButton()->click();
  }));
  EXPECT_EQ(nullptr, configuration_.TR5120s(0));
  EXPECT_EQ(0, configuration_.nTR5120Count());
  EXPECT_EQ(1, changed_);

  EXPECT_TRUE(TriggerWithFrame(add, [](PropertyFrame& frame) {
    auto* page = qobject_cast<Tr5120SystemPage*>(frame.Page(0));
    ASSERT_NE(nullptr, page);
    ASSERT_EQ(2, page->driver_box()->count());
    page->driver_box()->setCurrentIndex(1);
    frame.OkButton()->click();
  }));
  const auto system = configuration_.TR5120s(0);
  ASSERT_NE(nullptr, system);
  EXPECT_EQ("Cor_1", system->Name());
  EXPECT_EQ(2, system->DriverNumber());
  EXPECT_EQ(4, system->TotalChannelCount());  // system 2's one analog module

  // The next one is offered only system 1.
  EXPECT_TRUE(TriggerWithFrame(add, [](PropertyFrame& frame) {
    auto* page = qobject_cast<Tr5120SystemPage*>(frame.Page(0));
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(1, page->driver_box()->count());
    frame.OkButton()->click();
  }));
  ASSERT_NE(nullptr, configuration_.TR5120s(1));
  EXPECT_EQ("Cor_2", configuration_.TR5120s(1)->Name());
  EXPECT_EQ(1, configuration_.TR5120s(1)->DriverNumber());
}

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
