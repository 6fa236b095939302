// Insert > Add of the bus-network family in the main window, offscreen.
#include <gtest/gtest.h>

#include <QAction>

#include "app/devices/busnet/busnet_family.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/document_adapters/settings_device_tables.h"
#include "app/main_window/frm_main.h"
#include "tests/testing/test_application.h"

namespace mv {
namespace {

// Connects the insert commands to a window in layers: the family plugs into the settings, the
// tables wrap the settings, and the commands act on the tables. Members are destroyed in reverse
// order, so each layer goes before the one it points to.
class BusnetAddDeviceTest : public ::testing::Test {
 protected:
  // window_ is a fixture member and is built before SetUp runs; a Qt widget needs the application
  // object by then.
  static void SetUpTestSuite() { TestApplication(); }
  void SetUp() override {
    ResetDocumentContext();
    DocumentServices services;
    family_.Plug(&services.families);
    settings_ = std::make_unique<clsSettings>(std::move(services));
    tables_ = std::make_unique<SettingsDeviceTables>(settings_.get());
    // The first callback counts reported changes in changed_; the second does nothing here.
    add_ = std::make_unique<AddDeviceCommands>(tables_.get(), [this] { ++changed_; }, [] {});
    window_.SetCommands(nullptr, add_.get(), {});
  }
  void TearDown() override {
    // The window got a raw pointer to add_, so it is taken back while the commands still exist.
    window_.SetCommands(nullptr, nullptr, {});
    ResetDocumentContext();
  }

  // Declared before family_, whose initializer builds the simulation on this clock.
  ManualClock clock_;
  BusnetFamily family_{std::make_shared<BusnetSimulation>(clock_)};
  std::unique_ptr<clsSettings> settings_;
  std::unique_ptr<SettingsDeviceTables> tables_;
  std::unique_ptr<AddDeviceCommands> add_;
  int changed_ = 0;
  FrmMain window_;
};

TEST_F(BusnetAddDeviceTest, InsertAddBusNetworkAddsAScannedNetwork) {
  window_.action("mnuAddNodrexDevice")->trigger();
  const auto network = settings_->Nodrexs(0);
  ASSERT_NE(nullptr, network);
  EXPECT_EQ("Tenrix Network", network->Name());
  EXPECT_EQ(10, network->TotalChannelCount());
  EXPECT_GE(changed_, 1);
  window_.action("mnuAddNodrexDevice")->trigger();
  EXPECT_NE(nullptr, settings_->Nodrexs(1));
  // Its channels are the document's channels.
  std::vector<int32_t> ids;
  // Two networks of 10 channels each.
  EXPECT_EQ(20, settings_->GetAllChannelIDs(&ids));
  EXPECT_NE(nullptr, settings_->GetChannelByID(ids[0]));
}

TEST_F(BusnetAddDeviceTest, InsertAddsTheGantnerNetworkAndEGates) {
  window_.action("mnuAddGantner")->trigger();
  const auto network = settings_->Gantners(0);
  ASSERT_NE(nullptr, network);
  EXPECT_EQ("ISM/e.bloxx Network", network->Name());
  EXPECT_EQ(6, network->TotalChannelCount());
  window_.action("mnuAddEGate")->trigger();
  window_.action("mnuAddEGate")->trigger();
  const auto second = settings_->EGates(1);
  ASSERT_NE(nullptr, second);
  EXPECT_EQ(5, second->TotalChannelCount());
  std::vector<int32_t> ids;
  // 6 channels of the Gantner network and 5 from each of two e.gates, so ids[15] is the last one.
  EXPECT_EQ(16, settings_->GetAllChannelIDs(&ids));
  const ChannelPtr channel = settings_->GetChannelByID(ids[15]);
  ASSERT_NE(nullptr, channel);
  EXPECT_EQ(kChannelTypeGantner, channel->ChannelType());
  window_.grab().save("busnet_insert_add.png");
}

}  // namespace
}  // namespace mv
