/*
 * A channel's stored settings are taken through their defaults, direct writes and three ways of
 * saving: a property record, key-value text and a settings file. The scan interval gets the most
 * attention, because a written value and a reported one follow different rules. The storage looks
 * up the current document and the file dialog through the global Program(), so tests set those up
 * there. Loading is checked with a second object or with earlier values in place, which shows what
 * was really replaced.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/document/basic_channel_storage.h"
#include "app/document/settings.h"
#include "common/key_value.h"
#include "common/server_types.h"
#include "context_fixture.h"
#include "tests/testing/unique_temp.h"

namespace mv::testing {
namespace {

using BasicChannelTest = ContextFixture;

TEST_F(BasicChannelTest, NewStorageHoldsTheDefaults) {
  BasicChannelStorage c;
  EXPECT_EQ(c.Name(), "");
  EXPECT_EQ(c.Description(), "");
  EXPECT_EQ(c.Units(), "-");
  EXPECT_EQ(c.Digits(), 5);
  EXPECT_EQ(c.PostcommaDigits(), 4);
  EXPECT_EQ(c.DefaultExponent(), 0);
  EXPECT_EQ(c.BalanceUnits(), "?");
  EXPECT_EQ(c.TareUnits(), "?");
  // Readings start as NoValue and not as 0, so a channel without a measurement cannot be mistaken
  // for one that reads zero.
  for (double v : {c.CurrentValue(), c.PeakValueLow(), c.PeakValueHigh(), c.BalanceValue(),
                   c.TareValue(), c.LogValue()}) {
    EXPECT_EQ(v, NoValue);
  }
  EXPECT_FALSE(c.BalanceUse());
  EXPECT_FALSE(c.TareUse());
  EXPECT_FALSE(c.LogValid());
  EXPECT_EQ(c.ScanInterval(), 0);
  EXPECT_EQ(c.slot(), nullptr);
  EXPECT_EQ(c.ChannelType(), 0);
  EXPECT_EQ(c.GetListItemName(1, 2), "?");
  EXPECT_EQ(c.InputTypeName(), "?");
  EXPECT_FALSE(c.CanPasteSettingsFromClipboard());
}

// PutScanInterval turns -20 into 0 and clears the error. SetScanInterval takes a reported value as
// it is, even -20, and leaves error 1001 standing.
TEST_F(BasicChannelTest, IntervalWriteClampsAndClearsTheErrorWhileReportedIntervalsDoNot) {
  BasicChannelStorage c;
  c.SetIntervalSetError(1000);
  c.PutScanInterval(-20);
  EXPECT_EQ(c.ScanInterval(), 0);
  EXPECT_EQ(c.IntervalSetError(), 0);
  c.SetIntervalSetError(1001);
  c.SetScanInterval(-20);
  EXPECT_EQ(c.ScanInterval(), -20);
  EXPECT_EQ(c.IntervalSetError(), 1001);
}

TEST_F(BasicChannelTest, ReportedIntervalIsIgnoredWhileTheDocumentLoads) {
  clsSettings document;
  Program().settings = &document;
  BasicChannelStorage c;
  c.PutScanInterval(500);
  // While the flag is set, a reported interval must not replace the one already stored: 500 stays
  // and 250 is dropped. The same call takes effect once loading has ended.
  document.IsLoadingConfiguration = true;
  c.SetScanInterval(250);
  EXPECT_EQ(c.ScanInterval(), 500);
  document.IsLoadingConfiguration = false;
  c.SetScanInterval(250);
  EXPECT_EQ(c.ScanInterval(), 250);
}

TEST_F(BasicChannelTest, RecordLeavesOutTheDefaultIntervalAndReadsItBack) {
  BasicChannelStorage c;
  c.SetDescription("left bridge");
  c.PutScanInterval(1000);
  PropertyBag bag;
  ASSERT_EQ(c.StoreProperties(&bag), S_OK);
  EXPECT_TRUE(bag.Contains("Description"));
  // The record's default interval is 1000, unlike the 0 of a new storage. Leaving the property out
  // is therefore enough, and the new object below reads 1000 instead of keeping its 0.
  EXPECT_FALSE(bag.Contains("ScanInterval"));

  BasicChannelStorage back;
  ASSERT_EQ(back.LoadProperties(bag), S_OK);
  EXPECT_EQ(back.Description(), "left bridge");
  EXPECT_EQ(back.ScanInterval(), 1000);

  // An interval other than 1000 has to be written. The same bag is used again, so the new
  // description and interval are stored over its earlier contents.
  c.PutScanInterval(20);
  ASSERT_EQ(c.StoreProperties(&bag), S_OK);
  ASSERT_EQ(back.LoadProperties(bag), S_OK);
  EXPECT_EQ(back.ScanInterval(), 20);
}

TEST_F(BasicChannelTest, RecordWithAWrongValueTypeFailsWithoutApplyingHalf) {
  PropertyBag bag;
  ASSERT_EQ(bag.WriteProperty("Description", Variant(std::string("new"))), S_OK);
  ASSERT_EQ(bag.WriteProperty("ScanInterval", Variant(std::string("fast"))), S_OK);
  BasicChannelStorage c;
  c.SetDescription("old");
  // The description is valid and the interval is not. It must keep the value "old", so both values
  // have to be checked before either is applied.
  EXPECT_TRUE(FAILED(c.LoadProperties(bag)));
  EXPECT_EQ(c.Description(), "old");
}

TEST_F(BasicChannelTest, SettingsTextRoundsTheIntervalAndCountsMissingKeys) {
  struct Case {
    const char* text;
    double interval;
    int32_t missing;
    const char* description;
  } cases[] = {
      {"Description = \"a\"\r\nScanInterval = 250.5\r\n", 250, 0, "a"},
      {"Description = \"a\"\r\nScanInterval = 251.5\r\n", 252, 0, "a"},
      {"ScanInterval = 20\r\n", 20, 1, ""},
      {"Other = 1\r\n", 1000, 2, ""},
  };
  // Halves round to the even number: 250.5 gives 250 and 251.5 gives 252. A missing key is counted
  // and set to its default, 1000 or an empty text, so "before" does not survive. The count starts
  // at -1 to prove that the call writes it.
  for (const Case& k : cases) {
    BasicChannelStorage c;
    c.SetDescription("before");
    int32_t missing = -1;
    c.LoadSettingsFromString(PrepareKeyValueText(k.text), &missing);
    EXPECT_EQ(c.ScanInterval(), k.interval) << k.text;
    EXPECT_EQ(missing, k.missing) << k.text;
    EXPECT_EQ(c.Description(), k.description) << k.text;
  }
}

TEST_F(BasicChannelTest, SettingsFileRoundTripsThroughTheDialogHook) {
  const std::string path = UniqueTempPath("settings") + ".tvsch";
  // The hook takes the place of the file dialog and returns the same path for saving and for
  // loading.
  Program().choose_settings_file = [&path](bool) { return path; };
  BasicChannelStorage c;
  c.SetDescription("right bridge");
  c.PutScanInterval(125);
  c.SaveSettingsToFile();
  BasicChannelStorage back;
  back.LoadSettingsFromFile();
  EXPECT_EQ(back.Description(), "right bridge");
  EXPECT_EQ(back.ScanInterval(), 125);

  // A file far too big for a settings file is refused whole.
  {
    std::ofstream big(path, std::ios::binary | std::ios::trunc);
    // The file begins with a valid description, so reading just its first part would give "x". The
    // old value staying shows that the size is checked before anything is applied.
    big << "Description = \"x\"\r\n" << std::string(5000, ' ');
  }
  back.LoadSettingsFromFile();
  EXPECT_EQ(back.Description(), "right bridge");
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace mv::testing
