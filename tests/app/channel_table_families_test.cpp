// The channel table over the bus-network family's own devices on their
// simulated hardware: a bus network, the Gantner module network and an
// e.gate, as the program makes them.
#include <gtest/gtest.h>

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/busnet/nodrex_device.h"
#include "app/document/settings.h"
#include "tests/app/devices/busnet/busnet_test_support.h"
#include "tests/app/document/fake_devices.h"
#include "tests/app/views/display/serverless_channel_table.h"

namespace mv::testing {
namespace {

class ChannelTableFamiliesTest : public BusnetFixture {
 protected:
  void SetUp() override {
    BusnetFixture::SetUp();
    DocumentServices services;
    family_.Plug(&services.families);
    document_ = std::make_unique<clsSettings>(std::move(services));
    document_->SetHost(&host_);
    Program().settings = document_.get();
  }
  void TearDown() override {
    table_.reset();
    document_.reset();
    BusnetFixture::TearDown();
  }

  void Open() {
    table_ = std::make_unique<ServerlessChannelTable>(document_.get(), &clock_);
  }

  BusnetFamily family_{simulation_};
  FakeHost host_;
  std::unique_ptr<clsSettings> document_;
  std::unique_ptr<ServerlessChannelTable> table_;
};

TEST_F(ChannelTableFamiliesTest, EveryChannelOfTheFamilysDevicesHasItsRow) {
  auto network = std::dynamic_pointer_cast<clsNodrexDevice>(family_.NewBusNetwork());
  ASSERT_TRUE(network->ShowPropertyFrame());
  network->SetName("Hall");
  document_->SetNodrexs(0, network);
  auto gantner = family_.NewGantner();
  ASSERT_TRUE(gantner->ShowProperties());
  document_->SetGantners(0, gantner);
  auto egate = family_.NewEGate();
  ASSERT_TRUE(egate->ShowProperties());
  document_->SetEGates(0, egate);
  Open();

  // The e.gate's own channel (module 0) has no row.
  EXPECT_EQ(table_->grid.RowCount(), network->TotalChannelCount() + gantner->TotalChannelCount() +
                                  egate->TotalChannelCount() - 1);
  // Every row shows what its channel object and its device say.
  for (int32_t row = 1; row <= table_->grid.RowCount(); ++row) {
    const int32_t id = table_->view.GetRowChannelID(row);
    const ChannelPtr channel = document_->GetChannelByID(id);
    ASSERT_NE(channel, nullptr) << row;
    EXPECT_EQ(table_->grid.CellText(row, kColName), channel->Name()) << row;
    // A bus channel's type is the network's text for it; the others' their own.
    ChannelLocation at;
    EXPECT_EQ(table_->grid.CellText(row, kColType),
              network->FindChannel(id, &at)
                  ? network->InputTypeName(at.port, at.address, at.channel)
                  : channel->InputTypeName())
        << row;
    EXPECT_EQ(table_->grid.CellText(row, kColDescription), channel->Description()) << row;
    EXPECT_EQ(table_->view.FindRow(id), row);
  }
  // The bus channel at port 0, node 1, channel 2: its node and channel.
  const int32_t bus_id = network->NodrexControl().ChanID(0, 1, 2);
  const int32_t row = table_->view.FindRow(bus_id);
  ASSERT_GT(row, 0);
  EXPECT_EQ(table_->grid.CellText(row, kColDevice), "Hall");
  EXPECT_EQ(table_->grid.CellText(row, kColSlot), "1");
  EXPECT_EQ(table_->grid.CellText(row, kColChannel), "2");
  EXPECT_EQ(table_->grid.CellText(row, kColName), network->ChannelNameEx(0, 1, 2));
  // Its type is the network's text for it, which the channel object lacks.
  EXPECT_NE(network->InputTypeName(0, 1, 2), "?");
  EXPECT_EQ(table_->grid.CellText(row, kColType), network->InputTypeName(0, 1, 2));
  // The Gantner channels are numbered from 1 by their wrapper index.
  const int32_t force = gantner->GetChannelByName("Force_1");
  ASSERT_GT(table_->view.FindRow(force), 0);
  EXPECT_EQ(table_->grid.CellText(table_->view.FindRow(force), kColChannel),
            std::to_string(gantner->ChannelIndex(force)));
  EXPECT_EQ(table_->grid.CellText(table_->view.FindRow(force), kColDevice), gantner->Name());
}

}  // namespace
}  // namespace mv::testing
