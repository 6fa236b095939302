/*
 * Runs the module network and e.gate controls on one shared simulation whose clock moves by hand,
 * with a RecordingPublisher catching what Poll sends out. Channels appear after a bus scan or
 * after a call that shows the network or controller window, and their ids then tie the control's
 * view to the recorded values. The remaining tests save and reload the configuration through
 * property bags and call members by dispatch id, comparing the exact error codes.
 */
#include <gtest/gtest.h>

#include <set>

#include "controls/busnet/egate_ctrl.h"
#include "controls/busnet/gantner_ism_bridge.h"
#include "recording_publisher.h"

namespace mv::testing {
namespace {

class ModuleNetworkCtrlTest : public ::testing::Test {
 protected:
  void SetUp() override { simulation->SetPublisher(publisher); }

  ManualClock clock;
  std::shared_ptr<BusnetSimulation> simulation = std::make_shared<BusnetSimulation>(clock);
  std::shared_ptr<RecordingPublisher> publisher = std::make_shared<RecordingPublisher>();
};

TEST_F(ModuleNetworkCtrlTest, ScannedChannelsPublishAtTheirOwnPace) {
  auto ism = GantnerIsmBridge::Create(simulation);
  auto egate = EGateCtrl::Create(simulation);
  ism->RequestBusscan();
  egate->RequestBusscan();
  // Forty steps of 100 ms make four simulated seconds; the poll after each step is where channels
  // that are due can publish.
  for (int i = 0; i < 40; ++i) {
    clock.AdvanceMillis(100);
    simulation->Poll();
  }
  ASSERT_EQ(6, ism->ChnCount());
  ASSERT_EQ(5, egate->ChnCount());
  const std::vector<double> force = publisher->ValuesOf(ism->ChnID(1));
  // Twenty values in four seconds means one every 200 ms or faster on average. The count of
  // distinct values then shows that the signal moves instead of repeating.
  EXPECT_GE(force.size(), 20u);
  EXPECT_GT(std::set<double>(force.begin(), force.end()).size(), 10u);
  EXPECT_TRUE(publisher->ValuesOf(ism->ChnID(6)).empty());    // the output
  EXPECT_TRUE(publisher->ValuesOf(egate->ChnID(1)).empty());  // the controller's own
  EXPECT_FALSE(publisher->ValuesOf(egate->ChnID(2)).empty());
  // Compares the upper twelve bits of the ids. As they differ, no channel number in the lower
  // twenty bits can make the two networks collide.
  EXPECT_NE(ism->ChnID(1) & 0xFFF00000, egate->ChnID(2) & 0xFFF00000);
}

TEST_F(ModuleNetworkCtrlTest, DamagedConfigurationIsRefusedWhole) {
  auto ism = GantnerIsmBridge::Create(simulation);
  ASSERT_TRUE(ism->ShowNetworkWindow("net"));
  PropertyBag bag;
  ASSERT_EQ(S_OK, ism->WriteProperties(&bag));
  PropertyBag data;
  ASSERT_EQ(S_OK, bag.ReadBag("IsmBridgeData", &data));
  // The scanned network has six channels, so a stored count of seven contradicts the rest of the
  // bag.
  ASSERT_EQ(S_OK, data.WriteProperty("Channels", Variant(int32_t{7})));
  PropertyBag damaged;
  ASSERT_EQ(S_OK, damaged.WriteBag("IsmBridgeData", data));
  auto other = GantnerIsmBridge::Create(simulation);
  EXPECT_FALSE(SUCCEEDED(other->ReadProperties(damaged)));
  // A count of zero shows that nothing read before the fault was kept. The same object must then
  // still accept the intact bag.
  EXPECT_EQ(0, other->ChnCount());
  ASSERT_EQ(S_OK, other->ReadProperties(bag));
  EXPECT_EQ(6, other->ChnCount());
  PropertyBag wrong_type;
  ASSERT_EQ(S_OK, wrong_type.WriteProperty("IsmBridgeData", Variant("text")));
  EXPECT_FALSE(SUCCEEDED(other->ReadProperties(wrong_type)));
  // A refused load over an existing configuration leaves the six loaded channels in place.
  EXPECT_EQ(6, other->ChnCount());
}

TEST_F(ModuleNetworkCtrlTest, AutomationRowsReadAndCheckIndexes) {
  auto egate = EGateCtrl::Create(simulation);
  ASSERT_TRUE(egate->ShowControllerWindow("gate"));
  ArgumentList none;
  EXPECT_EQ(Variant(int32_t{5}), egate->Invoke(0x68030020, none).value);
  ArgumentList name = {{Variant(int16_t{2})}};
  EXPECT_EQ(Variant("Strain_1"), egate->Invoke(0x6803000F, name).value);
  // Channel numbers start at 1 and there are five channels, so 6 is the first number past the end.
  ArgumentList outside = {{Variant(int16_t{6})}};
  EXPECT_EQ(E_INVALIDARG, egate->Invoke(0x6803000F, outside).hr);
  // The reverse lookup: the id of channel 3 must lead back to the number 3.
  ArgumentList index = {{Variant(egate->ChnID(3))}};
  EXPECT_EQ(Variant(int16_t{3}), egate->Invoke(0x6003003C, index).value);
  // An empty argument list makes the call a read, and this member answers a read as if it did not
  // exist.
  ArgumentList read_write_only;
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, egate->Invoke(0x40030012, read_write_only).hr);
  DispId id = 0;
  EXPECT_EQ(S_OK, egate->GetIdOfName("ScanProgress", &id));
  EXPECT_EQ(0x680300B5, id);
  auto ism = GantnerIsmBridge::Create(simulation);
  EXPECT_EQ(Variant(int16_t{0}), ism->Invoke(0x68030025, none).value);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, ism->Invoke(0x12345, none).hr);
}

TEST_F(ModuleNetworkCtrlTest, BalanceCallsFailWhenAnArgumentIsNotOfItsType) {
  auto ism = GantnerIsmBridge::Create(simulation);
  ASSERT_TRUE(ism->ShowNetworkWindow("net"));
  const int32_t force = ism->ChnID(1);
  constexpr DispId kChannelBalance = 0x60030063;
  constexpr DispId kCanBalanceChannel = 0x60030097;
  struct Case {
    const char* what;
    Variant id;
    Variant mode;
    HRESULT hr;
  };
  // Each row spoils one argument and keeps the other valid, so the code can be traced to that
  // argument. 1e12 does not fit 32 bits and 70000 exceeds the 16-bit maximum of 32767. A missing
  // argument still fills its place in the list, yet it is reported as a wrong count.
  const Case cases[] = {
      {"id is text", Variant("first"), Variant(int16_t{0}), DISP_E_TYPEMISMATCH},
      {"id beyond 32 bits", Variant(1e12), Variant(int16_t{0}), DISP_E_OVERFLOW},
      {"id left out", Variant::Missing(), Variant(int16_t{0}), DISP_E_BADPARAMCOUNT},
      {"mode is text", Variant(force), Variant("zero"), DISP_E_TYPEMISMATCH},
      {"mode beyond 16 bits", Variant(force), Variant(int32_t{70000}), DISP_E_OVERFLOW},
      {"mode left out", Variant(force), Variant::Missing(), DISP_E_BADPARAMCOUNT},
  };
  for (DispId member : {kChannelBalance, kCanBalanceChannel}) {
    for (const Case& c : cases) {
      ArgumentList args = {{c.id}, {c.mode}};
      EXPECT_EQ(c.hr, ism->Invoke(member, args).hr) << member << ": " << c.what;
    }
    // The valid call shows that the failures above came from the arguments and not from an unknown
    // member or channel.
    ArgumentList good = {{Variant(force)}, {Variant(int16_t{0})}};
    const InvokeResult r = ism->Invoke(member, good);
    EXPECT_EQ(S_OK, r.hr) << member;
    EXPECT_EQ(Variant(true), r.value) << member;
  }
}

}  // namespace
}  // namespace mv::testing
