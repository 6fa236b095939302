/*
 * Stores and loads document configurations through real files in a temporary folder and checks
 * what the document and its host hold afterwards. Valid files come from filling the document and
 * storing it; damaged or unusual ones are built bag by bag with Record, framed by FileOf and
 * written by WriteBytes. The fake host collects messages, titles and opened views, and supplies
 * the answers and view records, so a test clears what it is about to compare again. Where Cleanup
 * comes before another load, the state found afterwards must have come from the file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/document/config_records.h"
#include "common/confirm.h"
#include "controls/logging/vx_extractor.h"
#include "controls/logging/vx_log_rules.h"
#include "document_fixture.h"
#include "platform/safe_array.h"
#include "tests/testing/temp_dir.h"

namespace mv::testing {
namespace {

// Binary mode keeps line end bytes as they are, which the byte comparisons need. A file that
// cannot be opened gives an empty vector.
std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole file, so nothing of a longer earlier case stays behind the new bytes.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Writes the section name first and the keys in the order given, since a bag keeps that order and
// a stored record also begins with "Section".
PropertyBag Record(const std::string& section,
                   std::initializer_list<std::pair<const char*, Variant>> keys = {}) {
  PropertyBag bag;
  EXPECT_EQ(S_OK, bag.WriteProperty("Section", Variant(section)));
  for (const auto& [key, value] : keys) EXPECT_EQ(S_OK, bag.WriteProperty(key, value));
  return bag;
}

// Records simply follow one another, with no file header, count or end mark around them.
std::vector<uint8_t> FileOf(const std::vector<PropertyBag>& records) {
  std::vector<uint8_t> file;
  for (const PropertyBag& r : records) AppendConfigurationRecord(r, &file);
  return file;
}

class ConfigFileTest : public DocumentFixture {
 protected:
  void SetUp() override {
    DocumentFixture::SetUp();
    // The extra dot matters: the document name keeps all of "plant.v1.tvs", while the archive
    // folder beside it is named after the part before the first dot.
    path = dir + "/plant.v1.tvs";
  }

  // A document with a device of every family, slots, channels, virtual
  // channels, log rules, extraction settings and three open views.
  void Populate() {
    auto logger = AddLogger("Press");
    logger->Slots(1)->channels(2)->SetDescription("left bridge");
    logger->Slots(1)->channels(1)->SetName("Press_1");
    logger->Slots(1)->channels(2)->PutScanInterval(250);
    logger->PutCard(5, kCardTX4V);
    auto two_slots = std::make_shared<FakeLogger>("Small", 2, 7, 3);
    // The type is set before the document gets the logger, and the loaded copy is later expected
    // to have two slots.
    two_slots->SetDeviceType(kLoggerTypeTwoSlots);
    document->SetAsDevs("", two_slots);
    two_slots->PutCard(2, kCardTX2B);
    // Numbers 0 and 3 leave a gap, which a reload has to preserve. The count then reads 4, one
    // more than the highest number in use, and number 1 is null.
    for (int i : {0, 3}) {
      auto bus = std::make_shared<FakeBusNetwork>();
      bus->list.name = "Net" + std::to_string(i);
      document->SetNodrexs(static_cast<int16_t>(i), bus);
    }
    auto measuring = std::make_shared<FakeMeasuringSystem>();
    measuring->list.setting = "fast";
    document->SetTR5120s(1, measuring);
    document->SetGantners(0, std::make_shared<FakeGantner>());
    document->SetEGates(7, std::make_shared<FakeEGate>());
    std::string error;
    int32_t id = 0;
    // The formula uses the name that slot 1, channel 1 was given above.
    ASSERT_TRUE(Virtual().AddFormula("Sum", "Press_1 + 1", &id, &error)) << error;
    ASSERT_TRUE(Virtual().AddRosette("R", {1, 2, 3}, 2, &id, &error)) << error;
    auto& rules = static_cast<VXLogRules&>(*document->LogRules());
    LogRuleDefinition rule;
    rule.name = "Hourly";
    rule.activation_interval = 36000000000;
    LogGroupDefinition group;
    group.name = "All";
    group.channels = {1, 2};
    group.rules = {0};
    ASSERT_EQ(S_OK, rules.SetRules({rule}, {group}));
    static_cast<VXExtractor&>(*document->Extractor()).SetDataName("run 4");
    // The host, not the document, supplies these view records when a configuration is stored. The
    // two graph views differ in their keys, so a swap or a lost key would show.
    host.views_to_store = {Record("WindowDeviceView", {{"Left", Variant(int32_t{10})}}),
                           Record("WindowChannelView"), Record("WindowGfxView"),
                           Record("WindowGfxView", {{"Title", Variant(std::string("B"))}})};
    document->ManualLogName = "Run #4";
    document->LogMaxLines = 500;
  }

  // Members are initialized in the order they are declared, so temp_ has to stand before dir,
  // which asks it for the path.
  ScopedTempDir temp_{"cfg"};
  const std::string dir = temp_.path();
  std::string path;
};

TEST_F(ConfigFileTest, StoreLoadStoreGivesTheSameBytes) {
  Populate();
  // Set by hand so that the check after the store shows the flag being cleared.
  document->bDocumentChanged = true;
  ASSERT_TRUE(document->StoreConfigurationToFile(path));
  EXPECT_FALSE(document->bDocumentChanged);
  EXPECT_EQ(document->DocumentName(), "plant.v1.tvs");
  EXPECT_EQ(host.title, path);
  const std::vector<uint8_t> first = ReadBytes(path);

  // Without this, devices left from Populate could hide something that the file does not hold.
  ASSERT_TRUE(document->Cleanup());
  host.views.clear();
  ASSERT_TRUE(document->LoadConfigurationFromFile(path, false));
  EXPECT_FALSE(document->IsLoadingConfiguration);
  EXPECT_FALSE(document->bDocumentChanged);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(document->GetVantrelDeviceCount(), 2);
  EXPECT_EQ(document->intDevs(0)->Slots(1)->channels(2)->Description(), "left bridge");
  EXPECT_EQ(document->intDevs(0)->Slots(5)->card(), kCardTX4V);
  EXPECT_EQ(document->intDevs(1)->slotCount(), 2);
  // Highest number plus one, 3 + 1, and not the two networks that exist.
  EXPECT_EQ(document->nNodrexCount(), 4);
  EXPECT_EQ(document->Nodrexs(1), nullptr);
  EXPECT_EQ(Virtual().ChannelCount(), 2);
  EXPECT_EQ(document->ManualLogName, "Run #4");
  ASSERT_EQ(host.views.size(), 4u);
  // Views open in file order, so index 0 is the device view record and index 2 the first graph
  // view, which is opened as a new window.
  EXPECT_EQ(host.views[0].type, "frmOverview");
  EXPECT_EQ(host.views[2].type, "frmGraphics");
  EXPECT_EQ(host.views[2].how, ViewOpening::kCreateNew);
  // The bag reaches the host unchanged, title included.
  EXPECT_EQ(host.views[3].bag, host.views_to_store[3]);
  EXPECT_TRUE(host.closed.empty());  // a channel view was in the file

  // The host still has the same view records to give, so a difference in the bytes could only come
  // from the document. This also covers settings that are not checked one by one above.
  ASSERT_TRUE(document->StoreConfigurationToFile(path));
  EXPECT_EQ(ReadBytes(path), first);
}

TEST_F(ConfigFileTest, RecordsAreFramedAsByteArraysAndEmptyOnesAreSkipped) {
  ASSERT_TRUE(document->StoreConfigurationToFile(path));
  std::vector<uint8_t> file = ReadBytes(path);
  // Twelve bytes precede each bag: four fixed ones, four for the length and four zeros.
  ASSERT_GT(file.size(), 12u);
  const uint8_t header[] = {0x11, 0x20, 0x01, 0x00};
  EXPECT_TRUE(std::equal(std::begin(header), std::end(header), file.begin()));
  // The length is stored low byte first, so 0x2C 0x01 0x00 0x00 means 300. The top byte is cast
  // because a uint8_t is promoted to int, where a shift by 24 could reach the sign bit.
  const uint32_t n = file[4] | file[5] << 8 | file[6] << 16 | static_cast<uint32_t>(file[7]) << 24;
  EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8, file.begin() + 12), std::vector<uint8_t>(4, 0));
  PropertyBag global;
  ASSERT_EQ(S_OK, global.SetContents(std::span<const uint8_t>(file.data() + 12, n)));
  EXPECT_EQ(global.Names().front(), "Section");
  EXPECT_EQ(global.ReadProperty("FileVersion").String().Text(), "2.0");
  EXPECT_EQ(global.ReadProperty("BaseID").I4(), kSource);
  std::vector<PropertyBag> records;
  std::string error;
  ASSERT_EQ(S_OK, ReadConfigurationRecords(file, &records, &error));
  std::vector<std::string> sections;
  for (const auto& r : records) sections.push_back(r.ReadProperty("Section").String().Text());
  // An untouched document still writes these four sections, in this order.
  EXPECT_EQ(sections,
            (std::vector<std::string>{"Global", "VirtualChannels", "LogRules", "Extractor"}));

  // An empty variant between two records is skipped.
  file.insert(file.begin() + 12 + n, {0x00, 0x00});
  ASSERT_EQ(S_OK, ReadConfigurationRecords(file, &records, &error));
  // Still four, although the vector already held four: reading replaces its contents and does not
  // append.
  EXPECT_EQ(records.size(), 4u);
}

TEST_F(ConfigFileTest, GlobalRecordDefaultsAndTheSeparatorRule) {
  Program().locale.decimal_separator = ",";
  Program().locale.list_separator = ";";
  // The comma in the file is also the decimal separator set above, so values and fields could not
  // be told apart. The list separator ";" is taken in its place.
  WriteBytes(path, FileOf({Record("Global", {{"LogFieldSeparator", Variant(std::string(","))}})}));
  ASSERT_TRUE(document->LoadConfigurationFromFile(path, false));
  // A file without a version counts as "1.0", and the other missing keys take their defaults as
  // well.
  EXPECT_EQ(document->sFileVersion, "1.0");
  EXPECT_EQ(document->ManualLogName, "Manual Log #0");
  EXPECT_TRUE(document->ManualLogAskForName);
  EXPECT_TRUE(document->CopyLogNameToGfxTitle);
  EXPECT_EQ(document->szLogFieldSeparator, ";");
  EXPECT_EQ(document->szLogFile, "logfile.txt");
  EXPECT_EQ(document->nBaseID, 0);
  // No channel view record: the one opened before loading is closed.
  EXPECT_EQ(host.closed, std::vector<std::string>{"frmChannelView"});

  // The language offset is set before loading because the default log name is chosen while the
  // record is read.
  Program().lang_offset = 2000;
  WriteBytes(path, FileOf({Record("Global", {{"FileVersion", Variant(std::string("2.0"))},
                                             {"BaseID", Variant(int32_t{77})}})}));
  // Loaded over the previous configuration without a Cleanup; the record's own values and the
  // defaults both replace what was there.
  ASSERT_TRUE(document->LoadConfigurationFromFile(path, false));
  EXPECT_EQ(document->sFileVersion, "2.0");
  EXPECT_EQ(document->nBaseID, 77);
  EXPECT_EQ(document->ManualLogName, "Manuelle Aufzeichnung #0");
}

TEST_F(ConfigFileTest, UnknownSectionsAreReportedOncePerRecordUnlessEmbedded) {
  const std::vector<uint8_t> file =
      FileOf({Record("Global"), Record("Mystery"), Record("WindowTripsView"), Record("Mystery"),
              Record("Device", {{"Type", Variant(std::string("Other"))}}), Record("Slot"),
              Record("Channel")});
  WriteBytes(path, file);
  ASSERT_TRUE(document->LoadConfigurationFromFile(path, true));
  ASSERT_EQ(host.messages.size(), 3u);
  EXPECT_EQ(host.messages[0], "Unknown File Section: Mystery");
  EXPECT_EQ(host.messages[1].rfind("Beware!", 0), 0u);
  EXPECT_EQ(host.messages[2], "Unknown File Section: Mystery");
  EXPECT_FALSE(document->HasVantrels());

  host.messages.clear();
  ASSERT_TRUE(document->Cleanup());
  // An embedded program shows none of these messages, yet the load still succeeds.
  Program().embedded = true;
  ASSERT_TRUE(document->LoadConfigurationFromFile(path, true));
  EXPECT_TRUE(host.messages.empty());
}

TEST_F(ConfigFileTest, DamagedFilesFailCleanlyAndLeaveAnEmptyDocument) {
  Populate();
  ASSERT_TRUE(document->StoreConfigurationToFile(path));
  const std::vector<uint8_t> good = ReadBytes(path);
  // The two low bytes are enough as long as the first bag is shorter than 65536 bytes.
  const size_t first_length = good[4] | good[5] << 8;

  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Seven bytes end one byte short of the full length field.
  cases.push_back({"cut inside a header", std::vector<uint8_t>(good.begin(), good.begin() + 7)});
  cases.push_back({"cut inside a bag", std::vector<uint8_t>(good.begin(), good.end() - 5)});
  std::vector<uint8_t> absurd = good;
  // Gives the length 0x7FFFFFFF, or 2147483647, far more than the file holds.
  absurd[4] = absurd[5] = absurd[6] = 0xFF;
  absurd[7] = 0x7F;
  cases.push_back({"absurd length", absurd});
  std::vector<uint8_t> flipped = good;
  // Changes one bit in the middle of the first bag: with a length of 300 that is offset 12 + 150 =
  // 162. The framing stays intact, so the damage has to be noticed in the bag itself.
  flipped[12 + first_length / 2] ^= 0x40;
  cases.push_back({"a flipped byte", flipped});
  std::vector<uint8_t> wrong_type = good;
  // Changes the element type in the header, so the variant is no longer an array of bytes.
  wrong_type[0] = 0x08;
  cases.push_back({"no byte array", wrong_type});
  cases.push_back(
      {"slot beyond the logger", FileOf({Record("Device", {{"Type", Variant(std::string("Korvin"))},
                                                           {"DeviceType", Variant(int32_t{0})}}),
                                         Record("Slot"), Record("Slot"), Record("Slot")})});
  // Channels are placed by order too, and this card has no room for the third.
  cases.push_back({"channel without its card",
                   FileOf({Record("Device", {{"Type", Variant(std::string("Vantrel"))}}),
                           Record("Slot", {{"Type", Variant(std::string("TX2B"))}}),
                           Record("Channel"), Record("Channel"), Record("Channel")})});
  cases.push_back({"slot before any device", FileOf({Record("Slot"), Record("Channel")})});
  // Both records name the same type, number and address of connection, which only one logger may
  // hold.
  const auto connected = [] {
    return Record("Device", {{"Type", Variant(std::string("Vantrel"))},
                             {"CommType", Variant(int32_t{1})},
                             {"CommNumber", Variant(int32_t{2})},
                             {"Address", Variant(int16_t{3})}});
  };
  cases.push_back({"two loggers on one connection", FileOf({connected(), connected()})});
  // Numbers run from 0 to 3; Populate uses 3, the highest, and 4 is the first one refused.
  cases.push_back({"device number outside the table",
                   FileOf({Record("NodrexDevice", {{"DeviceNumber", Variant(int16_t{4})}})})});
  cases.push_back(
      {"damaged virtual channels",
       FileOf({Record(
           "VirtualChannels",
           {{"Data", Variant(SafeArray::FromVector(VT_UI1, std::vector<uint8_t>{1, 2, 3}))}})})});

  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Clears Populate's devices before the first case, so the empty document checked below is the
    // result of the failed load and not of a load that never touched it.
    ASSERT_TRUE(document->Cleanup());
    host.messages.clear();
    WriteBytes(path, k.bytes);
    EXPECT_FALSE(document->LoadConfigurationFromFile(path, true));
    EXPECT_FALSE(document->IsLoadingConfiguration);
    // One message for each failure, even when several records could not be used.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("Error code:", 0), 0u) << host.messages[0];
    EXPECT_NE(host.messages[0].back(), ' ') << "a description follows the code";
    EXPECT_EQ(host.message_title, "Unable to load configuration " + path);
    EXPECT_FALSE(document->HasVantrels());
    EXPECT_EQ(document->nNodrexCount(), 0);
    EXPECT_EQ(document->TotalChannelCount(), 0);
    // A failed load also leaves no trace of the file's name in the document or the window title.
    EXPECT_EQ(document->DocumentName(), "Untitled");
    EXPECT_EQ(host.title, "");
  }

  host.messages.clear();
  EXPECT_FALSE(document->LoadConfigurationFromFile(dir + "/missing.tvs", false));
  EXPECT_EQ(host.message_title, "Unable to load configuration " + dir + "/missing.tvs");
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("missing.tvs does not exist"), std::string::npos)
      << host.messages[0];
}

TEST_F(ConfigFileTest, ViewRecordsBeyondTheCapAreRefusedBeforeAnyViewOpens) {
  std::vector<PropertyBag> records = {Record("Global")};
  for (int i = 0; i < kMaxViewRecords; ++i) {
    // Two kinds of view take turns, so the cap has to count them together: 50 of each make 100.
    records.push_back(Record(i % 2 == 0 ? "WindowGfxView" : "WindowLEDs"));
  }
  WriteBytes(path, FileOf(records));
  ASSERT_TRUE(document->LoadConfigurationFromFile(path, false));
  // Exactly the cap is still accepted.
  EXPECT_EQ(host.views.size(), size_t{kMaxViewRecords});

  ASSERT_TRUE(document->Cleanup());
  host.views.clear();
  host.messages.clear();
  // The 2,001 graph views of a damaged file.
  records.resize(1);
  for (int i = 0; i < 2001; ++i) records.push_back(Record("WindowGfxView"));
  WriteBytes(path, FileOf(records));
  EXPECT_FALSE(document->LoadConfigurationFromFile(path, false));
  // No view at all, not even the first hundred: the records are counted before the host is asked
  // to open one.
  EXPECT_TRUE(host.views.empty());
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_NE(host.messages[0].find("more than 100 view records"), std::string::npos)
      << host.messages[0];
}

TEST_F(ConfigFileTest, FailedStoreLeavesThePreviousFileAndStateAsTheyWere) {
  Populate();
  ASSERT_TRUE(document->StoreConfigurationToFile(path));
  const std::vector<uint8_t> before = ReadBytes(path);
  // Both values are changed after the good store, so a failed one that cleared the flag or wrote
  // the new name would be noticed.
  document->bDocumentChanged = true;
  document->ManualLogName = "changed";
  host.fail_store = true;
  Program().embedded = true;  // shown all the same
  // Tried on a new path and on the existing one: the first must not come into being and the second
  // must keep its bytes.
  EXPECT_FALSE(document->StoreConfigurationToFile(dir + "/other.tvs"));
  EXPECT_FALSE(document->StoreConfigurationToFile(path));
  EXPECT_EQ(host.message_title, "Unable to store configuration " + path);
  EXPECT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(ReadBytes(path), before);
  EXPECT_FALSE(std::filesystem::exists(dir + "/other.tvs"));
  EXPECT_TRUE(document->bDocumentChanged);
  EXPECT_EQ(document->DocumentName(), "plant.v1.tvs");

  // With the host working again, only the missing folder can make the next store fail.
  host.fail_store = false;
  EXPECT_FALSE(document->StoreConfigurationToFile(dir + "/no/such/folder/x.tvs"));
  EXPECT_EQ(ReadBytes(path), before);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    left.push_back(entry.path().filename().string());
  }
  // A directory iterator gives no fixed order. The listing shows that the failed stores left no
  // partial or temporary file behind.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"plant.v1.tvs", "plant_Archive"}));
}

TEST_F(ConfigFileTest, BusScanQuestionsFollowTheAnswers) {
  document->SetEGates(0, std::make_shared<FakeEGate>());
  document->SetEGates(1, std::make_shared<FakeEGate>());
  auto gantner = std::make_shared<FakeGantner>();
  document->SetGantners(0, gantner);
  // The questions concern devices found in the file, so the three devices are stored first and
  // then removed from the document.
  ASSERT_TRUE(document->StoreConfigurationToFile(path));
  ASSERT_TRUE(document->Cleanup());

  // Answers are used up in the order of the questions: No for the first family, Yes for the
  // second. The two devices of the first family share one question, hence two messages for three
  // devices.
  host.answers = {kAnswerNo, kAnswerYes};
  ASSERT_TRUE(document->LoadConfigurationFromFile(path, true));
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_NE(host.messages[0].find("Test-Controller"), std::string::npos) << host.messages[0];
  EXPECT_NE(host.messages[1].find(Program().edition.ism_label), std::string::npos);
  // Only the family answered with Yes is scanned, and it has one device.
  EXPECT_EQ(host.progress_devices, 1u);
  // Fetched from the document again because loading made new objects; the pointer from the start
  // of the test belongs to the old ones.
  EXPECT_EQ(static_cast<FakeGantner&>(*document->Gantners(0)).list.busscans, 1);
  EXPECT_EQ(static_cast<FakeEGate&>(*document->EGates(0)).list.busscans, 0);

  for (bool embedded : {false, true}) {
    ASSERT_TRUE(document->Cleanup());
    host.messages.clear();
    Program().embedded = embedded;
    // The second argument equals embedded here, so each round has only one reason to stay silent:
    // false in a program with windows, then true in an embedded one.
    ASSERT_TRUE(document->LoadConfigurationFromFile(path, !embedded ? false : true));
    EXPECT_TRUE(host.messages.empty());
  }
}

}  // namespace
}  // namespace mv::testing
