/*
 * Checks the adapter of one bus-network channel against the control behind it. The fixture puts
 * one address in use, lets the device make the adapter, and then works from both sides: it writes
 * through the adapter and looks at State(), or changes the control with Edit() and asks the
 * adapter. Most answers are therefore read from the control at the time of the call, while the
 * peak values stay in the adapter.
 */
#include "app/devices/busnet/kbus_channel.h"

#include <gtest/gtest.h>

#include "app/devices/busnet/nodrex_device.h"
#include "busnet_test_support.h"
#include "common/server_types.h"

namespace mv::testing {
namespace {

class KBusChannelTest : public BusnetFixture {
 protected:
  void SetUp() override {
    BusnetFixture::SetUp();
    NodrexCtrl::Options options;
    // Channels count from 0, so 7 is the last of the eight on a node.
    options.channels_per_node = 8;
    control = NodrexCtrl::Create(simulation_, options);
    device = clsNodrexDevice::Create(control, program_.Services());
    // Must come before GetChannelByID, which gives null for an address not in use.
    ASSERT_TRUE(control->Edit(0, 3, 7, [](NodrexChannelState& s) {
      s.in_use = true;
      s.active = true;
    }));
    channel = device->GetChannelByID(control->ChanID(0, 3, 7));
    ASSERT_NE(nullptr, channel);
  }
  // Returns a copy, so a state fetched before a write does not show it.
  NodrexChannelState State() const { return control->State(0, 3, 7); }
  void Edit(const std::function<void(NodrexChannelState&)>& edit) {
    ASSERT_TRUE(control->Edit(0, 3, 7, edit));
  }

  std::shared_ptr<NodrexCtrl> control;
  std::shared_ptr<clsNodrexDevice> device;
  ChannelPtr channel;
};

TEST_F(KBusChannelTest, ScanIntervalRules) {
  struct Case {
    double set;
    bool active;
    int32_t stored;
  } cases[] = {{5, true, 10}, {250.5, true, 250}, {251.5, true, 252}, {2e9, true, 1000000000},
               {-1, false, 1000000000}, {0, false, 1000000000}};
  for (const Case& c : cases) {
    channel->PutScanInterval(c.set);
    EXPECT_EQ(c.active, State().active) << c.set;
    EXPECT_EQ(c.stored, State().interval_ms) << c.set;
    // An inactive channel reports 0, whatever interval is stored.
    EXPECT_EQ(c.active ? c.stored : 0, channel->ScanInterval()) << c.set;
  }
}

TEST_F(KBusChannelTest, TareIsWrittenButNeverReadBack) {
  channel->SetTareUse(true);
  channel->SetTareValue(1.5);
  // The setters reached the control, but the getters answer with fixed neutral values. To check a
  // tare, look at the control's state.
  EXPECT_FALSE(channel->TareUse());
  EXPECT_EQ(NoValue, channel->TareValue());
  EXPECT_TRUE(State().tare_use);
  EXPECT_EQ(1.5, State().tare_value);
}

TEST_F(KBusChannelTest, UnitsCodesGiveTextAndExponent) {
  struct Case {
    int16_t code;
    int16_t exponent;
    const char* balance_units;
  } cases[] = {{0, 252, ""}, {1, 252, "V"}, {2, -6, "m/m"}, {4, 252, "V/V"}, {5, 0, "%"},
               {99, 0, "kN"}, {7, 0, ""}};
  Edit([](NodrexChannelState& s) { s.units_tx = "kN"; });
  for (const Case& c : cases) {
    Edit([&](NodrexChannelState& s) {
      s.units = c.code;
      s.bal_units = c.code;
    });
    EXPECT_EQ(c.exponent, channel->DefaultExponent()) << c.code;
    EXPECT_EQ(c.balance_units, channel->BalanceUnits()) << c.code;
  }
  // The loop ended with code 7, yet the text is still "kN": these two getters use units_tx and not
  // the code.
  EXPECT_EQ("kN", channel->Units());
  EXPECT_EQ("kN", channel->TareUnits());
}

TEST_F(KBusChannelTest, NameLetDropsOwnNameForTheDefault) {
  channel->SetName("Left");
  EXPECT_EQ("Left", State().name);
  // Entering the default name is treated like entering none: the stored name is emptied, and
  // reading builds the default from the address. An empty name does the same.
  channel->SetName("Channel_A3.7");
  EXPECT_EQ("", State().name);
  EXPECT_EQ("Channel_A3.7", channel->Name());
  channel->SetName("Right");
  channel->SetName("");
  EXPECT_EQ("", State().name);
}

TEST_F(KBusChannelTest, InputTypeListDependsOnDeviceType) {
  std::vector<int16_t> codes;
  std::vector<std::string> names;
  EXPECT_EQ(9, channel->GetListItems(103, &codes, &names));
  EXPECT_EQ("S/G full br.", names.back());
  // Device type 2 adds one entry at the end, so nine become ten. The entry's code is 6 although it
  // is the tenth, so a position cannot serve as a code.
  Edit([](NodrexChannelState& s) { s.dev_type = 2; });
  EXPECT_EQ(10, channel->GetListItems(103, &codes, &names));
  EXPECT_EQ("Potentiometer", names.back());
  EXPECT_EQ(6, codes.back());
}

TEST_F(KBusChannelTest, RangeListsFollowTheInputType) {
  std::vector<int16_t> codes;
  std::vector<std::string> names;
  Edit([](NodrexChannelState& s) {
    s.meas_type = 36;
    s.bridge = 0;
  });
  ASSERT_EQ(3, channel->GetListItems(1620, &codes, &names));
  EXPECT_EQ("+/-3500 µm/m", names[0]);
  EXPECT_EQ("+/-70000 µm/m", names[2]);
  // The texts are worked out from the bridge settings: with 0.5 and kfac 2 the first range doubles
  // from 3500 to 7000.
  Edit([](NodrexChannelState& s) {
    s.bridge = 0.5f;
    s.kfac = 2;
  });
  (void)channel->GetListItems(1620, &codes, &names);
  // The old first entry is gone, so the vectors are refilled on each call and may be reused.
  EXPECT_EQ("+/-7000 µm/m", names[0]);
  Edit([](NodrexChannelState& s) {
    s.meas_type = 2;
    s.dev_type = 2;
  });
  EXPECT_EQ(2, channel->GetListItems(1620, &codes, &names));
  Edit([](NodrexChannelState& s) { s.meas_type = 4; });
  EXPECT_EQ(4, channel->GetListItems(1620, &codes, &names));
  EXPECT_EQ("-1700 - +2000 mV", names[3]);
  EXPECT_EQ("+/- 20 mV", channel->GetListItemName(1620, 1));
  // The current list has four items; asking for one it lacks gives "?" rather than an error.
  EXPECT_EQ("?", channel->GetListItemName(1620, 7));
  EXPECT_EQ("?", channel->GetListItemName(1100, 0));
}

TEST_F(KBusChannelTest, ParametersReadAndWriteTheControlInOneBatch) {
  std::vector<int32_t> ids;
  std::vector<float> values;
  std::vector<std::string> texts;
  std::vector<std::string> descriptions;
  EXPECT_EQ(8, channel->GetParameterDescriptions(&descriptions));
  EXPECT_EQ("103;Input Type        ~7=Eingangstyp         ~19=Soort ingang        "
            "~12=Type d'entrée;M",
            descriptions[0]);
  Edit([](NodrexChannelState& s) {
    s.units_tx = "kN";
    s.bal_units = 0;
  });
  EXPECT_EQ(8, channel->GetParameters(&ids, &values, &texts));
  EXPECT_EQ(1620, ids[3]);
  EXPECT_EQ("kN", texts[4]);
  // The same code 0 gives an empty text from BalanceUnits(); the parameter list shows a dash
  // instead.
  EXPECT_EQ("-", texts[7]);
  const int32_t set_ids[] = {1901, 2001, 103};
  const float set_values[] = {0.5f, 3, 20.5f};
  channel->SetParameters(3, set_ids, set_values);
  EXPECT_FLOAT_EQ(0.5f, State().bal_value);
  // The parameters arrive as floats, but this field is a whole number, so 20.5 is stored as 20.
  EXPECT_EQ(20, State().meas_type);
  // SetParameters changes the state at once but sends nothing. SendParameters closes the batch,
  // and the three values go out as one.
  EXPECT_EQ(0, control->BatchesSent());
  channel->SendParameters();
  EXPECT_EQ(1, control->BatchesSent());
  std::vector<int32_t> groups;
  EXPECT_EQ(4, channel->GetGroupDescriptions(&groups));
  EXPECT_EQ(kChannelTypeBusNetwork, channel->ChannelType());
}

TEST_F(KBusChannelTest, BaseFieldsStayWithTheAdapter) {
  EXPECT_EQ(NoValue, channel->PeakValueHigh());
  channel->SetPeakValueHigh(4);
  channel->SetPeakValueLow(-4);
  EXPECT_EQ(4, channel->PeakValueHigh());
  EXPECT_EQ(-4, channel->PeakValueLow());
  EXPECT_FALSE(channel->PasteSettingsFromClipboard());
  EXPECT_FALSE(channel->CanPasteSettingsFromClipboard());
  EXPECT_EQ("?", channel->InputTypeName());
}

TEST_F(KBusChannelTest, ValueMovesWithTheClock) {
  const double first = channel->CurrentValue();
  // The clock stands still between calls, so a new value can come from this step alone.
  clock_.AdvanceMillis(700);
  EXPECT_NE(first, channel->CurrentValue());
}

}  // namespace
}  // namespace mv::testing
