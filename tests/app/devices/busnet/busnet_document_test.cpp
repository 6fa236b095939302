// The family inside the document: records saved and loaded through the
// configuration file, the bus-scan questions and the channel commands.
#include <gtest/gtest.h>

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/busnet/egate_device.h"
#include "app/devices/busnet/gantner_device.h"
#include "app/devices/busnet/nodrex_device.h"
#include "app/document/channel_commands.h"
#include "app/document/settings.h"
#include "busnet_test_support.h"
#include "common/confirm.h"
#include "tests/app/document/fake_devices.h"
#include "tests/testing/temp_dir.h"

namespace mv::testing {
namespace {

class BusnetDocumentTest : public BusnetFixture {
 protected:
  std::unique_ptr<clsSettings> MakeDocument() {
    DocumentServices services;
    family_.Plug(&services.families);
    auto document = std::make_unique<clsSettings>(std::move(services));
    document->SetHost(&host_);
    return document;
  }

  BusnetFamily family_{simulation_};
  FakeHost host_;
  ScopedTempDir dir_{"bn"};
};

TEST_F(BusnetDocumentTest, ConfigurationRoundTripAsksForScansAndShowsTheProgress) {
  auto document = MakeDocument();
  auto network = family_.NewBusNetwork();
  ASSERT_TRUE(network->ShowPropertyFrame());
  network->SetName("Hall");
  document->SetNodrexs(2, network);
  auto gantner = family_.NewGantner();
  ASSERT_TRUE(gantner->ShowProperties());
  document->SetGantners(0, gantner);
  auto egate = family_.NewEGate();
  ASSERT_TRUE(egate->ShowProperties());
  document->SetEGates(3, egate);
  const std::string path = dir_.path() + "/plant.tvs";
  ASSERT_TRUE(document->StoreConfigurationToFile(path));

  auto loaded = MakeDocument();
  host_.answer = kAnswerYes;
  ASSERT_TRUE(loaded->LoadConfigurationFromFile(path, true)) << host_.messages.size();
  ASSERT_NE(nullptr, loaded->Nodrexs(2));
  EXPECT_EQ("Hall", loaded->Nodrexs(2)->Name());
  EXPECT_EQ(10, loaded->Nodrexs(2)->TotalChannelCount());
  ASSERT_NE(nullptr, loaded->Gantners(0));
  EXPECT_EQ(6, loaded->Gantners(0)->TotalChannelCount());
  ASSERT_NE(nullptr, loaded->EGates(3));
  EXPECT_EQ(5, loaded->EGates(3)->TotalChannelCount());
  // One question for the e.gates, one for the module network, and the
  // progress over both devices that now read their configuration.
  EXPECT_EQ(2u, host_.messages.size());
  EXPECT_EQ(2u, host_.progress_devices);
  EXPECT_TRUE(loaded->Gantners(0)->IsGettingConfiguration());
  EXPECT_EQ(21, loaded->TotalChannelCount());

  // Opened without questions (a file named on the command line, as
  // scripts/run.sh opens the demo): nothing is asked and nothing scans.
  auto quiet = MakeDocument();
  ASSERT_TRUE(quiet->LoadConfigurationFromFile(path, false));
  EXPECT_EQ(2u, host_.messages.size());
  EXPECT_FALSE(quiet->Gantners(0)->IsGettingConfiguration());
}

TEST_F(BusnetDocumentTest, ChannelCommandsReachTheDevices) {
  auto document = MakeDocument();
  auto network = std::dynamic_pointer_cast<clsNodrexDevice>(family_.NewBusNetwork());
  ASSERT_TRUE(network->ShowPropertyFrame());
  document->SetNodrexs(0, network);
  auto gantner = std::dynamic_pointer_cast<clsGantnerDevice>(family_.NewGantner());
  ASSERT_TRUE(gantner->ShowProperties());
  document->SetGantners(0, gantner);
  ChannelCommands commands(*document);
  const int32_t bus_id = network->NodrexControl().ChanID(0, 1, 2);
  const int32_t force = gantner->GetChannelByName("Force_1");
  const int32_t valve = gantner->GetChannelByName("Valve");
  std::vector<int32_t> selection = {bus_id, force};
  commands.ChannelsBalance(selection, 0);
  EXPECT_NEAR(0, network->NodrexControl().Value(0, 1, 2), 1e-6);
  EXPECT_NEAR(0, document->GetChannelByID(force)->CurrentValue(), 1e-9);
  EXPECT_TRUE(commands.IsChannelWritable(valve));
  EXPECT_TRUE(commands.SetChannelOutput(valve, 1.25));
  EXPECT_FALSE(commands.IsChannelWritable(bus_id));
  // Copy and paste between two bus-network channels.
  ASSERT_TRUE(network->NodrexControl().Edit(0, 1, 2, [](NodrexChannelState& s) { s.kfac = 2.3f; }));
  commands.ChannelCopySettingsToClipboard(bus_id);
  std::vector<int32_t> target = {network->NodrexControl().ChanID(0, 3, 1)};
  commands.ChannelsPasteSettingsFromClipboard(target);
  EXPECT_FLOAT_EQ(2.3f, network->NodrexControl().State(0, 3, 1).kfac);
  NodrexSettingsClipboard().reset();
  // Deleting a bus-network channel takes it out of use.
  std::vector<int32_t> doomed = {bus_id};
  commands.ChannelsDelete(doomed);
  EXPECT_FALSE(network->NodrexControl().InUse(0, 1, 2));
  EXPECT_EQ(nullptr, document->GetChannelByID(bus_id));
}

}  // namespace
}  // namespace mv::testing
