// The device families: one description per kind, found by kind, record and
// device number, and the makers the families' libraries plug in.
#include "app/document/device_families.h"

#include <gtest/gtest.h>

#include "app/document/config_records.h"
#include "common/device_kind.h"
#include "document_fixture.h"

namespace mv::testing {
namespace {

// Checks the families' own lookup against DeviceKindFromID number by number, then checks the
// lookup by record name for five records and for names that must find nothing.
TEST(DeviceFamiliesTest, DeviceNumbersAndRecordsFindTheirKind) {
  const DeviceFamilies families;
  // Every device number names the kind the device tree's keys have always
  // named, so a family's table and its tree keys cannot drift apart.
  for (int n = -1; n <= 310; ++n) {
    const auto number = static_cast<int16_t>(n);
    const DeviceFamily* family = families.FindByDeviceNumber(number);
    const int32_t kind = DeviceKindFromID(number);
    if (kind == kDeviceKindNone) {
      // The virtual group is the one family that may answer for a number to which DeviceKindFromID
      // gives no kind; a match with another family would be a disagreement.
      EXPECT_TRUE(family == nullptr || family->kind() == kDeviceKindVirtualGroup) << n;
    } else {
      ASSERT_NE(nullptr, family) << n;
      EXPECT_EQ(kind, family->kind()) << n;
    }
  }
  const struct {
    const char* section;
    int32_t kind;
  } records[] = {{"Device", kDeviceKindLogger},
                 {"NodrexDevice", kDeviceKindBusNetwork},
                 {"TR5120Device", kDeviceKindMeasuringSystem},
                 {"GantnerDevice", kDeviceKindGantnerNetwork},
                 {"EGateDevice", kDeviceKindEGate}};
  for (const auto& row : records) {
    ASSERT_NE(nullptr, families.FindByRecord(row.section)) << row.section;
    EXPECT_EQ(row.kind, families.FindByRecord(row.section)->kind()) << row.section;
  }
  EXPECT_EQ(nullptr, families.FindByRecord(""));
  EXPECT_EQ(nullptr, families.FindByRecord("VirtualChannels"));
  EXPECT_EQ(nullptr, families.Find(kDeviceKindNone));
}

TEST(DeviceFamiliesTest, OnlyPluggedFamiliesMakeDevicesOfTheirOwnType) {
  DeviceFamilies families;
  // Families start without makers, so Make has to return null for each kind until something is
  // plugged in.
  for (const DeviceFamily* family : families.All()) {
    EXPECT_EQ(nullptr, families.Make(family->kind())) << family->kind();
  }
  families.Plug(kDeviceKindBusNetwork, {.make = [] { return std::make_shared<FakeBusNetwork>(); }});
  families.Plug(99, {.make = [] { return std::make_shared<FakeEGate>(); }});  // ignored
  EXPECT_NE(nullptr, families.MakeAs<BusNetworkDevice>(kDeviceKindBusNetwork));
  // The maker runs here as well, but its product is a bus network and not an e.gate, so the typed
  // request yields null.
  EXPECT_EQ(nullptr, families.MakeAs<EGateDevice>(kDeviceKindBusNetwork));
  EXPECT_EQ(nullptr, families.Make(99));
  // A copy keeps what was plugged in.
  const DeviceFamilies copy = families;
  EXPECT_NE(nullptr, copy.Make(kDeviceKindBusNetwork));
}

TEST(DeviceFamiliesTest, LookupAsksTheKindsThatKnowTheirIdentifiersFirst) {
  const DeviceFamilies families;
  const auto& order = families.InLookupOrder();
  // Equal sizes guard against a family being dropped from, or repeated in, the lookup order; only
  // the first three places are fixed below.
  ASSERT_EQ(families.All().size(), order.size());
  EXPECT_EQ(kDeviceKindLogger, order[0]->kind());
  EXPECT_EQ(kDeviceKindVirtualGroup, order[1]->kind());
  EXPECT_EQ(kDeviceKindBusNetwork, order[2]->kind());
}

class DeviceFamiliesLoadTest : public DocumentFixture {};

TEST_F(DeviceFamiliesLoadTest, AMakerOfTheWrongTypeIsRefusedLikeAMissingOne) {
  DocumentServices services;
  // The maker is plugged in under measuring systems but builds a bus network, so the load finds a
  // maker and has to reject what it makes.
  services.families.Plug(kDeviceKindMeasuringSystem,
                         {.make = [] { return std::make_shared<FakeBusNetwork>(); }});
  clsSettings wrong(services);
  wrong.SetHost(&host);
  PropertyBag record;
  // The section name selects the measuring system family, and with it the mismatched maker.
  ASSERT_EQ(S_OK, record.WriteProperty("Section", Variant(std::string("TR5120Device"))));
  ASSERT_EQ(S_OK, record.WriteProperty("DeviceNumber", Variant(int16_t{0})));
  std::vector<uint8_t> file;
  AppendConfigurationRecord(record, &file);
  EXPECT_FALSE(wrong.LoadConfigurationFromBytes(file, "wrong.tvs", false));
  EXPECT_FALSE(wrong.HasTR5120s());
  // `wrong` is destroyed when the test body ends, before TearDown runs, so the program-wide
  // pointer is set to the fixture's document, which is still alive.
  Program().settings = document.get();
}

}  // namespace
}  // namespace mv::testing
