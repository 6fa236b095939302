/*
 * Exercises the card controls against a LoggerBus whose clock moves when a test moves it. Card()
 * binds a control by writing its channel, slot and bus address. From then on property calls take
 * effect at once, while channel registration, published values and events come out of
 * bus_->Poll(). The fake publisher keeps what was published under a channel identifier, and an
 * EventLog keeps the events of the control it was attached to. A test that expects a value or
 * event therefore polls first, and moves the clock when new samples should fall due.
 */
#include "controls/logger/card_controls.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/controls/logger/logger_test_support.h"

namespace mv {
namespace {

TEST_F(LoggerBusTest, BoundChannelPublishesUnderItsIdentifierOnlyWhileConnected) {
  auto logger = Logger(kVantrel, 3);
  auto card = Card(kTx2bProgId, kVantrel, 1, 2);
  // The identifier is the publisher's source id plus logical number * 4096 plus slot * 64 plus
  // channel, with slot and channel counted from 1. Logical number 3, slot 1, channel 2 gives 12288
  // + 64 + 2 = 12354 above the source id. The default name counts slot and channel from 0, hence
  // "3.0.1".
  const int32_t id = 0x0A000000 + 3 * 4096 + 1 * 64 + 2;
  EXPECT_EQ(Variant(id), Get(*card, tx2b::kChannelId));
  EXPECT_EQ(Variant("TX_Amp_3.0.1"), Get(*card, tx2b::kName));
  bus_->Poll();
  // One step of 100 ms covers ten live intervals, and the second poll has to deliver all ten
  // samples. With the one from the first poll that makes 11.
  clock_.AdvanceMillis(100);
  bus_->Poll();
  EXPECT_EQ("TX_Amp_3.0.1|-", publisher_->channels[id]);
  EXPECT_EQ(11u, publisher_->Of(id).size());  // every 10 ms from the first poll
  for (const PublishedValue& v : publisher_->Of(id)) {
    EXPECT_EQ(0xC0, v.quality);
    EXPECT_LE(std::abs(v.value), 0.001 * 0.62);  // within the range of 0.001
  }
  // Time goes on while the cable is out, but the count must stay at 11, so the missed interval
  // yields no samples.
  ASSERT_EQ(S_OK, bus_->SetPlugged(kVantrel, false));
  clock_.AdvanceMillis(100);
  bus_->Poll();
  EXPECT_EQ(11u, publisher_->Of(id).size());
  // A control bound to a slot without such a card publishes nothing.
  auto wrong = Card(kTx2bProgId, kVantrel, 3, 1);
  // The cable goes back in so that the empty result below comes from the card kind and not from
  // the connection: slot 3 holds a TX4V, which a TX2B control does not match.
  ASSERT_EQ(S_OK, bus_->SetPlugged(kVantrel, true));
  clock_.AdvanceMillis(10);
  bus_->Poll();
  EXPECT_TRUE(publisher_->Of(bus_->ChannelIdOf(kVantrel, 3, 1)).empty());
}

TEST_F(LoggerBusTest, RefusedChannelRegistrationIsTriedAgainAndANewNumberMovesIt) {
  auto logger = Logger(kVantrel, 3);
  auto card = Card(kTx2bProgId, kVantrel, 1, 1);
  // The fake refuses one AddChannel call and accepts the following ones, so the first poll leaves
  // no channel and the second one registers it.
  publisher_->failing_adds = 1;
  bus_->Poll();
  EXPECT_TRUE(publisher_->channels.empty());
  clock_.AdvanceMillis(10);
  bus_->Poll();
  EXPECT_EQ(1u, publisher_->channels.count(bus_->ChannelIdOf(kVantrel, 1, 1)));
  // A new logical number registers the channel under its new identifier.
  ASSERT_EQ(S_OK, Put(*logger, kd7400::kLogicalNumber, Variant(int16_t{6})));
  clock_.AdvanceMillis(10);
  bus_->Poll();
  const int32_t moved = 0x0A000000 + 6 * 4096 + 64 + 1;
  EXPECT_EQ(Variant(moved), Get(*card, tx2b::kChannelId));
  // Comparing the whole map also proves that the old identifier, 0x0A000000 + 3 * 4096 + 65, was
  // removed when the new one was added.
  EXPECT_EQ((std::map<int32_t, std::string>{{moved, "TX_Amp_3.0.0|-"}}), publisher_->channels);
  // The refused call counts too: one refusal, one successful retry and one registration under the
  // new number.
  EXPECT_EQ(3, publisher_->adds);
}

TEST_F(LoggerBusTest, BalanceBringsTheValueToZeroAndRaisesTheEvents) {
  auto logger = Logger(kVantrel, 0);
  // Amplitude 0 leaves a constant 0.5 with a little noise, so the expected values can be worked
  // out. The tolerance of 0.01 below leaves room for the noise.
  ASSERT_EQ(S_OK, bus_->SetSignal(kVantrel, 1, 1, SimSignal{.amplitude = 0, .offset = 0.5, .noise = 0.001}));
  EventLog amp_log, tx4v_log;
  auto amp = Card(kTx2bProgId, kVantrel, 1, 1, &amp_log);
  auto tx4v = Card(kRvcProgId, kVantrel, 3, 2, &tx4v_log);
  ASSERT_EQ(S_OK, Put(*amp, 9, Variant(2.0f)));  // range 2: the value is about 1
  bus_->Poll();
  const int32_t id = bus_->ChannelIdOf(kVantrel, 1, 1);
  EXPECT_NEAR(1.0, publisher_->Of(id).back().value, 0.01);

  // The list names channels by a position from 0, four to a slot: (slot - 1) * 4 + (channel - 1).
  // Slot 1 channel 1 is 0, and slot 3 channel 2 is 2 * 4 + 1 = 9. One command thus reaches a
  // bridge card and an analog card.
  ASSERT_EQ(S_OK, Call(*logger, kd7400::kBalance, {Variant(",0,9")}).hr);
  clock_.AdvanceMillis(10);
  bus_->Poll();
  EXPECT_NEAR(0.0, publisher_->Of(id).back().value, 0.01);
  // The balance takes over the measured value of about 1.0, after scaling by the range, and this
  // offset is what brings the published value to zero.
  EXPECT_NEAR(1.0, Get(*amp, tx2b::kRBalance).R4(), 0.01);
  EXPECT_EQ(1u, amp_log.Count(tx2b::kEventRBalanceChanged));
  EXPECT_EQ(1u, tx4v_log.Count(rvc::kEventTareChanged));
  EXPECT_EQ(Variant(int16_t{1}), Get(*tx4v, 1012));  // the tare is in use

  ASSERT_EQ(S_OK, Call(*logger, kd7400::kCentralCalibrate).hr);
  bus_->Poll();
  EXPECT_EQ(1u, amp_log.Count(tx2b::kEventCBalanceChanged));
}

TEST_F(LoggerBusTest, SettingsAreCheckedByTypeAndRange) {
  auto amp = Card(kTx2bProgId, kVantrel, 1, 1);
  struct Case {
    DispId dispid;
    Variant value;
    HRESULT hr;
  };
  // Each row writes one property. Out of range, wrong type and too large for the property's type
  // have separate codes, while a read-only member and an unknown DISPID share
  // DISP_E_MEMBERNOTFOUND. Slots are written from 0, so 13 would be a fourteenth slot.
  const Case cases[] = {
      {2, Variant(int16_t{7}), E_INVALIDARG},          // polarity 0..1
      {1, Variant(9.0), E_INVALIDARG},                 // bridge supply 0.5..5
      {1007, Variant(int16_t{17}), E_INVALIDARG},      // trip activation 0..16
      {9, Variant("wide"), DISP_E_TYPEMISMATCH},
      {3, Variant(1e9), DISP_E_OVERFLOW},
      {tx2b::kChannelId, Variant(int32_t{5}), DISP_E_MEMBERNOTFOUND},
      {tx2b::kUnitOfValue, Variant("V"), DISP_E_MEMBERNOTFOUND},
      {tx2b::kSlot, Variant(int16_t{13}), E_INVALIDARG},
      {4711, Variant(int16_t{1}), DISP_E_MEMBERNOTFOUND},
      {7, Variant(true), S_OK},                        // a Boolean means 1
  };
  for (const Case& c : cases) {
    const InvokeResult r = Call(*amp, c.dispid, {c.value});
    EXPECT_EQ(c.hr, r.hr) << "DISPID " << c.dispid << " " << r.error_text;
  }
  // The refused writes left properties 2 and 3 at 0. Property 7 holds a 16-bit 1 after the
  // Boolean, not the -1 that an automation TRUE has as a number.
  EXPECT_EQ(Variant(int16_t{0}), Get(*amp, 2));
  EXPECT_EQ(Variant(int16_t{1}), Get(*amp, 7));
  EXPECT_EQ(Variant(int16_t{0}), Get(*amp, 3));
  // A fraction is accepted for this whole-number property and converted: 0.5 reads back as 0, so a
  // half is not rounded up here.
  ASSERT_EQ(S_OK, Put(*amp, 3, Variant(0.5)));
  EXPECT_EQ(Variant(int16_t{0}), Get(*amp, 3));
}

TEST_F(LoggerBusTest, ExportHysteresisShowsTheTripHysteresisAndCannotBeWritten) {
  auto amp = Card(kTx2bProgId, kVantrel, 1, 1);
  auto rvc = Card(kRvcProgId, kVantrel, 3, 1);
  // DISPID 30 on the bridge control and 1014 on the analog control hold the trip hysteresis. The
  // export member reads the same value, so changing the trip setting is the way to change it.
  ASSERT_EQ(S_OK, Put(*amp, 30, Variant(0.25f)));
  ASSERT_EQ(S_OK, Put(*rvc, 1014, Variant(1.5f)));
  EXPECT_EQ(Variant(0.25f), Get(*amp, tx2b::kExportHysteresis));
  EXPECT_EQ(Variant(1.5f), Get(*rvc, rvc::kExportHysteresis));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Put(*amp, tx2b::kExportHysteresis, Variant(1.0f)));
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Put(*rvc, rvc::kExportHysteresis, Variant(1.0f)));
}

TEST_F(LoggerBusTest, ControlsOfOneChannelShareTheCardAndBatchesArriveTogether) {
  EventLog second_log;
  auto first = Card(kTx2bProgId, kVantrel, 1, 1);
  auto second = Card(kTx2bProgId, kVantrel, 1, 1, &second_log);
  ASSERT_EQ(S_OK, Call(*first, tx2b::kBeginBatch).hr);
  ASSERT_EQ(S_OK, Put(*first, 11, Variant("mm")));
  // The value goes in through DISPID 35 and is read below through DISPID 5 of the other control.
  // It also accounts for the single RBalanceChanged event.
  ASSERT_EQ(S_OK, Put(*first, 35, Variant(0.25)));
  EXPECT_EQ(Variant("mm"), Get(*first, 11));    // the writer sees its batch
  EXPECT_EQ(Variant("-"), Get(*second, 11));    // the card has not got it yet
  ASSERT_EQ(S_OK, Call(*first, tx2b::kEndBatch).hr);
  EXPECT_EQ(Variant("mm"), Get(*second, 11));
  EXPECT_EQ(Variant(0.25f), Get(*second, 5));
  EXPECT_EQ(Variant("mm"), Get(*second, tx2b::kUnitOfValue));
  // Both settings of the batch have reached the card by now, but the second control hears of them
  // with this poll, once for each change.
  bus_->Poll();
  EXPECT_EQ((std::vector<std::string>{"mm"}), second_log.Texts(tx2b::kEventUnitOfValueChanged));
  EXPECT_EQ(1u, second_log.Count(tx2b::kEventRBalanceChanged));

  // The sink belongs to the second control while the first one writes, so the event shows that a
  // rename reaches the other controls of the channel.
  ASSERT_EQ(S_OK, Put(*first, tx2b::kName, Variant("Left")));
  bus_->Poll();
  EXPECT_EQ(Variant("Left"), Get(*second, tx2b::kName));
  EXPECT_EQ((std::vector<std::string>{"Left"}), second_log.Texts(tx2b::kEventNewChannelName));
  ASSERT_EQ(S_OK, Put(*first, tx2b::kName, Variant("")));
  EXPECT_EQ(Variant("TX_Amp_3.0.0"), Get(*second, tx2b::kName));
}

TEST_F(LoggerBusTest, FlashKeepsSettingsAndDefaultsRestoreThem) {
  auto logger = Logger(kVantrel, 0);
  auto amp = Card(kTx2bProgId, kVantrel, 1, 2);
  ASSERT_EQ(S_OK, Put(*amp, 9, Variant(5.0)));
  ASSERT_EQ(S_OK, Call(*amp, tx2b::kStoreFlash).hr);
  // Loading the defaults replaces the working settings and leaves the flash alone, which is why
  // LoadFlash can bring 5.0 back afterwards.
  ASSERT_EQ(S_OK, Call(*amp, tx2b::kLoadDefaults).hr);
  EXPECT_EQ(Variant(0.001f), Get(*amp, 9));
  ASSERT_EQ(S_OK, Call(*amp, tx2b::kLoadFlash).hr);
  EXPECT_EQ(Variant(5.0f), Get(*amp, 9));
  // The logger's flash commands reach every channel.
  ASSERT_EQ(S_OK, Put(*amp, 9, Variant(7.0)));
  ASSERT_EQ(S_OK, Call(*logger, kd7400::kLoadFlash).hr);
  EXPECT_EQ(Variant(5.0f), Get(*amp, 9));
  // Without a card the control keeps its own settings, and has no flash.
  auto loose = Card(kTx2bProgId, BusKey{1, 1, 99}, 1, 1);
  ASSERT_EQ(S_OK, Put(*loose, 9, Variant(3.0)));
  EXPECT_EQ(Variant(3.0f), Get(*loose, 9));
  EXPECT_EQ(E_FAIL, Call(*loose, tx2b::kStoreFlash).hr);
  EXPECT_EQ(Variant(int32_t{-1}), Get(*loose, tx2b::kChannelId));
}

TEST_F(LoggerBusTest, PeakModeReportsNewPeakValues) {
  auto logger = Logger(kVantrel, 0);
  EventLog log;
  auto amp = Card(kTx2bProgId, kVantrel, 1, 1, &log);
  // With peak mode still off, a poll must raise no peak event. This is the baseline for the count
  // of 1 below.
  bus_->Poll();
  EXPECT_EQ(0u, log.Count(tx2b::kEventNewPeakValue));
  ASSERT_EQ(S_OK, Put(*logger, kd7400::kPeakMode, Variant(int16_t{1})));
  clock_.AdvanceMillis(50);
  bus_->Poll();
  ASSERT_EQ(1u, log.Count(tx2b::kEventNewPeakValue));
  // The event carries the lower peak first and the upper peak second, both as 4-byte floats. Five
  // live intervals passed, yet the poll raises one event for them.
  const ArgumentList& peak = log.events.back().args;
  EXPECT_LE(peak[0].value.R4(), peak[1].value.R4());
  EXPECT_EQ(VT_R4, peak[0].value.vt());
}

TEST_F(LoggerBusTest, AnalogInputSettingsTextAndStateBlockRoundTrip) {
  auto source = Card(kRvcProgId, kVantrel, 3, 1);
  auto target = Card(kRvcProgId, kVantrel, 3, 4);
  ASSERT_EQ(S_OK, Put(*source, 1019, Variant(int16_t{3})));
  ASSERT_EQ(S_OK, Put(*source, 1027, Variant(250.0)));
  ASSERT_EQ(S_OK, Put(*source, rvc::kName, Variant("Oven")));
  EXPECT_EQ(Variant("TX4V_3.2.3"), Get(*target, rvc::kName));

  const Variant text = Get(*source, rvc::kSettingsText);
  ASSERT_EQ(S_OK, Put(*target, rvc::kSettingsText, text));
  EXPECT_EQ(Variant(int16_t{3}), Get(*target, 1019));
  EXPECT_EQ(Variant("TX4V_3.2.3"), Get(*target, rvc::kName));  // the text carries no name

  // Unlike the settings text, the state block carries the channel name as well, so the target
  // takes over "Oven" along with the display value set through DISPID 1027.
  const Variant block = Get(*source, rvc::kStateBlock);
  ASSERT_EQ(S_OK, Put(*target, rvc::kStateBlock, block));
  EXPECT_EQ(Variant("Oven"), Get(*target, rvc::kName));
  EXPECT_EQ(Variant(250.0f), Get(*target, rvc::kDisplayValue));

  // Bad texts and blocks are refused whole.
  EXPECT_EQ(E_INVALIDARG, Put(*target, rvc::kSettingsText, Variant("InputType = 3\r\nRange = 9\r\n")));
  EXPECT_EQ(E_INVALIDARG, Put(*target, rvc::kStateBlock, Variant("not bytes")));
  EXPECT_EQ(Variant(int16_t{3}), Get(*target, 1019));

  DispId id = 0;
  EXPECT_EQ(S_OK, target->GetIdOfName("MeasureSensor", &id));
  EXPECT_EQ(S_OK, Call(*target, id).hr);
  EXPECT_EQ(DISP_E_UNKNOWNNAME, target->GetIdOfName("Explode", &id));
}

// A card command where no card of the control's kind sits says which card
// is missing and where.
TEST_F(LoggerBusTest, ACardCommandWithoutItsCardNamesTheMissingCard) {
  auto logger = Logger(kVantrel, 0);
  auto amp = Card(kTx2bProgId, kVantrel, 2, 1);  // slot 2 holds no card
  auto tx4v = Card(kRvcProgId, kVantrel, 1, 1);  // slot 1 holds a TX2B
  const InvokeResult a = Call(*amp, tx2b::kStoreFlash, {});
  EXPECT_EQ(E_FAIL, a.hr);
  // The message counts slot and channel from 1, although the properties are written from 0. It
  // names two card kinds because the bridge control serves both TX2B and TX4B.
  EXPECT_EQ("No TX2B or TX4B card at " + kVantrel.Text() + " slot 2 channel 1", a.error_text);
  const InvokeResult r = Call(*tx4v, rvc::kStoreFlash, {});
  EXPECT_EQ(E_FAIL, r.hr);
  EXPECT_EQ("No TX4V card at " + kVantrel.Text() + " slot 1 channel 1", r.error_text);
}

// The property pages move a logger to another address; one that is taken
// is refused and both loggers stay where they were.
TEST_F(LoggerBusTest, MovingALoggerOntoAnAddressInUseIsRefused) {
  auto logger = Logger(kVantrel, 0);
  ASSERT_EQ(E_FAIL, Put(*logger, kd7400::kAddress, Variant(int16_t{kKorvin.address})));
  // Serial number 99 at the Korvin's address proves that the refused move did not overwrite the
  // logger already there.
  SimLogger vantrel, korvin;
  EXPECT_TRUE(bus_->Inspect(kVantrel, &vantrel));
  ASSERT_TRUE(bus_->Inspect(kKorvin, &korvin));
  EXPECT_EQ(99, korvin.serial);
  EXPECT_EQ(Variant(int16_t{kVantrel.address}), Get(*logger, kd7400::kAddress));

  // A free address takes it, with the logger's state.
  ASSERT_EQ(S_OK, Put(*logger, kd7400::kAddress, Variant(int16_t{9})));
  // The serial number 1234 must travel with the logger, and the old address must be empty
  // afterwards; otherwise the move would have made a copy.
  BusKey moved = kVantrel;
  moved.address = 9;
  SimLogger there;
  EXPECT_TRUE(bus_->Inspect(moved, &there));
  EXPECT_EQ(1234, there.serial);
  EXPECT_FALSE(bus_->Inspect(kVantrel, &vantrel));
}

}  // namespace
}  // namespace mv
