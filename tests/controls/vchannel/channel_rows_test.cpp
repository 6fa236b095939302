/*
 * Checks the path from editable rows back to the control: ChannelRows copies the channels into
 * rows, a test edits the copies, and ApplyChannelRows checks them and hands the differences to the
 * control, which passes them to its server. CountingSink stands in for that server, so a test can
 * see what arrived and how many definitions it took. The fixture starts each test with two formula
 * channels, the second calculated from the first.
 */
#include "controls/vchannel/channel_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

#include "controls/vchannel/vchannel.h"

namespace mv {
namespace {

// A calculating server that numbers new channels and counts definitions.
class CountingSink final : public VirtualChannelSink {
 public:
  int32_t SourcePart() override { return 0x0C000000; }
  bool DefineChannel(VirtualChannelSpec* channel) override {
    // An identifier not held yet is replaced through the pointer, which is how the control learns
    // the number: the first new channel becomes 0x0C000001. A known one keeps its identifier and
    // is overwritten below.
    if (defined.count(channel->id) == 0) channel->id = 0x0C000000 + next++;
    defined[channel->id] = *channel;
    ++definitions;
    return true;
  }
  void RemoveChannel(int32_t id) override { defined.erase(id); }
  bool LatestValue(int32_t, VirtualValue*) override { return false; }
  bool SetOutput(int32_t, double) override { return false; }
  std::map<int32_t, VirtualChannelSpec> defined;
  int32_t next = 1;
  int definitions = 0;
};

class ChannelRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    control_.SetSink(&sink_);
    std::string error;
    ASSERT_TRUE(control_.AddFormula("VChannel1", "0", &first_, &error)) << error;
    ASSERT_TRUE(control_.AddFormula("VChannel2", "VChannel1 + 1", &second_, &error)) << error;
    // Adding the two channels has already caused definitions, so the count restarts here and the
    // tests see only what their edits cause.
    sink_.definitions = 0;
  }

  // Declared before control_ and therefore destroyed after it, so the pointer given to SetSink
  // stays valid as long as the control lives.
  CountingSink sink_;
  VChannel control_;
  int32_t first_ = 0;
  int32_t second_ = 0;
};

TEST_F(ChannelRowsTest, ChangedRowsReachTheControlAndTheServer) {
  std::vector<VirtualChannelRow> rows = ChannelRows(control_);
  ASSERT_EQ(2u, rows.size());
  EXPECT_EQ("VChannel1", rows[0].name);
  EXPECT_EQ("Formula", rows[0].type);
  EXPECT_EQ("0", rows[0].formula);
  EXPECT_EQ(1000, rows[0].interval_ms);
  rows[0].formula = "3 * 2";
  rows[0].units = "kN";
  rows[0].interval_ms = 250;
  rows[0].description = "Load";
  std::string error;
  ASSERT_TRUE(ApplyChannelRows(&control_, rows, &error)) << error;
  const VirtualChannelSpec& kept = control_.Channels()[0];
  EXPECT_EQ("3 * 2", control_.Formula(first_));
  EXPECT_EQ("kN", kept.units);
  EXPECT_EQ(250, kept.interval_ms);
  EXPECT_EQ("Load", kept.description);
  // The server holds what the control holds; the unchanged row asked nothing.
  EXPECT_EQ(control_.Formula(first_), sink_.defined[first_].formula);
  EXPECT_EQ("kN", sink_.defined[first_].units);
  EXPECT_EQ(250, sink_.defined[first_].interval_ms);
  // One definition for each of the four fields edited in row 0: formula, units, interval and
  // description.
  EXPECT_EQ(4, sink_.definitions);
  // Rows as they stand change nothing.
  ASSERT_TRUE(ApplyChannelRows(&control_, ChannelRows(control_), &error)) << error;
  EXPECT_EQ(4, sink_.definitions);
  // A rename reaches the server too.
  rows = ChannelRows(control_);
  rows[1].name = "Shifted";
  ASSERT_TRUE(ApplyChannelRows(&control_, rows, &error)) << error;
  // Positions in the control count from 1, so rows[1] is channel 2 here.
  EXPECT_EQ("Shifted", control_.Name(2));
  EXPECT_EQ("Shifted", sink_.defined[second_].name);
}

// Each fault is reported and nothing of the edit is applied, not even the
// sound change of the other row.
TEST_F(ChannelRowsTest, AFaultyRowChangesNothing) {
  struct Case {
    const char* what;
    void (*edit)(VirtualChannelRow*);
  };
  const Case cases[] = {
      {"formula does not compile", [](VirtualChannelRow* r) { r->formula = "1 +"; }},
      {"formula names nobody", [](VirtualChannelRow* r) { r->formula = "Nobody * 2"; }},
      {"empty name", [](VirtualChannelRow* r) { r->name = ""; }},
      {"name of the other channel", [](VirtualChannelRow* r) { r->name = "VChannel1"; }},
      {"line break in units", [](VirtualChannelRow* r) { r->units = "k\nN"; }},
      {"line break in name", [](VirtualChannelRow* r) { r->name = "a\rb"; }},
      {"interval not a number",
       [](VirtualChannelRow* r) { r->interval_ms = std::numeric_limits<double>::quiet_NaN(); }},
      {"negative interval", [](VirtualChannelRow* r) { r->interval_ms = -1; }},
      {"unknown channel", [](VirtualChannelRow* r) { r->id = 0x0C00FFFF; }},
  };
  // The saved bytes cover both channels at once, so comparing them finds a change in any saved
  // field without listing the fields.
  const std::vector<uint8_t> before = control_.SaveSettings();
  for (const Case& c : cases) {
    std::vector<VirtualChannelRow> rows = ChannelRows(control_);
    // Row 0 stands before the faulty row. If rows were applied one by one as they are checked,
    // this change would already be in the control when row 1 fails.
    rows[0].formula = "5";
    rows[0].units = "mm";
    c.edit(&rows[1]);
    std::string error;
    EXPECT_FALSE(ApplyChannelRows(&control_, rows, &error)) << c.what;
    EXPECT_NE("", error) << c.what;
    EXPECT_EQ(before, control_.SaveSettings()) << c.what;
    // The count is not reset between cases, so it must stay 0 through the whole loop.
    EXPECT_EQ(0, sink_.definitions) << c.what;
  }
}

TEST_F(ChannelRowsTest, FormulaFaultIsTheControlsOwnReport) {
  std::string control_error;
  // The refused call gives the control's own wording and leaves the formula as it was, so the rows
  // read next still hold the sound one.
  EXPECT_FALSE(control_.SetFormula(second_, "(2", &control_error));
  std::vector<VirtualChannelRow> rows = ChannelRows(control_);
  rows[1].formula = "(2";
  std::string error;
  EXPECT_FALSE(ApplyChannelRows(&control_, rows, &error));
  EXPECT_EQ("Virtual channel \"VChannel2\": " + control_error, error);
}

}  // namespace
}  // namespace mv
