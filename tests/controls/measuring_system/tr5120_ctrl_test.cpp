// TR5120Ctrl over the simulated modular system: binding by the system
// window, channel settings, live and buffered values, status, balancing,
// card locations and outputs.
#include <gtest/gtest.h>

#include "controls/measuring_system/system_config_codec.h"
#include "controls/measuring_system/tr5120_system_view.h"
#include "tests/controls/measuring_system/measuring_system_test_support.h"

namespace mv {
namespace {

using namespace tr5120;

// Tests the control from outside, through Invoke with dispatch identifiers, against the simulated
// bus of ModularBusTest. Most tests start with Scanned(), which binds a control to system 1 and
// takes over its 49 channels. Signals, cable state and modules are then changed on the bus, time
// passes only when the clock is advanced, and Poll() lets the bus catch up with it. Results are
// read back as properties, as events in the log or as values at the fake publisher. A channel is
// addressed by port, address, channel and mux, each counted from 0.
constexpr ChannelAt kDc{0, 1, 0, 0};       // analog 0x21, channel 0: DC
constexpr ChannelAt kStrain{0, 1, 3, 0};   // analog 0x21, channel 3: strain gauge
constexpr ChannelAt kMux{0, 2, 1, 5};      // multiplexer module
constexpr ChannelAt kOutput{0, 3, 1, 2};   // digital module, output bank

// No opener is installed in these tests, so the system window binds the first free system without
// a frame.
TEST_F(ModularBusTest, SystemWindowBindsTheFirstFreeRackAndTakesItsModules) {
  EventLog log;
  auto first = Scanned(&log);
  EXPECT_EQ(Variant(int16_t{1}), Call(*first, kDriverNumber).value);
  EXPECT_EQ(Variant(false), Call(*first, kDialogCancelled).value);
  EXPECT_EQ(1u, log.Count(kEventBusScanComplete));
  // 4 + 32 + 9 + 4 channels, four bytes each, port/address/channel/mux.
  const std::vector<uint8_t> list = Bytes(Call(*first, kChannelAddressList).value);
  ASSERT_EQ(49u * 4, list.size());
  EXPECT_EQ((std::vector<uint8_t>{0, 1, 0, 0}), std::vector<uint8_t>(list.begin(), list.begin() + 4));
  // The list runs in order of port and address, so it ends with the last channel of the module at
  // B0.
  EXPECT_EQ((std::vector<uint8_t>{1, 0, 3, 0}), std::vector<uint8_t>(list.end() - 4, list.end()));
  EXPECT_EQ(Variant(int16_t{kModuleMuxStrain}), Call(*first, kModuleCode, {Variant(int16_t{0}), Variant(int16_t{2})}).value);

  // The numbers after the exclamation mark are systems already in use: "!1" leaves system 2, while
  // "!1,2" leaves none and the window counts as cancelled.
  auto second = Scanned(nullptr, "!1");
  EXPECT_EQ(Variant(int16_t{2}), Call(*second, kDriverNumber).value);
  auto none = Scanned(nullptr, "!1,2");
  EXPECT_EQ(Variant(true), Call(*none, kDialogCancelled).value);
}

// The object of the system window: it offers the systems no other one
// uses, shows the bound one (else the first free one) with its modules, and
// binds only to a system it offers.
TEST_F(ModularBusTest, SystemViewOffersTheFreeSystemsAndBindsTheChosenOne) {
  auto object = Make();
  auto control = std::dynamic_pointer_cast<Tr5120Ctrl>(object);
  ASSERT_NE(nullptr, control);
  // The second argument lists the systems that other objects use, so only system 1 remains on
  // offer.
  Tr5120SystemView view(control, {2});
  EXPECT_EQ((std::vector<int16_t>{1}), view.Choices());
  EXPECT_EQ(1, view.Shown());
  EXPECT_EQ(Variant(int16_t{1}), Call(view, kDriverNumber).value);
  const std::vector<SystemModule> modules = view.ModulesOf(1);
  ASSERT_EQ(4u, modules.size());
  EXPECT_EQ((ModuleAt{0, 2}), modules[1].at);
  EXPECT_EQ(kModuleMuxStrain, modules[1].module.code);
  EXPECT_TRUE(view.ModulesOf(7).empty());
  EXPECT_EQ(Variant(int16_t{0}), Call(*control, kDriverNumber).value);  // nothing bound yet

  // A system another one uses, or one not on the bus: refused, nothing bound.
  for (int16_t number : {int16_t{2}, int16_t{7}, int16_t{0}}) {
    // The three numbers stand for three cases: 2 is on the bus but taken, 7 is not on the bus, and
    // 0 is what DriverNumber reads while nothing is bound.
    EXPECT_EQ(E_INVALIDARG, Call(view, kDriverNumber, {Variant(number)}).hr) << number;
    EXPECT_EQ(Variant(int16_t{0}), Call(*control, kDriverNumber).value) << number;
  }
  // Writing the number through the view binds the control behind it, which takes the modules and
  // all 49 channels at once.
  ASSERT_EQ(S_OK, Call(view, kDriverNumber, {Variant(int16_t{1})}).hr);
  EXPECT_EQ(Variant(int16_t{1}), Call(*control, kDriverNumber).value);
  EXPECT_EQ(Variant(int16_t{49}), Call(*control, kChannelCount).value);

  // Bound to system 1, a window that may use both shows system 1.
  Tr5120SystemView both(control, {});
  EXPECT_EQ((std::vector<int16_t>{1, 2}), both.Choices());
  EXPECT_EQ(1, both.Shown());
  // With both systems taken the view shows none, although the control itself is bound to system 1.
  EXPECT_EQ(0, Tr5120SystemView(control, {1, 2}).Shown());
}

TEST_F(ModularBusTest, ChannelSettingsAreCheckedAndTheIntervalAdapted) {
  auto control = Scanned();
  EXPECT_EQ(Variant(int16_t{kMeasDc}), At(*control, kMeasType, kDc).value);
  EXPECT_EQ(Variant(int16_t{kMeasStrainFull}), At(*control, kMeasType, kStrain).value);
  EXPECT_EQ(Variant(int16_t{kMeasLvdtFull}), At(*control, kMeasType, {1, 0, 3, 0}).value);
  EXPECT_EQ(Variant(int16_t{kMeasDigitalOut}), At(*control, kMeasType, kOutput).value);

  // Out of range or of the wrong type: refused, nothing changes.
  EXPECT_EQ(E_INVALIDARG, At(*control, kRange, kDc, {Variant(int16_t{4})}).hr);
  EXPECT_EQ(DISP_E_TYPEMISMATCH, At(*control, kKFactor, kDc, {Variant("x")}).hr);
  EXPECT_EQ(E_INVALIDARG, At(*control, kMeasType, {0, 9, 0, 0}).hr);
  // Asking whether an unknown channel is in use is answered with false, while reading its
  // measurement type just above is an error.
  EXPECT_EQ(Variant(false), At(*control, kChannelInUse, {0, 9, 0, 0}).value);
  // Names up to 255 characters; a longer one leaves the name as it was.
  const std::string longest(255, 'n');
  ASSERT_EQ(S_OK, At(*control, kChannelName, kDc, {Variant(longest)}).hr);
  EXPECT_EQ(E_INVALIDARG, At(*control, kChannelName, kDc, {Variant(std::string(256, 'x'))}).hr);
  EXPECT_EQ(Variant(longest), At(*control, kChannelName, kDc).value);

  // A new input type brings its units.
  ASSERT_EQ(S_OK, At(*control, kMeasType, kDc, {Variant(int16_t{19})}).hr);
  EXPECT_EQ(Variant(int16_t{9}), At(*control, kUnits, kDc).value);

  // The control adapts an interval instead of refusing it, so each write succeeds and only reading
  // back tells what was kept: 1005 becomes 1010 on the analog channel, 5 becomes 10 on the
  // multiplexer, and an output keeps 0 whatever is written.
  const struct {
    ChannelAt at;
    int32_t written, kept;
  } intervals[] = {{kDc, 200, 200}, {kDc, 1005, 1010}, {kMux, 5, 10}, {kOutput, 100, 0}};
  for (const auto& row : intervals) {
    ASSERT_EQ(S_OK, At(*control, kMeasInterval, row.at, {Variant(row.written)}).hr);
    EXPECT_EQ(Variant(row.kept), At(*control, kMeasInterval, row.at).value) << row.written;
  }
}

TEST_F(ModularBusTest, LiveValuesStatusAndBufferedData) {
  EventLog log;
  auto control = Scanned(&log);
  ASSERT_EQ(S_OK, bus_->SetSignal(1, kDc, SimSignal{.amplitude = 0, .offset = 0.25, .noise = 0}));
  ASSERT_EQ(S_OK, At(*control, kMeasInterval, kDc, {Variant(int32_t{100})}).hr);
  // Buffering has to be on before the cable comes off below, or no values would be held for this
  // channel.
  ASSERT_EQ(S_OK, At(*control, kCycleBuf, kDc, {Variant(true)}).hr);
  const int32_t id = At(*control, kDatashareAddress, kDc).value.I4();
  // Address 1 is the only part of this channel that is not 0, and it sits at bit 8, which gives
  // 0x0A800100.
  EXPECT_EQ(0x0A800000 | (0 << 16) | (1 << 8), id);

  // The first poll takes the value at 0 ms. The clock then jumps 300 ms in one step, and the
  // second poll makes up the values due at 100, 200 and 300 ms.
  bus_->Poll();
  clock_.AdvanceMillis(300);
  bus_->Poll();
  EXPECT_EQ((std::vector<std::string>{"1"}), log.Texts(kEventCommStatusChanges));
  // Without a name of its own, under the name the main program shows.
  EXPECT_EQ("Channel_A1.1|V", publisher_->channels[id]);
  auto values = publisher_->Of(id);
  ASSERT_EQ(4u, values.size());  // at 0, 100, 200 and 300 ms
  EXPECT_FLOAT_EQ(2.5f, static_cast<float>(values.back().value));  // a quarter of 10 V
  EXPECT_FLOAT_EQ(2.5f, At(*control, kValue, kDc).value.R4());

  // Cable off: disconnected, values of buffering channels are kept.
  ASSERT_EQ(S_OK, bus_->SetPlugged(1, false));
  clock_.AdvanceMillis(500);
  bus_->Poll();
  EXPECT_EQ("0", log.Texts(kEventCommStatusChanges).back());
  // The 500 ms without a cable make five more values due, at 400 to 800 ms, but none of them is
  // published yet.
  EXPECT_EQ(4u, publisher_->Of(id).size());
  ASSERT_EQ(S_OK, bus_->SetPlugged(1, true));
  ASSERT_EQ(S_OK, bus_->SetSyncLost(1, true));
  bus_->Poll();
  EXPECT_EQ("9", log.Texts(kEventCommStatusChanges).back());
  // Plugging the cable in again only announces the held values, once; they stay back until they
  // are asked for.
  EXPECT_EQ(1u, log.Count(kEventNewBufferedDataAvailable));
  DispId retrieve = 0;
  ASSERT_EQ(S_OK, control->GetIdOfName("RetrieveBufferedData", &retrieve));
  ASSERT_EQ(S_OK, Call(*control, retrieve, {Variant(true)}).hr);
  // The clock has not moved since the cable was off, so this poll adds no new value and the count
  // grows by the held ones alone, from 4 to 9.
  bus_->Poll();
  values = publisher_->Of(id);
  ASSERT_EQ(9u, values.size());  // the five held ones came with their own times
  // Value 3 was taken at 300 ms and value 4 at 400 ms. Had the held values been stamped when
  // retrieved, this gap would be 500 ms.
  EXPECT_EQ(values[3].time + 100 * kTicksPerMillisecond, values[4].time);
}

TEST_F(ModularBusTest, BalanceAndTareTakeThePresentValueAndReportEachChannel) {
  EventLog log;
  auto control = Scanned(&log);
  ASSERT_EQ(S_OK, bus_->SetSignal(1, kStrain, SimSignal{.amplitude = 0, .offset = 0.5, .noise = 0}));
  // The text names three channels in groups of four numbers. There is no module at address 9, so
  // that group is passed over and the call reports 2, with one event for each balanced channel.
  const InvokeResult balanced = Call(*control, kBalanceChannels, {Variant("0,1,3,0,0,1,0,0,0,9,0,0")});
  ASSERT_EQ(S_OK, balanced.hr);
  EXPECT_EQ(Variant(int16_t{2}), balanced.value);  // the unknown channel is skipped
  ASSERT_EQ(2u, log.Count(kEventBalanceChanged));
  // For this strain-gauge channel with its default settings an offset of 0.5 reads as 0.5e-3, and
  // balancing stores that reading and switches its use on.
  EXPECT_FLOAT_EQ(0.5e-3f, At(*control, kBalanceValue, kStrain).value.R4());
  EXPECT_EQ(Variant(true), At(*control, kUseBalance, kStrain).value);
  // The order matters: the balance is already in use and brings the present value to 0, so 0 is
  // what the tare takes.
  ASSERT_EQ(S_OK, Call(*control, kTareChannels, {Variant("0,1,3,0")}).hr);
  EXPECT_FLOAT_EQ(0, At(*control, kTareValue, kStrain).value.R4());
  EXPECT_EQ(1u, log.Count(kEventTareChanged));
  // Only strain-gauge channels take part in the central balance: A1.4, the
  // 32 of the multiplexer module and B0.1 to B0.3.
  EXPECT_EQ(Variant(int16_t{36}), Call(*control, kCentralBalance).value);

  // An unknown channel is skipped, but a text that cannot be read as groups of four numbers is
  // refused: here three numbers, then a letter among them.
  EXPECT_EQ(E_INVALIDARG, Call(*control, kBalanceChannels, {Variant("0,1,3")}).hr);
  EXPECT_EQ(E_INVALIDARG, Call(*control, kBalanceChannels, {Variant("0,1,x,0")}).hr);
}

TEST_F(ModularBusTest, CardLocationsAreCheckedAndConfirmed) {
  EventLog log;
  auto control = Scanned(&log);
  ASSERT_EQ(S_OK, Call(*control, kCheckCardLocations).hr);
  EXPECT_EQ("0", log.Texts(kEventCheckCardLocationsComplete).back());

  // Exchanges the module on the bus after the control has taken over its modules, so the two now
  // differ at A1.
  ASSERT_EQ(S_OK, bus_->SetModule(1, {0, 1}, {kModuleAnalogPlain, 0, 1}));
  ASSERT_EQ(S_OK, Call(*control, kCheckCardLocations).hr);
  const std::string text = log.Texts(kEventCheckCardLocationsComplete).back();
  EXPECT_EQ("1A1", text);
  // The text of the event goes back unchanged as the confirmation. The control then takes the code
  // of the module it found, and the module's state returns to 0.
  ASSERT_EQ(S_OK, Call(*control, kConfirmCardLocations, {Variant(text)}).hr);
  EXPECT_EQ(Variant(int16_t{kModuleAnalogPlain}),
            Call(*control, kModuleCode, {Variant(int16_t{0}), Variant(int16_t{1})}).value);
  EXPECT_EQ(Variant(int16_t{0}),
            Call(*control, kModuleState, {Variant(int16_t{0}), Variant(int16_t{1})}).value);
}

TEST_F(ModularBusTest, IdentifiersOutputsAndModuleRemoval) {
  auto control = Scanned();
  const int32_t id = At(*control, kDatashareAddress, kMux).value.I4();
  ArgumentList out;
  // The inverse of DatashareAddress: the four zeros are placeholders passed by reference, which
  // the call overwrites with port, address, channel and mux. Through `out` the test sees address 2
  // at index 2 and mux 5 at index 4.
  ASSERT_EQ(S_OK, Call(*control, kGetChannelAddress,
                       {Variant(id), Variant(int16_t{0}), Variant(int16_t{0}), Variant(int16_t{0}),
                        Variant(int16_t{0})},
                       &out)
                      .hr);
  EXPECT_EQ(Variant(int16_t{2}), out[2].value);
  EXPECT_EQ(Variant(int16_t{5}), out[4].value);
  // An identifier that belongs to no channel makes the call return false.
  EXPECT_EQ(Variant(false), Call(*control, kGetChannelAddress,
                                 {Variant(id + 1000), Variant(int16_t{0}), Variant(int16_t{0}),
                                  Variant(int16_t{0}), Variant(int16_t{0})})
                                .value);

  ASSERT_EQ(S_OK, At(*control, kSetOutput, kOutput, {Variant(1.0f)}).hr);
  EXPECT_EQ(Variant(1.0f), At(*control, kValue, kOutput).value);
  EXPECT_EQ(E_INVALIDARG, At(*control, kSetOutput, kDc, {Variant(1.0f)}).hr);

  // Taking the channel out of use also withdraws its identifier: the lookup that succeeded above
  // now returns false.
  ASSERT_EQ(S_OK, At(*control, kChannelInUse, kMux, {Variant(false)}).hr);
  EXPECT_EQ(Variant(false), Call(*control, kGetChannelAddress,
                                 {Variant(id), Variant(int16_t{0}), Variant(int16_t{0}),
                                  Variant(int16_t{0}), Variant(int16_t{0})})
                                .value);
  ASSERT_EQ(S_OK, Call(*control, kModulePresent,
                       {Variant(int16_t{0}), Variant(int16_t{2}), Variant(false)}).hr);
  // Without the 32 channels of the multiplexer module, 4 + 9 + 4 = 17 of the 49 are left, at four
  // bytes each.
  EXPECT_EQ(17u * 4, Bytes(Call(*control, kChannelAddressList).value).size());
}

TEST_F(ModularBusTest, ControlDataRestoresTheWholeSystemAndRefusesDamagedBytes) {
  auto control = Scanned();
  ASSERT_EQ(S_OK, At(*control, kChannelName, kDc, {Variant("Force")}).hr);
  ASSERT_EQ(S_OK, At(*control, kLinFactor, kDc, {Variant(int16_t{1}), Variant(2.5f)}).hr);
  ASSERT_EQ(S_OK, At(*control, kChannelInUse, kMux, {Variant(false)}).hr);
  const Variant data = Call(*control, kGetControlData).value;

  // The copy is never bound through the system window; the control data alone gives it its
  // channels, their settings and the driver number.
  auto copy = Make();
  ASSERT_EQ(S_OK, Call(*copy, kSetControlData, {data}).hr);
  EXPECT_EQ(Variant("Force"), At(*copy, kChannelName, kDc).value);
  EXPECT_EQ(Variant(2.5f), At(*copy, kLinFactor, kDc, {Variant(int16_t{1})}).value);
  EXPECT_EQ(Variant(false), At(*copy, kChannelInUse, kMux).value);
  EXPECT_EQ(Variant(int16_t{1}), Call(*copy, kDriverNumber).value);

  // Every shortened array and a few damaged bytes are refused whole.
  const std::vector<uint8_t> bytes = Bytes(data);
  auto fresh = Make();
  // Starts at length 0, so the empty array is among the refused ones, and goes on in steps of 7
  // bytes.
  for (size_t n = 0; n < bytes.size(); n += 7) {
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_EQ(E_INVALIDARG, Call(*fresh, kSetControlData, {Variant(SafeArray::FromVector(VT_UI1, cut))}).hr) << n;
  }
  // The reader has to use up the whole array: a single byte after a complete configuration is
  // refused as well.
  std::vector<uint8_t> longer = bytes;
  longer.push_back(0);
  EXPECT_EQ(E_INVALIDARG, Call(*fresh, kSetControlData, {Variant(SafeArray::FromVector(VT_UI1, longer))}).hr);
  std::vector<uint8_t> bad_module = bytes;
  bad_module[11] = 9;  // first module's address 9 on port 0 is fine, its code 9 is not
  bad_module[12] = 9;
  EXPECT_EQ(E_INVALIDARG, Call(*fresh, kSetControlData, {Variant(SafeArray::FromVector(VT_UI1, bad_module))}).hr);
  EXPECT_EQ(DISP_E_TYPEMISMATCH, Call(*fresh, kSetControlData, {Variant("text")}).hr);
  // The same control received all the refused arrays, so an empty channel list shows that none of
  // them was applied even in part.
  EXPECT_EQ(0u, Bytes(Call(*fresh, kChannelAddressList).value).size());
}

TEST_F(ModularBusTest, SettingsTextCarriesOneChannelToAnother) {
  auto control = Scanned();
  // These values differ from the defaults, so finding them on the other channel proves that the
  // text carried them there.
  ASSERT_EQ(S_OK, At(*control, kKFactor, kStrain, {Variant(2.1f)}).hr);
  ASSERT_EQ(S_OK, At(*control, kExcitation, kStrain, {Variant(int16_t{5})}).hr);
  ASSERT_EQ(S_OK, At(*control, kSetScaling, kStrain,
                     {Variant(0.0f), Variant(1.0f), Variant(10.0f), Variant(20.0f)}).hr);
  const std::string text = At(*control, kSettingsText, kStrain).value.String().Text();
  EXPECT_NE(std::string::npos, text.find("KFactor = 2.1")) << text;

  const ChannelAt other{1, 0, 0, 0};
  // The two lines put in front are no channel settings, yet the text is accepted with them.
  ASSERT_EQ(S_OK, At(*control, kSettingsText, other,
                     {Variant("Type = \"TR5120\"\r\nDescription = \"x\"\r\n" + text)}).hr);
  EXPECT_EQ(Variant(int16_t{5}), At(*control, kExcitation, other).value);
  ArgumentList out;
  ASSERT_EQ(S_OK, Call(*control, kGetScaling,
                       {Variant(int16_t{1}), Variant(int16_t{0}), Variant(int16_t{0}),
                        Variant(int16_t{0}), Variant(0.0f), Variant(0.0f), Variant(0.0f),
                        Variant(0.0f)},
                       &out)
                      .hr);
  // The first four arguments address the channel and the next four return the scaling, so index 7
  // is the last value written above.
  EXPECT_EQ(Variant(20.0f), out[7].value);

  // One bad value refuses the whole text.
  EXPECT_EQ(E_INVALIDARG,
            At(*control, kSettingsText, kDc, {Variant("KFactor = 3\r\nRange = 9\r\n")}).hr);
  // The factor 3 stands before the bad range and is valid by itself, but the old 2.0 remains:
  // nothing is applied until the whole text has been checked.
  EXPECT_EQ(Variant(2.0f), At(*control, kKFactor, kDc).value);
}

TEST_F(ModularBusTest, TooFastIntervalsReportBusOverload) {
  EventLog log;
  auto control = Scanned(&log);
  // From here on settings are collected, so the overload is judged for the batch as a whole and
  // not after each write.
  ASSERT_EQ(S_OK, Call(*control, kSetLocalParam).hr);
  for (int16_t c = 0; c < 2; ++c) {
    for (int16_t m = 0; m < kTr5120Mux; ++m) {
      ASSERT_EQ(S_OK, At(*control, kMeasInterval, {0, 2, c, m}, {Variant(int32_t{10})}).hr);
    }
  }
  // Four channels at 1 ms ask for 4000 values a second, on top of the multiplexer channels at 10
  // ms.
  for (int16_t c = 0; c < 4; ++c) {
    ASSERT_EQ(S_OK, At(*control, kMeasInterval, {0, 1, c, 0}, {Variant(int32_t{1})}).hr);
  }
  EXPECT_EQ(0u, log.Count(kEventBusOverload));  // held until the batch is sent
  ASSERT_EQ(S_OK, Call(*control, kSendAllParam).hr);
  // One event for the whole batch, however many channels contribute to the overload.
  EXPECT_EQ(1u, log.Count(kEventBusOverload));
}

TEST_F(ModularBusTest, MembersAreFoundByNameAndRefuseWrongCalls) {
  auto control = Scanned();
  DispId dispid = 0;
  ASSERT_EQ(S_OK, control->GetIdOfName("RetrieveBufferedData", &dispid));
  EXPECT_EQ(kRetrieveBufferedData, dispid);
  ASSERT_EQ(S_OK, control->GetIdOfName("KFactor", &dispid));
  EXPECT_EQ(kKFactor, dispid);
  // Names are matched with their case, so "kfactor" does not find KFactor.
  EXPECT_EQ(DISP_E_UNKNOWNNAME, control->GetIdOfName("kfactor", &dispid));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(*control, 4711).hr);
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(*control, kBusSpeed, {Variant(int32_t{1})}).hr);
  // A channel property needs all four parts of the address, and a module property both port and
  // address; a shorter list is refused by its count.
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(*control, kKFactor, {Variant(int16_t{0})}).hr);
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(*control, kModuleCode, {Variant(int16_t{0})}).hr);
  // Members and channel settings are two tables that share one range of identifiers. An identifier
  // found in both would be ambiguous, so a new row in either must take a number the other does not
  // use.
  for (const Tr5120Ctrl::Member& row : Tr5120Ctrl::Members()) {
    EXPECT_EQ(nullptr, FindProperty(ChannelSettingsTable(), row.dispid)) << row.name;
  }
}

}  // namespace
}  // namespace mv
