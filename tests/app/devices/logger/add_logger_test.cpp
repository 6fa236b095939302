/*
 * Checks the steps by which a logger is added. A port list is parsed from text, the dialog offers
 * its ports, and a model and an address are chosen. Then either Ok makes an unread logger, or
 * PrepareRetrieve hands the choice to a progress window that waits for the cards and the datalog
 * settings before FinishRetrieve takes the logger over. Load comes first on both windows, and the
 * tests call Tick themselves in place of a timer. Answers come from a simulated bus or from a
 * recording control whose events are raised by hand.
 */
#include <gtest/gtest.h>

#include "app/devices/logger/device_type_dialog.h"
#include "app/devices/logger/port_list.h"
#include "app/devices/logger/retrieve_datalog_progress.h"
#include "app/devices/logger/retrieve_settings_progress.h"
#include "tests/app/devices/logger/logger_fixture.h"

namespace mv {
namespace {

// Flattens a list to one string, the preselected index followed by "|type,number,name" for each
// port, so a whole result can be compared at once.
std::string Describe(const LoggerPortList& list) {
  std::string text = std::to_string(list.preselected);
  for (const LoggerPort& p : list.ports) {
    text += "|" + std::to_string(p.type) + "," + std::to_string(p.number) + "," + p.name;
  }
  return text;
}

TEST(PortList, FieldsAndCounts) {
  struct Case {
    const char* text;
    const char* parsed;
  };
  // The first number is the preselected index and the rest are groups of type, number and name. A
  // group with only its type is dropped, while one lacking just its name is kept with an empty
  // name. An index beyond the list, such as 7 with one port, becomes -1, and so does any index
  // when there are no ports.
  for (const Case& c : {Case{"0,1,1,COM1,1,2,COM2,", "0|1,1,COM1|1,2,COM2"},
                        Case{"1,1,1,COM1,1,2,COM2", "1|1,1,COM1|1,2,COM2"},
                        Case{"", "-1"},
                        Case{"0", "-1"},
                        Case{"0,1,1,COM1,1", "0|1,1,COM1"},
                        Case{"0,1,1,COM1,1,2", "0|1,1,COM1|1,2,"},
                        Case{"7,1,1,COM1,", "-1|1,1,COM1"}}) {
    EXPECT_EQ(c.parsed, Describe(ParsePortList(c.text))) << c.text;
  }
}

TEST(PortList, AddressesOutsideOneTo255BecomeOne) {
  struct Case {
    const char* text;
    int16_t address;
  };
  // Blanks around the number are ignored. 40000 does not fit the signed 16-bit result and must
  // give 1 as well, not a wrapped value.
  for (const Case& c : {Case{"0", 1}, Case{"256", 1}, Case{"abc", 1}, Case{"255", 255},
                        Case{" 17 ", 17}, Case{"40000", 1}, Case{"-3", 1}, Case{"", 1}}) {
    EXPECT_EQ(c.address, AddressFromText(c.text)) << c.text;
  }
}

TEST_F(LoggerTest, AddLoggerDialogListsThePortsAndMakesTheChosenLogger) {
  // The port must exist before Load, which fills the entries. With SIM1 and the fixed "Not
  // connected" entry this makes three.
  bus_->AddPort(1, 2, "SIM2");
  DeviceTypeDialog dialog(services_);
  dialog.Load();
  ASSERT_EQ(3u, dialog.entries().size());
  EXPECT_EQ("Not connected", dialog.entries()[0].name);
  EXPECT_EQ("SIM1", dialog.entries()[1].name);
  EXPECT_EQ(1, dialog.selected_entry());
  EXPECT_TRUE(dialog.retrieve_enabled());
  EXPECT_EQ((std::vector<std::string>{"Korvin", "Vantrel"}), dialog.ModelNames());
  dialog.SelectEntry(0);
  EXPECT_FALSE(dialog.retrieve_enabled());

  // OK without a model adds nothing.
  dialog.Ok();
  EXPECT_EQ(-1, dialog.SelectedDeviceType);
  EXPECT_EQ(nullptr, dialog.Device);

  // "Not connected": an unconnected logger with empty slots.
  dialog.SelectModel(kLoggerTypeTwoSlots);
  // LeaveAddress answers the address really used: "abc" is no number, so it becomes 1.
  EXPECT_EQ(1, dialog.LeaveAddress("abc"));
  dialog.Ok();
  ASSERT_NE(nullptr, dialog.Device);
  // The connect string holds port type, port number and address, as in C1_1_3. Without a port the
  // first two are -1 and 0.
  EXPECT_EQ(0u, dialog.Device->ConnectString().find("C-1_0_"));
  EXPECT_EQ(2, dialog.Device->slotCount());

  // Cancel after Ok must drop the logger already made, so that the caller does not add it.
  dialog.Cancel();
  EXPECT_EQ(nullptr, dialog.Device);
  EXPECT_EQ(-1, dialog.SelectedDeviceType);
}

TEST_F(LoggerTest, AddLoggerDialogWithoutPortsOffersOnlyNotConnected) {
  // The services keep only a pointer to this registry, so it is declared before the dialog and
  // outlives it.
  ControlRegistry bare;
  auto empty_bus = std::make_shared<LoggerBus>(clock_);
  ASSERT_EQ(S_OK, RegisterLoggerControls(bare, empty_bus));
  services_->registry = &bare;
  DeviceTypeDialog dialog(services_);
  dialog.Load();
  ASSERT_EQ(1u, dialog.entries().size());
  EXPECT_EQ(0, dialog.selected_entry());
  EXPECT_FALSE(dialog.retrieve_enabled());
}

// The Vantrel at C1_1_3 read from the device: its cards and its settings,
// whichever event comes first.
TEST_F(LoggerTest, GetConfigurationWaitsForCardsAndSettings) {
  DeviceTypeDialog dialog(services_);
  dialog.Load();
  RetrieveSettingsProgress none(services_, nullptr);
  EXPECT_FALSE(dialog.PrepareRetrieve(&none));  // no model chosen

  dialog.SelectModel(kLoggerTypeThirteenSlots);
  dialog.LeaveAddress("3");
  int closes = 0;
  RetrieveSettingsProgress progress(services_, [&] { ++closes; });
  ASSERT_TRUE(dialog.PrepareRetrieve(&progress));
  progress.Load();
  // Load alone makes no logger; the first Tick does. Each Tick also moves the bar by 100.
  EXPECT_EQ(nullptr, progress.GetVantrelDevice());
  progress.Tick();
  EXPECT_EQ(100, progress.bar_value());
  ASSERT_NE(nullptr, progress.GetVantrelDevice());
  EXPECT_EQ(0, closes);
  bus_->Poll();  // status, cards, then settings
  EXPECT_EQ(1, closes);
  EXPECT_TRUE(progress.ConfigurationReceived());
  EXPECT_TRUE(progress.SettingsReceived());
  ASSERT_TRUE(dialog.FinishRetrieve(progress));
  ASSERT_NE(nullptr, dialog.Device);
  EXPECT_EQ(kCardTX2B, dialog.Device->Slots(1)->card());
  EXPECT_EQ(kCardTX4V, dialog.Device->Slots(3)->card());
  EXPECT_EQ("C1_1_3", dialog.Device->ConnectString());
  EXPECT_EQ(0u, dialog.DatalogSettings.find("0,0,"));

}

// The reverse order of the previous test: the settings arrive first and must be kept without
// closing the window, until the cards complete the pair.
TEST_F(LoggerTest, GetConfigurationClosesAfterTheCardsWhenTheSettingsCameFirst) {
  (void)Recorded();
  int closes = 0;
  RetrieveSettingsProgress progress(services_, [&] { ++closes; });
  // The address comes first here but last in the recorded select call, so 3, 1, 1 appears there as
  // "1|1|3".
  progress.SetKorvinDevice(3, 1, 1);
  progress.Load();
  progress.Tick();
  ASSERT_NE(nullptr, progress.GetVantrelDevice());
  EXPECT_EQ((std::vector<std::string>{"1|1|3"}), recording_->CallsOf(kd7400::kSelect));
  recording_->Raise(kd7400::kEventNewDatalogSettings, {{Variant("0,0,5"), false}});
  EXPECT_EQ(0, closes);
  EXPECT_TRUE(progress.SettingsReceived());
  // The control's stored value is set before the event is raised, so both tell the same
  // configuration. The fields after the first are card codes by slot, so the last 2 is the TX4V
  // card of slot 2.
  recording_->values[kd7400::kSlotConfiguration] = Variant("2,0,2");
  recording_->Raise(kd7400::kEventCardInSlotsChanged, {{Variant("2,0,2"), false}});
  EXPECT_EQ(1, closes);
  EXPECT_TRUE(progress.ConfigurationReceived());
  EXPECT_EQ("0,0,5", progress.DatalogSettings());
  EXPECT_EQ(kCardTX4V, progress.GetVantrelDevice()->Slots(2)->card());
}

// Cancelled after the cards came, while the settings are still awaited:
// the logger is added without a settings string.
TEST_F(LoggerTest, CancelAfterTheCardsAddsTheLoggerWithoutSettings) {
  (void)Recorded();
  DeviceTypeDialog dialog(services_);
  dialog.Load();
  dialog.SelectModel(kLoggerTypeTwoSlots);
  int closes = 0;
  RetrieveSettingsProgress progress(services_, [&] { ++closes; });
  ASSERT_TRUE(dialog.PrepareRetrieve(&progress));
  progress.Load();
  progress.Tick();
  recording_->values[kd7400::kSlotConfiguration] = Variant("2,1,255");
  recording_->Raise(kd7400::kEventCardInSlotsChanged, {{Variant("2,1,255"), false}});
  EXPECT_EQ(0, closes);
  progress.Cancel();
  EXPECT_EQ(1, closes);
  // Finishing succeeds although the window was cancelled, because the cards had already come. The
  // next test cancels before any card and gets no logger.
  ASSERT_TRUE(dialog.FinishRetrieve(progress));
  ASSERT_NE(nullptr, dialog.Device);
  EXPECT_EQ(kCardTX4B, dialog.Device->Slots(1)->card());
  EXPECT_EQ("", dialog.DatalogSettings);
}

TEST_F(LoggerTest, CancelledRetrievalReturnsWithoutALogger) {
  DeviceTypeDialog dialog(services_);
  dialog.Load();
  dialog.SelectModel(kLoggerTypeThirteenSlots);
  dialog.LeaveAddress("77");  // nothing answers there
  int closes = 0;
  RetrieveSettingsProgress progress(services_, [&] { ++closes; });
  ASSERT_TRUE(dialog.PrepareRetrieve(&progress));
  progress.Load();
  // 100 ticks of 100 reach 10000 and the bar starts again at 0. It shows only that time passes:
  // waiting has no end of its own, and just the Cancel below closes the window.
  for (int i = 0; i < 100; ++i) progress.Tick();  // wraps at 10000
  EXPECT_EQ(0, progress.bar_value());
  bus_->Poll();
  progress.Cancel();
  EXPECT_EQ(1, closes);
  EXPECT_FALSE(dialog.FinishRetrieve(progress));
  EXPECT_EQ(nullptr, dialog.Device);
}

TEST_F(LoggerTest, RetrievalWindowClosesWhenTheDataAreGone) {
  VantrelPtr logger = Recorded();
  // The second field decides here: while it is 2 the window stays open over a Tick, and once it is
  // 0 the next Tick closes it.
  logger->ProcessDatalogSettingsEvent("0,2");
  int closes = 0;
  RetrieveDatalogProgress window([&] { ++closes; });
  window.SetDevice(logger);
  window.Load();
  window.Tick();
  EXPECT_EQ(0, closes);
  EXPECT_EQ(100, window.bar_value());
  logger->ProcessDatalogSettingsEvent("0,0");
  window.Tick();
  EXPECT_EQ(1, closes);
  // Earlier calls are cleared so that the comparison sees only what Cancel sends, which is the
  // withdrawal of the retrieval permission.
  recording_->calls.clear();
  window.Cancel();
  EXPECT_EQ((std::vector<std::string>{"False"}), recording_->CallsOf(kd7400::kAllowRetrieval));
}

}  // namespace
}  // namespace mv
