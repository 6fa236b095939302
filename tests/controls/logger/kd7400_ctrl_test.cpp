/*
 * Drives the logger control through the calls a host makes: selecting a device, reading its
 * configuration, setting intervals, and starting, stopping and retrieving a datalog. Logger() sets
 * the logical number and selects the device. Commands act on the bus directly, but status, card
 * and datalog events as well as retrieved values appear with the next bus_->Poll(). Datalog tests
 * depend on the order of intervals, start, clock steps with polls, stop, and then permission to
 * retrieve.
 */
#include "controls/logger/kd7400_ctrl.h"

#include <gtest/gtest.h>

#include "tests/controls/logger/logger_test_support.h"

namespace mv {
namespace {

using namespace kd7400;

TEST_F(LoggerBusTest, SelectAndConfigurationRequestReportStatusCardsAndDatalog) {
  EventLog log;
  auto logger = Logger(kVantrel, 0, &log);
  // The log was attached before the selection, so the empty check below covers the events of both
  // the selection and this request.
  EXPECT_EQ(S_OK, Call(*logger, kRequestConfiguration).hr);
  EXPECT_TRUE(log.events.empty());  // events come with the next poll
  bus_->Poll();
  ASSERT_EQ(3u, log.events.size());
  EXPECT_EQ(kEventCommStatusChanges, log.events[0].dispid);
  // The status is 2 while the selected logger answers and 0 while it does not.
  EXPECT_EQ(Variant(int16_t{2}), log.events[0].args[0].value);
  // The text gives the number of slots and then one card code for each: 0 is the TX2B in slot 1, 2
  // the TX4V in slot 3, and 255 an empty slot.
  EXPECT_EQ((std::vector<std::string>{"13,0,255,2,255,255,255,255,255,255,255,255,255,255"}),
            log.Texts(kEventCardInSlotsChanged));
  // The second number holds the datalog flags, 0 for idle with no data. The intervals in use
  // follow, one for each channel position, all 0 here.
  EXPECT_EQ((std::vector<std::string>{"0,0," + std::string("0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0")}),
            log.Texts(kEventNewDatalogSettings));
  EXPECT_EQ(Variant("V2.10"), Get(*logger, kFirmware));
  EXPECT_EQ(Variant(int32_t{1234}), Get(*logger, kSerialNumber));
  EXPECT_EQ(Variant("0,1,1,SIM1,"), Get(*logger, kPortList));

  // Unplugging and replugging the cable.
  log.events.clear();
  ASSERT_EQ(S_OK, bus_->SetPlugged(kVantrel, false));
  bus_->Poll();
  EXPECT_EQ(Variant(""), Get(*logger, kFirmware));  // nothing answers
  ASSERT_EQ(S_OK, bus_->SetPlugged(kVantrel, true));
  bus_->Poll();
  // Just the two status changes arrive. Replugging does not repeat the card and datalog events,
  // which belonged to the earlier request.
  ASSERT_EQ(2u, log.events.size());
  EXPECT_EQ(Variant(int16_t{0}), log.events[0].args[0].value);
  EXPECT_EQ(Variant(int16_t{2}), log.events[1].args[0].value);
}

TEST_F(LoggerBusTest, NoDeviceAtTheSelectionReportsDisconnectedAndNoConfiguration) {
  EventLog log;
  auto logger = Logger(BusKey{1, 1, 77}, 0, &log);
  EXPECT_EQ(S_OK, Call(*logger, kRequestConfiguration).hr);
  bus_->Poll();
  // The configuration was requested as well, but without a device the status is the one event
  // raised; no card or datalog event follows with made-up content.
  ASSERT_EQ(1u, log.events.size());
  EXPECT_EQ(Variant(int16_t{0}), log.events[0].args[0].value);
  EXPECT_EQ(Variant("0"), Get(*logger, kSlotConfiguration));
  EXPECT_EQ(Variant(int16_t{-1}), Get(*logger, kProcessorCard));
  // Settings written while nothing answers are kept by the control.
  EXPECT_EQ(S_OK, Put(*logger, kRs232Speed, Variant(int16_t{9600})));
  EXPECT_EQ(Variant(int16_t{9600}), Get(*logger, kRs232Speed));
  // Balancing needs a logger that answers and fails without one, while stopping a datalog counts
  // as done when there is no logger.
  EXPECT_EQ(E_FAIL, Call(*logger, kCentralBalance).hr);
  EXPECT_EQ(S_OK, Call(*logger, kStopDatalog).hr);
}

TEST_F(LoggerBusTest, KorvinReportsTwoSlotsAndItsIdentityRange) {
  auto logger = Logger(kKorvin, 5);
  // Two slots, with card code 1 for the TX4B in the first and 255 for the empty second. Four
  // channels a slot make the 8 of kMaxChannel.
  EXPECT_EQ(Variant("2,1,255"), Get(*logger, kSlotConfiguration));
  EXPECT_EQ(Variant(int16_t{8}), Get(*logger, kMaxChannel));
  // A logger owns a block of 4096 identifiers that starts at its logical number * 4096. The mask
  // clears the low 12 bits, which hold slot and channel, so any channel identifier masked with it
  // gives this base.
  EXPECT_EQ(Variant(static_cast<int32_t>(0x0A000000 + 5 * 4096)), Get(*logger, kChannelId));
  EXPECT_EQ(Variant(static_cast<int32_t>(0xFFFFF000u)), Get(*logger, kChannelMask));
  EXPECT_EQ(Variant(int32_t{1}), Get(*logger, kCommType));
  EXPECT_EQ(Variant(int16_t{4}), Get(*logger, kAddress));
}

TEST_F(LoggerBusTest, MethodsAreBoundByName) {
  auto logger = Logger(kVantrel, 0);
  DispId dispid = 0;
  EXPECT_EQ(S_OK, logger->GetIdOfName("StartDatalog", &dispid));
  EXPECT_EQ(kStartDatalog, dispid);
  EXPECT_EQ(DISP_E_UNKNOWNNAME, logger->GetIdOfName("Explode", &dispid));
}

TEST_F(LoggerBusTest, BadCallsAreRefusedAndChangeNothing) {
  auto logger = Logger(kVantrel, 0);
  struct Case {
    DispId dispid;
    std::vector<Variant> args;
    HRESULT hr;
  };
  // The rows cover an unknown member, a wrong argument count, wrong types and values out of range.
  // Channel positions run from 0 to 51, four for each of 13 slots, so ",52" is the first one
  // refused.
  const Case cases[] = {
      {999, {}, DISP_E_MEMBERNOTFOUND},
      {kSelect, {Variant(int32_t{1}), Variant(int32_t{1})}, DISP_E_BADPARAMCOUNT},
      {kSelect, {Variant(int32_t{1}), Variant(int32_t{1}), Variant(int32_t{300})}, E_INVALIDARG},
      {kSelect, {Variant("COM"), Variant(int32_t{1}), Variant(int16_t{3})}, DISP_E_TYPEMISMATCH},
      {kLogicalNumber, {Variant(int32_t{5000})}, E_INVALIDARG},
      {kPeakMode, {Variant(int16_t{7})}, E_INVALIDARG},
      {kFirmware, {Variant("V9")}, DISP_E_MEMBERNOTFOUND},  // read-only
      {kBalance, {Variant(",0,x")}, E_INVALIDARG},
      {kBalance, {Variant(",52")}, E_INVALIDARG},
      {kSendCards, {Variant("14,0")}, E_INVALIDARG},
      {kSendCards, {Variant("2,7,255")}, E_INVALIDARG},
      {kSetAnalogOutput,
       {Variant(int16_t{4}), Variant(int16_t{0}), Variant(0.f), Variant(0.f), Variant(1.f), Variant(1.f)},
       E_INVALIDARG},
      {kRetrieveStart, {Variant(int64_t{-5})}, E_INVALIDARG},
  };
  for (const Case& c : cases) {
    const InvokeResult r = Call(*logger, c.dispid, c.args);
    EXPECT_EQ(c.hr, r.hr) << "DISPID " << c.dispid << " " << r.error_text;
    EXPECT_FALSE(r.error_text.empty()) << c.dispid;
  }
  // The refused selections must leave the control at the Vantrel's address 3, and the refused
  // writes must leave the initial values.
  EXPECT_EQ(Variant(int16_t{3}), Get(*logger, kAddress));
  EXPECT_EQ(Variant(int16_t{0}), Get(*logger, kLogicalNumber));
  EXPECT_EQ(Variant(int16_t{0}), Get(*logger, kPeakMode));
}

TEST_F(LoggerBusTest, IntervalListIsAcceptedOrRefusedByPosition) {
  auto logger = Logger(kVantrel, 0);
  // Slot 1 (TX2B) at 100 ms and 250 ms, slot 3 channel 1 at 2.4 ms.
  InvokeResult r = Call(*logger, kSetIntervals, {Variant("100,250,0,0,0,0,0,0,2.4")});
  ASSERT_EQ(S_OK, r.hr);
  EXPECT_EQ(Variant(int16_t{-1}), r.value);
  std::string used;
  ASSERT_EQ(S_OK, Get(*logger, kIntervalsInUse).ToString(&used));
  // Finding the prefix at position 0 is a starts-with test; the entries after it do not matter
  // here. The 2.4 has become 2.
  EXPECT_EQ(0u, used.rfind("100,250,0,0,0,0,0,0,2,0", 0)) << used;  // whole milliseconds

  // refuse_hook is the position at which the simulated logger itself refuses, or -1 for none. It
  // is set anew for each row, so a refusal does not carry over. 86400000 is 24 * 60 * 60 * 1000
  // ms.
  const struct {
    const char* list;
    int refuse_hook;
    int16_t answer;
  } cases[] = {
      {"1,.5", -1, 1},        // below the fastest scan
      {"1,-2", -1, 1},        // negative
      {"1,x,3", -1, 1},       // not a number
      {"1,2,3,4", 2, 2},      // the logger refuses position 2
      {"1,2", 2, -1},         // a shorter list never reaches it
      {"86400000", -1, -1},   // exactly one day, the longest interval
      {"86400001", -1, 0},    // a millisecond more
  };
  for (const auto& c : cases) {
    ASSERT_EQ(S_OK, bus_->RefuseIntervalAt(kVantrel, c.refuse_hook));
    r = Call(*logger, kSetIntervals, {Variant(c.list)});
    EXPECT_EQ(Variant(c.answer), r.value) << c.list;
  }

  // One interval per channel position fits; one more is refused whole.
  ASSERT_EQ(S_OK, bus_->RefuseIntervalAt(kVantrel, -1));
  std::string full = "5";
  // The string already holds the first interval, so the loop starts at 1 and ends with exactly one
  // entry for each position.
  for (int p = 1; p < kMaxSlots * kChannelsPerSlot; ++p) full += ",5";
  r = Call(*logger, kSetIntervals, {Variant(full)});
  ASSERT_EQ(S_OK, r.hr) << r.error_text;
  EXPECT_EQ(Variant(int16_t{-1}), r.value);
  // A list that is too long is an error of the call itself, not an answer with a position.
  EXPECT_EQ(E_INVALIDARG, Call(*logger, kSetIntervals, {Variant(full + ",5")}).hr);
}

TEST_F(LoggerBusTest, DatalogStartStopAndRetrievalPublishTheBufferAndClearTheFlag) {
  EventLog log;
  auto logger = Logger(kVantrel, 2, &log);
  // The 100 makes slot 1 channel 1 record every 100 ms, and the 0 leaves channel 2 out.
  ASSERT_EQ(Variant(int16_t{-1}), Call(*logger, kSetIntervals, {Variant("100,0")}).value);
  const FileTime started = clock_.Now();
  ASSERT_EQ(S_OK, Call(*logger, kStartDatalog).hr);
  // This poll takes the sample at 0 ms, which moves the flags from logging to logging with data.
  // The next one adds the ten samples from 100 to 1000 ms.
  bus_->Poll();
  clock_.AdvanceMillis(1000);
  bus_->Poll();
  ASSERT_EQ(S_OK, Call(*logger, kStopDatalog).hr);
  clock_.AdvanceMillis(1000);  // nothing more is recorded
  bus_->Poll();
  // Start: logging; first value: logging with data; stop: data only.
  const std::vector<std::string> settings = log.Texts(kEventNewDatalogSettings);
  ASSERT_EQ(3u, settings.size());
  // The second number adds up flags: 1 for logging and 2 for data in the buffer. The run therefore
  // goes 1, then 1 + 2 = 3, then 2 after the stop.
  EXPECT_EQ(0u, settings[0].rfind("0,1,100,0,", 0)) << settings[0];
  EXPECT_EQ(0u, settings[1].rfind("0,3,", 0)) << settings[1];
  EXPECT_EQ(0u, settings[2].rfind("0,2,", 0)) << settings[2];
  const int32_t id = bus_->ChannelIdOf(kVantrel, 1, 1);
  EXPECT_TRUE(publisher_->Of(id).empty());  // nothing bound: no live values

  // Permission alone publishes nothing yet; the buffer goes out with the following poll, and the
  // data flag is cleared with it.
  ASSERT_EQ(S_OK, Call(*logger, kAllowRetrieval, {Variant(true)}).hr);
  bus_->Poll();
  const std::vector<PublishedValue> retrieved = publisher_->Of(id);
  ASSERT_EQ(11u, retrieved.size());  // 0, 100, …, 1000 ms
  EXPECT_EQ(started, retrieved.front().time);
  EXPECT_EQ(started + 1000 * kTicksPerMillisecond, retrieved.back().time);
  EXPECT_EQ(0xC0, retrieved.front().quality);
  EXPECT_EQ(0u, log.Texts(kEventNewDatalogSettings).back().rfind("0,0,", 0));
  ArgumentList range;
  // The two zeros are passed by reference and come back as the first and last time retrieved.
  // Currency serves as a 64-bit carrier here, so the raw bits are compared and not a scaled
  // amount.
  ASSERT_EQ(S_OK, Call(*logger, kRetrievedRange, {Variant::Currency(0), Variant::Currency(0)}, &range).hr);
  EXPECT_EQ(static_cast<int64_t>(started), range[0].value.CurrencyBits());
  EXPECT_EQ(static_cast<int64_t>(started + 1000 * kTicksPerMillisecond), range[1].value.CurrencyBits());
}

TEST_F(LoggerBusTest, LoggerWithoutStartTimeFlagsItAndDatesDataFromTheGivenStart) {
  EventLog log;
  auto logger = Logger(kVantrel, 2, &log);
  ASSERT_EQ(S_OK, bus_->SetUnknownStartTime(kVantrel, true));
  ASSERT_EQ(Variant(int16_t{-1}), Call(*logger, kSetIntervals, {Variant("500")}).value);
  ASSERT_EQ(S_OK, Call(*logger, kStartDatalog).hr);
  bus_->Poll();
  clock_.AdvanceMillis(500);
  // No poll lies between the clock step and the stop, yet the sample due at 500 ms must be kept:
  // two values are expected below, at 0 and 500 ms.
  ASSERT_EQ(S_OK, Call(*logger, kStopDatalog).hr);
  bus_->Poll();
  // 6 is 2 for data in the buffer plus 4 for an unknown start time.
  EXPECT_EQ(0u, log.Texts(kEventNewDatalogSettings).back().rfind("0,6,", 0));
  const FileTime given = 130'000'000'000'000'000ull;
  // The given start must be in place before the poll that publishes, because it dates the first
  // sample and the others follow by their offset.
  ASSERT_EQ(S_OK, Call(*logger, kRetrieveStart, {Variant::Currency(static_cast<int64_t>(given))}).hr);
  ASSERT_EQ(S_OK, Call(*logger, kAllowRetrieval, {Variant(true)}).hr);
  bus_->Poll();
  const std::vector<PublishedValue> values = publisher_->Of(bus_->ChannelIdOf(kVantrel, 1, 1));
  ASSERT_EQ(2u, values.size());
  EXPECT_EQ(given, values[0].time);
  EXPECT_EQ(given + 500 * kTicksPerMillisecond, values[1].time);
}

TEST_F(LoggerBusTest, AnalogOutputsAndSettingsReadBackWhatWasWritten) {
  auto logger = Logger(kVantrel, 0);
  // Output 3 is the last of 0..3 (4 is refused among the bad calls).
  for (int16_t output : {int16_t{2}, int16_t{3}}) {
    // The last argument depends on the output, 5.5 for output 2 and 6.5 for output 3, so mixing up
    // the two would show.
    ASSERT_EQ(S_OK, Call(*logger, kSetAnalogOutput,
                         {Variant(output), Variant(int16_t{5}), Variant(0.5f), Variant(1.5f),
                          Variant(2.5f), Variant(3.5f + output)})
                        .hr);
    ArgumentList out;
    // The output number selects what to read; the other arguments are placeholders that the call
    // overwrites.
    ASSERT_EQ(S_OK, Call(*logger, kGetAnalogOutput,
                         {Variant(output), Variant(int16_t{0}), Variant(0.f), Variant(0.f),
                          Variant(0.f), Variant(0.f)},
                         &out)
                        .hr);
    EXPECT_EQ(Variant(int16_t{5}), out[1].value);
    EXPECT_EQ(Variant(3.5f + output), out[5].value);
  }
  for (DispId id : {kCfMaster, kValueUnit, kDatalogFilter, kProcessorCard}) {
    ASSERT_EQ(S_OK, Put(*logger, id, Variant(int16_t{1}))) << id;
    EXPECT_EQ(Variant(int16_t{1}), Get(*logger, id)) << id;
  }
}

TEST_F(LoggerBusTest, CreationFailureReachesTheCaller) {
  // The failure is set by class id while the creation below uses the program id, so the registry
  // has to resolve both to the same class.
  registry_.FailCreation(kKd7400Clsid, E_OUTOFMEMORY);
  std::shared_ptr<ControlObject> object;
  std::string error;
  EXPECT_EQ(E_OUTOFMEMORY, registry_.Create(kKd7400ProgId, &object, &error));
  EXPECT_EQ(nullptr, object);
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(S_OK, registry_.Create(kTx2bClsid, &object));  // other classes still work
}

}  // namespace
}  // namespace mv
