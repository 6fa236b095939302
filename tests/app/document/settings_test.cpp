/*
 * Checks how the document registers devices, derives names and folders, and takes everything down
 * again. A logger is filed with SetAsDevs() under its own connect string and also gets an internal
 * number, so lookups by key and by number must agree after each add, removal or address change.
 * Setting the document path fixes the document name, the archive folder and with it the log file
 * names, until Cleanup() forgets them. The fake host and server record messages, refreshes and
 * removals for the tests to compare.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/document/document_context.h"
#include "common/device_kind.h"
#include "common/string_table.h"
#include "controls/logging/vx_extractor.h"
#include "document_fixture.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/unique_temp.h"

namespace mv::testing {
namespace {

using SettingsTest = DocumentFixture;

TEST_F(SettingsTest, NewDocumentIsEmptyAndUntitled) {
  EXPECT_FALSE(document->CleanupFailed());
  EXPECT_EQ(document->DocumentName(), "Untitled");
  EXPECT_EQ(document->ArchiveDir(), "");
  EXPECT_EQ(document->szLogFile, "logfile.txt");
  EXPECT_EQ(document->ManualLogName, "Manual Log #0");
  EXPECT_TRUE(document->ManualLogAskForName);
  EXPECT_EQ(document->szLogFieldSeparator, ",");
  // 0 is also the value with a single logger at number 0, so MaxAddress alone does not tell an
  // empty table from a used one; HasVantrels() does.
  EXPECT_EQ(document->MaxAddress, 0);
  EXPECT_FALSE(document->HasVantrels());
  EXPECT_NE(document->LogRules(), nullptr);
  EXPECT_NE(document->Extractor(), nullptr);
}

TEST_F(SettingsTest, UnconnectedLoggersAreNumberedFromTheLowestFreePlace) {
  // The three loggers get the numbers 0, 1 and 2, and MaxAddress is the highest number in use.
  // Removing number 1 leaves it at 2, removing number 2 drops it past the gap to 0, and the next
  // logger then fills the free number 1.
  auto first = AddLogger("A");
  EXPECT_EQ(first->LogicalNumber(), 0);
  EXPECT_EQ(first->CommNumber(), 1);  // made unique: internal number + 1
  EXPECT_EQ(first->ConnectString(), "C-1_1_1");
  EXPECT_EQ(document->asDevs("C-1_1_1"), first);
  EXPECT_EQ(document->InternalDeviceNumber("C-1_1_1"), 0);
  EXPECT_EQ(document->InternalDeviceNumber("C9_9_9"), -1);
  EXPECT_EQ(document->asDevs("C9_9_9"), nullptr);

  auto second = AddLogger("B");
  auto third = AddLogger("C");
  EXPECT_EQ(third->LogicalNumber(), 2);
  EXPECT_EQ(document->MaxAddress, 2);
  EXPECT_EQ(document->GetVantrelDeviceCount(), 3);

  // Dropping the middle one keeps the top; dropping the top lowers it to the
  // next occupied number.
  document->SetAsDevs(second->ConnectString(), nullptr);
  EXPECT_EQ(document->MaxAddress, 2);
  document->SetAsDevs(third->ConnectString(), nullptr);
  EXPECT_EQ(document->MaxAddress, 0);
  auto again = AddLogger("D");
  EXPECT_EQ(again->LogicalNumber(), 1);
}

TEST_F(SettingsTest, ConnectedLoggerKeepsItsConnectStringAndAKnownKeyKeepsItsNumber) {
  auto logger = std::make_shared<FakeLogger>("A", 3, 2, 7);
  // The key passed in does not matter for a connected logger: it is filed under the string made
  // from its own numbers, C3_2_7, and "anything" finds nothing.
  document->SetAsDevs("anything", logger);
  EXPECT_EQ(document->InternalDeviceNumber("C3_2_7"), 0);
  EXPECT_EQ(document->InternalDeviceNumber("anything"), -1);

  // The same logger again keeps its entry and number.
  EXPECT_TRUE(document->SetAsDevs("C3_2_7", logger));
  EXPECT_EQ(document->intDevs(0), logger);
}

// A key never moves to another logger: neither registering under a key in
// use nor filing a logger whose connect string another one holds replaces
// that one, and removing by the key later removes the logger it names.
TEST_F(SettingsTest, ADuplicateConnectionNeverReplacesAnotherLoggersEntry) {
  auto first = std::make_shared<FakeLogger>("A", 3, 2, 7);
  ASSERT_TRUE(document->SetAsDevs("", first));
  auto same_key = std::make_shared<FakeLogger>("B", 3, 2, 7);
  // The first call is refused because the key belongs to another logger. The second passes a free
  // key, but the logger's own string C3_2_7 is taken, and that is what counts.
  EXPECT_FALSE(document->SetAsDevs("C3_2_7", same_key));
  EXPECT_FALSE(document->SetAsDevs("new key", same_key));
  EXPECT_EQ(document->intDevs(0), first);
  EXPECT_EQ(document->intDevs(1), nullptr);
  EXPECT_EQ(document->GetVantrelDeviceCount(), 1);
  EXPECT_EQ(first->LogicalNumber(), 0);

  ASSERT_TRUE(document->SetAsDevs("C3_2_7", nullptr));
  EXPECT_EQ(document->GetVantrelDeviceCount(), 0);
}

TEST_F(SettingsTest, TheLoggerTableHoldsTwoHundredFiftySixAndIgnoresTheNext) {
  // Each call passes the same key "x". The entries stay apart because the loggers are filed under
  // their own connect strings, which differ in the middle number.
  for (int i = 0; i < kMaxLoggers; ++i) {
    document->SetAsDevs("x", std::make_shared<FakeLogger>("L", 1, i, 1));
  }
  EXPECT_EQ(document->GetVantrelDeviceCount(), 256);
  EXPECT_EQ(document->MaxAddress, 255);
  // The number 999 gives a connect string not used before, so a full table is the only reason to
  // turn this logger away. It keeps the logical number -1, which marks it as not registered.
  auto extra = std::make_shared<FakeLogger>("L", 1, 999, 1);
  document->SetAsDevs("x", extra);
  EXPECT_EQ(document->GetVantrelDeviceCount(), 256);
  EXPECT_EQ(document->InternalDeviceNumber(extra->ConnectString()), -1);
  EXPECT_EQ(extra->LogicalNumber(), -1);
  for (int32_t i : {-1, 256, 100000}) EXPECT_EQ(document->intDevs(i), nullptr);
}

TEST_F(SettingsTest, DeviceTablesKeepTheirLimitsAndCounts) {
  document->SetNodrexs(2, std::make_shared<FakeBusNetwork>());
  // The count is the highest used index plus one, not the number of devices: one network at index
  // 2 gives 3.
  EXPECT_EQ(document->nNodrexCount(), 3);
  EXPECT_TRUE(document->HasNodrexs());
  document->SetNodrexs(0, std::make_shared<FakeBusNetwork>());
  document->SetNodrexs(0, nullptr);  // below the top: the count stays
  EXPECT_EQ(document->nNodrexCount(), 3);
  // Index 0 was cleared above and index 1 was not used, so removing the top entry takes the count
  // from 3 straight to 0.
  document->SetNodrexs(2, nullptr);
  EXPECT_EQ(document->nNodrexCount(), 0);

  // Wraps the differently typed tables in the same three functions, so that one loop can check
  // them all against their size.
  struct Limit {
    int16_t size;
    std::function<void(int16_t)> put;
    std::function<bool(int16_t)> has;
    std::function<int16_t()> count;
  } limits[] = {
      {4, [&](int16_t i) { document->SetNodrexs(i, std::make_shared<FakeBusNetwork>()); },
       [&](int16_t i) { return document->Nodrexs(i) != nullptr; },
       [&] { return document->nNodrexCount(); }},
      {4, [&](int16_t i) { document->SetTR5120s(i, std::make_shared<FakeMeasuringSystem>()); },
       [&](int16_t i) { return document->TR5120s(i) != nullptr; },
       [&] { return document->nTR5120Count(); }},
      {1, [&](int16_t i) { document->SetGantners(i, std::make_shared<FakeGantner>()); },
       [&](int16_t i) { return document->Gantners(i) != nullptr; },
       [&] { return document->nGantnerCount(); }},
      {8, [&](int16_t i) { document->SetEGates(i, std::make_shared<FakeEGate>()); },
       [&](int16_t i) { return document->EGates(i) != nullptr; },
       [&] { return document->nEGateCount(); }},
  };
  for (const Limit& limit : limits) {
    // Starts one below the table and ends one past it. For a size of 4 the indexes run from -1 to
    // 4, and the two outside must neither be stored nor raise the count.
    for (int16_t i = -1; i <= limit.size; ++i) limit.put(i);
    EXPECT_EQ(limit.count(), limit.size);
    EXPECT_FALSE(limit.has(-1));
    EXPECT_FALSE(limit.has(limit.size));
    EXPECT_TRUE(limit.has(static_cast<int16_t>(limit.size - 1)));
  }
}

TEST_F(SettingsTest, MakeNextNameCountsOnKeepingTheWidth) {
  // Trailing digits are counted up and padded to their old width, so 009 becomes 010, while 99
  // grows to 100. The number may not pass 32767: beyond that the name is kept and " 2" is added. A
  // name without digits just gets a "2".
  const std::pair<const char*, const char*> cases[] = {
      {"Channel", "Channel2"},
      {"Amp 7", "Amp 8"},
      {"Ch009", "Ch010"},
      {"Ch99", "Ch100"},
      {"X32766", "X32767"},
      {"X32767", "X32767 2"},
      {"", "2"},
      {"Y99999999999", "Y99999999999 2"},
      {"Manual Log #0", "Manual Log #1"},
  };
  for (const auto& [name, next] : cases) EXPECT_EQ(clsSettings::MakeNextName(name), next) << name;
}

// A configuration saved in one language proposes the default manual-log
// name in the language of the run that reads it; a name of the user's own
// stays.
TEST_F(SettingsTest, DefaultManualLogNameIsReadInTheProgramsLanguage) {
  Program().lang_offset = kLangOffsetGerman;
  // A name is translated only if it is a known default text followed by digits up to its end, and
  // the number is kept. "Manual Log #" has no digits and "Manual Log #1b" does not end in one, so
  // both stay as they are.
  const std::pair<const char*, const char*> cases[] = {
      {"Manual Log #0", "Manuelle Aufzeichnung #0"},
      {"Manual Log #12", "Manuelle Aufzeichnung #12"},
      {"Handmatige registratie #3", "Manuelle Aufzeichnung #3"},
      {"Manuelle Aufzeichnung #4", "Manuelle Aufzeichnung #4"},
      {"Manual Log #", "Manual Log #"},
      {"Manual Log #1b", "Manual Log #1b"},
      {"Bridge test 7", "Bridge test 7"},
      {"", ""},
  };
  for (const auto& [stored, shown] : cases) {
    EXPECT_EQ(clsSettings::ManualLogNameInLanguage(stored), shown) << stored;
  }
  Program().lang_offset = kLangOffsetEnglish;
  EXPECT_EQ(clsSettings::ManualLogNameInLanguage("Enregistrement manuel #2"), "Manual Log #2");
}

TEST_F(SettingsTest, MakeUniqueNameReplacesCharactersAndPassesLoggerAndChannelNames) {
  // An empty name would be of no use as an identifier, so it turns into a single underscore.
  EXPECT_EQ(document->MakeUniqueName(""), "_");
  EXPECT_EQ(document->MakeUniqueName("a b/c"), "a_b_c");
  // The two UTF-8 bytes of the umlaut become one underscore, not two, while '#' and '.' are
  // allowed to stay.
  EXPECT_EQ(document->MakeUniqueName("M\xC3\xBCller#1.x"), "M_ller#1.x");

  auto logger = AddLogger("Amp");
  logger->Slots(1)->channels(2)->SetName("Amp2");
  // Equal to the logger, then to a channel: numbered past both.
  EXPECT_EQ(document->MakeUniqueName("Amp"), "Amp3");
  // The comparison is case-sensitive, so "amp" does not clash with the logger "Amp".
  EXPECT_EQ(document->MakeUniqueName("amp"), "amp");
  // Bus-network names are not compared.
  auto bus = std::make_shared<FakeBusNetwork>();
  bus->list.name = "Net";
  document->SetNodrexs(0, bus);
  EXPECT_EQ(document->MakeUniqueName("Net"), "Net");
}

TEST_F(SettingsTest, DocumentPathGivesNameFolderAndArchiveFolder) {
  const std::string cwd = std::filesystem::current_path().string() + "/";
  const std::string base = UniqueTempPath("paths");
  // The archive name is cut at the first dot, so test.old.tvs gives test_Archive. Backslashes and
  // a drive colon end the folder part in Windows paths, but the colon in odd:name.tvs belongs to
  // the name because a slash path comes before it. A bare name is placed in the current directory.
  struct Case {
    std::string path;
    std::string name;
    std::string dir;
    std::string archive;
  } cases[] = {
      {"C:\\data\\test.old.tvs", "test.old.tvs", "C:\\data\\", "C:\\data\\test_Archive"},
      {"C:config.tvs", "config.tvs", "C:", "C:config_Archive"},
      {base + "/a.b.tvs", "a.b.tvs", base + "/", base + "/a_Archive"},
      {base + "/odd:name.tvs", "odd:name.tvs", base + "/", base + "/odd:name_Archive"},
      {"noext", "noext", cwd, cwd + "noext_Archive"},
  };
  for (const Case& k : cases) {
    document->SetDocumentPath(k.path);
    EXPECT_EQ(document->DocumentName(), k.name) << k.path;
    EXPECT_EQ(document->DocumentDir(), k.dir) << k.path;
    EXPECT_EQ(document->ArchiveDir(), k.archive) << k.path;
    // An extraction without an output folder goes to the archive folder.
    const auto* extractor = dynamic_cast<const VXExtractor*>(document->Extractor());
    ASSERT_NE(nullptr, extractor);
    EXPECT_EQ(k.archive, extractor->DefaultOutputFolder());
  }
  // The server is told of the folder each time the path changes, so it now holds the one from the
  // last case.
  EXPECT_EQ(server.archive_directory, cwd + "noext_Archive");
  EXPECT_EQ(server.archive_id, 0);
  EXPECT_EQ(server.archive_mask, 0);
  // The bare name made its archive folder in the current directory, outside `base`, so it has to
  // be removed separately.
  std::filesystem::remove(cwd + "noext_Archive");
  std::filesystem::remove_all(base);
}

TEST_F(SettingsTest, ArchiveFolderIsCreatedAndCleanupForgetsIt) {
  const ScopedTempDir temp("docpath");
  const std::string dir = temp.path();
  document->SetDocumentPath(dir + "/config.v2.tvs");
  EXPECT_TRUE(std::filesystem::is_directory(dir + "/config_Archive"));
  EXPECT_EQ(server.archive_directory, dir + "/config_Archive");

  AddLogger("A");
  // Taken after the logger was added, so that only the removal sent by Cleanup() is counted below.
  const int removals = server.removals;
  ASSERT_TRUE(document->Cleanup());
  EXPECT_EQ(document->ArchiveDir(), "");
  EXPECT_EQ(document->DocumentName(), "Untitled");
  EXPECT_EQ(server.removals, removals + 1);
  EXPECT_FALSE(document->HasVantrels());
}

TEST_F(SettingsTest, CleanupKillsEveryDeviceAndAComponentThatCannotBeMadeIsReported) {
  auto logger = AddLogger("A");
  auto bus = std::make_shared<FakeBusNetwork>();
  auto egate = std::make_shared<FakeEGate>();
  // The devices sit at indexes 1 and 3 with free places below them, so Cleanup() has to go on past
  // empty entries to reach them.
  document->SetNodrexs(1, bus);
  document->SetEGates(3, egate);
  ASSERT_TRUE(document->Cleanup());
  EXPECT_EQ(logger->kills, 1);
  EXPECT_EQ(bus->list.kills, 1);
  EXPECT_EQ(egate->list.kills, 1);
  EXPECT_EQ(document->nNodrexCount(), 0);
  EXPECT_EQ(document->nEGateCount(), 0);
  EXPECT_EQ(document->asDevs(logger->ConnectString()), nullptr);

  DocumentServices broken;
  // A factory that returns null stands for a component that cannot be made. The constructor does
  // not throw; it remembers the failure, which CleanupFailed() then reports.
  broken.new_extractor = [] { return std::unique_ptr<ExtractorComponent>(); };
  clsSettings failing(broken);
  EXPECT_TRUE(failing.CleanupFailed());
  // The constructor runs before there is a host to show a message, so the error text is checked
  // after a second attempt through Cleanup().
  failing.SetHost(&host);
  EXPECT_FALSE(failing.Cleanup());
  // rfind() with position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(host.messages.back().rfind("Error on accessing 'VXExtractor.dll': ", 0), 0u);
  // A document that lacks a component refuses to be saved.
  EXPECT_FALSE(failing.StoreConfigurationToFile(UniqueTempPath("broken") + ".tvs"));
}

TEST_F(SettingsTest, KillDeviceRemovesByKindAndAnEGateModuleIsRefused) {
  auto logger = AddLogger("A");
  auto measuring = std::make_shared<FakeMeasuringSystem>();
  measuring->list.channels = {Channel(0x20000001, 1, 5, 0, "m1"),
                              Channel(0x20000002, 2, 1, 0, "m2")};
  document->SetTR5120s(0, measuring);
  auto egate = std::make_shared<FakeEGate>();
  document->SetEGates(0, egate);

  // The last argument packs two numbers as first * 256 + second. Here 1 * 256 + 5 = 261 picks
  // channel m1, made with 1 and 5, while m2 with 2 and 1 would be 513 and stays.
  document->KillDevice(kDeviceKindMeasuringSystem, 0, 1 * 256 + 5);
  ASSERT_EQ(measuring->list.channels.size(), 1u);
  EXPECT_TRUE(document->TR5120s(0) != nullptr);

  // A single module of an EGate cannot be removed alone. The request leaves the device in place
  // and tells the user, or says nothing if the program is embedded.
  document->KillDevice(kDeviceKindEGate, 0, 2);
  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0],
            "It is not possible to perform this operation on the current selection of channels.");
  EXPECT_TRUE(document->EGates(0) != nullptr);
  Program().embedded = true;
  document->KillDevice(kDeviceKindEGate, 0, 2);
  EXPECT_EQ(host.messages.size(), 1u);

  // -1 stands for the whole device, which is killed and taken out of its table.
  document->KillDevice(kDeviceKindEGate, 0, -1);
  EXPECT_EQ(document->EGates(0), nullptr);
  EXPECT_EQ(egate->list.kills, 1);
  document->KillDevice(kDeviceKindLogger, 0, -1);
  EXPECT_EQ(logger->kills, 1);
  EXPECT_EQ(document->intDevs(0), nullptr);
  document->KillDevice(kDeviceKindLogger, 200, -1);  // nothing there
  // An unknown device kind must be ignored, just like the empty place above.
  document->KillDevice(99, 0, -1);
}

TEST_F(SettingsTest, ChangeDeviceAddressMovesTheRegistrationUnlessTheNewKeyIsTaken) {
  auto a = std::make_shared<FakeLogger>("A", 1, 1, 1);
  auto b = std::make_shared<FakeLogger>("B", 1, 1, 2);
  document->SetAsDevs("", a);
  document->SetAsDevs("", b);
  const int refreshes = host.refreshes;
  // C1_1_2 already belongs to `b`, so `a` keeps address 1. The host is still asked to refresh, so
  // the display can return to the old value.
  document->ChangeDeviceAddress(1, 2, "C1_1_1", "C1_1_2", 1, 1);
  EXPECT_EQ(a->Address(), 1);
  EXPECT_EQ(host.refreshes, refreshes + 1);

  // The new key is free: the entry moves from C1_1_1 to C1_1_9, and the logger keeps its internal
  // number 0.
  document->ChangeDeviceAddress(1, 9, "C1_1_1", "C1_1_9", 1, 1);
  EXPECT_EQ(document->asDevs("C1_1_9"), a);
  EXPECT_EQ(document->asDevs("C1_1_1"), nullptr);
  EXPECT_EQ(a->LogicalNumber(), 0);
  EXPECT_EQ(host.refreshes, refreshes + 2);

  document->ChangeDeviceAddress(1, 300, "C1_1_9", "C1_1_300", 1, 1);  // out of range
  EXPECT_EQ(document->asDevs("C1_1_9"), a);
}

TEST_F(SettingsTest, KorvinSourceMaskIsTheSourceOfTheFirstLoggerChannel) {
  EXPECT_EQ(document->KorvinSourceMask(), 0);
  auto logger = std::make_shared<FakeLogger>("A");
  document->SetAsDevs("", logger);
  EXPECT_EQ(document->KorvinSourceMask(), 0);  // no card yet
  // The card is in slot 3 with nothing placed in slots 1 and 2, so the search for the first
  // channel has to pass over slots without one.
  logger->PutCard(3, kCardTX2B);
  EXPECT_EQ(document->KorvinSourceMask(), kSource);
}

}  // namespace
}  // namespace mv::testing

namespace mv::testing {
namespace {

using SettingsLogTest = DocumentFixture;

TEST_F(SettingsLogTest, LogFilesLieInTheArchiveFolderOnlyOnceThereIsOne) {
  EXPECT_EQ(document->LogFileName(0), "");
  EXPECT_EQ(document->LogFileName(1), "");
  const std::string dir = UniqueTempPath("logs");
  document->SetDocumentPath(dir + "/run.tvs");
  const std::string archive = dir + "/run_Archive/";
  EXPECT_EQ(document->LogFileName(1), archive + "manual.log");
  EXPECT_EQ(document->LogFileName(2), archive + "archive_????????.log");
  // The archive log name is a pattern, with eight question marks where the status log has its
  // date.
  EXPECT_EQ(document->LogFileName(9), archive + "unknown_log.txt");
  // The name contains the current date, so only its prefix and its length are compared, using any
  // eight-digit date as the sample.
  const std::string status = document->LogFileName(0);
  EXPECT_EQ(status.rfind(archive + "status_log_", 0), 0u);
  EXPECT_EQ(status.size(), archive.size() + std::string("status_log_20261217.txt").size());
  ASSERT_TRUE(document->Cleanup());
  EXPECT_EQ(document->LogFileName(0), "");
  std::filesystem::remove_all(dir);
}

TEST_F(SettingsLogTest, AChangeOfTheVirtualChannelsAsksForARefresh) {
  const int before = host.refreshes;
  int32_t id = 0;
  std::string error;
  // The formula is a constant and needs no other channel, so the one extra refresh comes from
  // adding it.
  ASSERT_TRUE(Virtual().AddFormula("V", "1", &id, &error)) << error;
  EXPECT_EQ(host.refreshes, before + 1);
}

}  // namespace
}  // namespace mv::testing
