/*
 * Pins down the text export of a configuration, byte for byte. One test fills a document with a
 * logger, a bus network and two virtual channels, exports it to a temporary file and compares the
 * content with a literal. The others call the channel and number writers directly, or export to a
 * path that cannot be created.
 */
#include "app/document/text_export.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "document_fixture.h"
#include "tests/testing/unique_temp.h"

namespace mv::testing {
namespace {

using TextExportTest = DocumentFixture;

// Binary mode keeps the "\r\n" line ends as written, so the comparison covers them too.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(TextExportTest, WholeConfigurationLineForLine) {
  Program().locale.decimal_separator = ",";
  auto logger = std::make_shared<FakeLogger>("Press");
  document->SetAsDevs("", logger);
  logger->PutCard(1, kCardTX2B);
  logger->Slots(1)->channels(1)->SetName("left");
  logger->Slots(1)->channels(2)->SetName("right");
  auto bus = std::make_shared<FakeBusNetwork>();
  bus->list.name = "Net";
  bus->list.channels = {Channel(0x21000001, 0, 3, 1, "bus1")};
  document->SetNodrexs(0, bus);
  int32_t sum = 0;
  int32_t spare = 0;
  std::string error;
  ASSERT_TRUE(Virtual().AddFormula("Sum", "left+right", &sum, &error)) << error;
  ASSERT_TRUE(Virtual().AddFormula("Spare", "", &spare, &error)) << error;
  Virtual().SetUnits(sum, "kN");
  // Description goes by position, 1 being "Sum", while units and trips are set through the
  // identifier.
  Virtual().SetDescription(1, "both sides");
  // Trip index 1 is the second group of columns: the row shows one empty trip, then "High", then
  // two more empty ones.
  Virtual().SetTrip(sum, 1, VirtualTrip{"High", 1, 2.5, 0.125, 1000});

  const std::string path = UniqueTempPath("export") + ".txt";
  ASSERT_TRUE(document->ExportAsText(path, &error)) << error;
  // Read back from the control, so the expected row does not depend on how the typed "left+right"
  // is stored.
  const std::string formula = Virtual().Formula(sum);
  ASSERT_NE(formula, "");
  // An unset trip still fills its five columns: an empty name, then type, level, hysteresis and
  // timeout as 0.
  const std::string no_trip = "\t0\t0\t0\t0\t";
  const std::string expected =
      "Logger\tPress\r\n"
      "Channel\tName\r\n"
      "1\tleft\r\n"
      "2\tright\r\n"
      "BusNetwork\tNet\r\n"
      "\tbus1\r\n"
      "Name\tUnits\tFormula\tDescription\t"
      "TripName_1\tTripType_1\tTripLevel_1\tTripHysteresis_1\tTripTimeout_1 (msec.)\t"
      "TripName_2\tTripType_2\tTripLevel_2\tTripHysteresis_2\tTripTimeout_2 (msec.)\t"
      "TripName_3\tTripType_3\tTripLevel_3\tTripHysteresis_3\tTripTimeout_3 (msec.)\t"
      "TripName_4\tTripType_4\tTripLevel_4\tTripHysteresis_4\tTripTimeout_4 (msec.)\t\r\n"
      "Sum\tkN\t" +
      formula + "\tboth sides\t" + no_trip + "High\t1\t2,5\t0,125\t1000\t" + no_trip + no_trip +
      "\r\n" + "Spare\t-\t\t\t" + no_trip + no_trip + no_trip + no_trip + "\r\n";
  EXPECT_EQ(ReadText(path), expected);
  std::filesystem::remove(path);
}

TEST_F(TextExportTest, NoVirtualChannelsWriteNoHeaderAndAnUnwritablePathFails) {
  std::string text;
  ExportVirtualChannels(Virtual(), ".", &text);
  EXPECT_EQ(text, "");
  std::string error;
  EXPECT_FALSE(document->ExportAsText("/nonexistent-folder/x/config.txt", &error));
  EXPECT_NE(error, "");
}

TEST_F(TextExportTest, NumbersUseTheLocaleSeparatorAndNoGrouping) {
  // Negative zero loses its sign, and 1e20 switches to exponent form.
  const std::tuple<double, const char*, const char*> cases[] = {
      {1.25, ",", "1,25"},  {1234567.5, ".", "1234567.5"}, {-0.0, ".", "0"},
      {1e20, ".", "1E+20"}, {1000, ",", "1000"},
  };
  for (const auto& [value, separator, text] : cases) {
    EXPECT_EQ(ExportNumberText(value, separator), text);
  }
}

}  // namespace
}  // namespace mv::testing
