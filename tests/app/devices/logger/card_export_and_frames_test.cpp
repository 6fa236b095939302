/*
 * Checks the text export of the card channels and the property frames they open. An export appends
 * to the caller's string, with a header first if the flag asks for it; Lines and Fields cut the
 * string up again for comparison. Frames go to the opener installed by the fixture, which records
 * caption and controls and then runs on_frame_, so a test can change a card while the frame counts
 * as open. The host's updated list then shows which rows the channels reported.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/devices/logger/tx2b_channel.h"
#include "app/devices/logger/tx4v_channel.h"
#include "card_channel_fixture.h"

namespace mv::testing {
namespace {

// Splits at CR LF. A tail without that ending is left out of the result and fails the check, since
// begin then stops short of the text's size.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  for (size_t end; (end = text.find("\r\n", begin)) != std::string::npos; begin = end + 2) {
    lines.push_back(text.substr(begin, end - begin));
  }
  EXPECT_EQ(begin, text.size()) << "every line ends in CR LF";
  return lines;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> fields;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
  // getline yields nothing after a final tab, so an empty last column is added here: the letter a
  // followed by a tab counts as two fields, not one.
  if (!line.empty() && line.back() == '\t') fields.push_back("");
  return fields;
}

class CardExportTest : public CardChannelFixture {};

TEST_F(CardExportTest, AmplifierLineHasThirtyFieldsUnderItsHeader) {
  auto logger = Vantrel();
  Program().locale.decimal_separator = ",";
  auto first = ChannelOf(logger, 2, 3);
  first->PutScanInterval(12.5);
  ASSERT_EQ(S_OK, Put(std::dynamic_pointer_cast<clsTX2BChannel>(first)->control(), 11,
                      Variant("kN\tx")));
  std::string out;
  bool header = true;
  first->ExportAsText(&out, &header);
  // The first export writes the header and clears the flag, so the second channel adds only its
  // own line, which makes three in all.
  EXPECT_FALSE(header);
  ChannelOf(logger, 1, 1)->ExportAsText(&out, &header);
  const auto lines = Lines(out);
  ASSERT_EQ(3u, lines.size());
  const auto head = Fields(lines[0]);
  ASSERT_EQ(30u, head.size());
  EXPECT_EQ("Device #", head[0]);
  EXPECT_EQ("Log Interval (msec)", head[3]);
  EXPECT_EQ("Trip Control", head[29]);
  const auto values = Fields(lines[1]);
  ASSERT_EQ(30u, values.size());
  // Slot and channel are exported counting from zero, so slot 2, channel 3 of the logger at
  // address 3 reads 3, 1, 2. The decimal separator set above turns 12.5 into 12,5.
  EXPECT_EQ((std::vector<std::string>{"3", "1", "2", "12,5", "120", "4,5"}),
            std::vector<std::string>(values.begin(), values.begin() + 6));
  EXPECT_EQ("kN x", values[22]);  // range unit, its tab made a blank
  EXPECT_EQ("0,001", values[20]); // range
  EXPECT_EQ(30u, Fields(lines[2]).size());
  EXPECT_EQ("0", Fields(lines[2])[1]);
}

TEST_F(CardExportTest, AnalogInputLineHasEighteenFieldsWithItsNameTables) {
  auto logger = Vantrel();
  auto channel = std::dynamic_pointer_cast<clsRVCChannel>(ChannelOf(logger, 3, 4));
  const std::vector<int32_t> ids{101, 104};
  const std::vector<float> values{1, 2};
  ASSERT_EQ(S_OK, channel->WriteParameters(2, ids, values));
  ASSERT_EQ(S_OK, Put(channel->control(), 1022, Variant(int16_t{4})));
  ASSERT_EQ(S_OK, Put(channel->control(), 1025, Variant(int16_t{2})));
  std::string out;
  bool header = false;
  channel->ExportAsText(&out, &header);
  const auto lines = Lines(out);
  ASSERT_EQ(1u, lines.size());
  const auto fields = Fields(lines[0]);
  ASSERT_EQ(18u, fields.size());
  // Input type 2 from parameter 104 gives Resistance, and together with range 4 from property 1022
  // it selects 100 Ohm. Unit code 2 gives °C.
  EXPECT_EQ((std::vector<std::string>{"3", "2", "3", "0", "1 mA", "Resistance", "100 Ohm", "°C"}),
            std::vector<std::string>(fields.begin(), fields.begin() + 8));
  header = true;
  out.clear();
  channel->ExportAsText(&out, &header);
  const auto head = Fields(Lines(out)[0]);
  ASSERT_EQ(18u, head.size());
  EXPECT_EQ("Excitation", head[4]);
  EXPECT_EQ("Trip Activation", head[17]);
}

TEST_F(CardExportTest, UnboundChannelWritesNothing) {
  std::string out;
  bool header = true;
  NewCardChannelFor(kCardTX2B, registry_)->ExportAsText(&out, &header);
  NewCardChannelFor(kCardTX4V, registry_)->ExportAsText(&out, &header);
  EXPECT_EQ("", out);
  // The flag stays set, so the header is still due when a channel with a card is exported next.
  EXPECT_TRUE(header);
}

class CardPropertyFrameTest : public CardChannelFixture {
 protected:
  void SetUp() override {
    CardChannelFixture::SetUp();
    logger_ = Vantrel();
  }
  // Takes up to four channels from slot 2 and then at most one from slot 1, so five is the largest
  // count it can fill.
  std::vector<ChannelPtr> Amplifiers(size_t count) {
    std::vector<ChannelPtr> channels;
    for (int16_t c = 1; c <= 4 && channels.size() < count; ++c) {
      channels.push_back(ChannelOf(logger_, 2, c));
    }
    if (channels.size() < count) channels.push_back(ChannelOf(logger_, 1, 1));
    return channels;
  }
  std::shared_ptr<TestLogger> logger_;
};

TEST_F(CardPropertyFrameTest, SingleAmplifierFrameUpdatesTheRowOnlyWhenTheReadingChanged) {
  auto channel = std::dynamic_pointer_cast<clsTX2BChannel>(ChannelOf(logger_, 1, 2));
  channel->SetName("Amp");
  channel->ShowPropertyFrame();
  ASSERT_EQ(1u, frames_.size());
  EXPECT_EQ("Amp", frames_[0].caption);
  EXPECT_EQ((std::vector<std::shared_ptr<ControlObject>>{channel->control()}),
            frames_[0].objects);
  EXPECT_TRUE(host_.updated.empty());

  struct Row {
    DispId property;
    Variant value;
  };
  for (const Row& row : {Row{9, Variant(0.5f)}, Row{10, Variant(int16_t{2})},
                         Row{11, Variant("mm")}, Row{5, Variant(0.1f)}}) {
    host_.updated.clear();
    // Plays the part of an edit made while the frame is open. It refers to row and so is good only
    // for this pass of the loop; the next assignment replaces it.
    on_frame_ = [&](const std::vector<std::shared_ptr<ControlObject>>& objects) {
      ASSERT_EQ(S_OK, Put(objects[0], row.property, row.value));
    };
    channel->ShowPropertyFrame();
    EXPECT_EQ((std::vector<int32_t>{channel->id()}), host_.updated) << row.property;
  }
  // Other settings do not change how the values read.
  host_.updated.clear();
  on_frame_ = [&](const std::vector<std::shared_ptr<ControlObject>>& objects) {
    ASSERT_EQ(S_OK, Put(objects[0], 4, Variant(350.0f)));
  };
  channel->ShowPropertyFrame();
  EXPECT_TRUE(host_.updated.empty());
}

TEST_F(CardPropertyFrameTest, SeveralAmplifiersShareOneFrameAndAllUpdate) {
  struct Row {
    size_t count;
    const char* caption;
  };
  for (const Row& row : {Row{1, "A1"}, Row{2, "A1, A2"}, Row{3, "A1, A2, ..."},
                         Row{5, "A1, A2, ..."}}) {
    auto channels = Amplifiers(row.count);
    for (size_t i = 0; i < channels.size(); ++i) {
      auto amplifier = std::dynamic_pointer_cast<clsTX2BChannel>(channels[i]);
      ASSERT_EQ(S_OK, Put(amplifier->control(), tx2b::kName, Variant("A" + std::to_string(i + 1))));
    }
    frames_.clear();
    host_.updated.clear();
    // The call goes to the last channel, yet the caption starts with the first: the list decides
    // the order. The rows of all channels are updated though nothing was edited, unlike with the
    // single frame.
    channels.back()->ShowPropertyFrameMulti(channels);
    ASSERT_EQ(1u, frames_.size());
    EXPECT_EQ(row.caption, frames_[0].caption);
    ASSERT_EQ(row.count, frames_[0].objects.size());
    std::vector<int32_t> ids;
    for (size_t i = 0; i < channels.size(); ++i) {
      EXPECT_EQ(std::dynamic_pointer_cast<clsTX2BChannel>(channels[i])->control(),
                frames_[0].objects[i]);
      ids.push_back(channels[i]->id());
    }
    EXPECT_EQ(ids, host_.updated);
  }
  frames_.clear();
  ChannelOf(logger_, 1, 1)->ShowPropertyFrameMulti({});
  EXPECT_TRUE(frames_.empty());
}

TEST_F(CardPropertyFrameTest, AnalogInputFramesNameTheirChannels) {
  std::vector<ChannelPtr> channels;
  for (int16_t c = 1; c <= 4; ++c) {
    channels.push_back(ChannelOf(logger_, 3, c));
    channels.back()->SetName("T" + std::to_string(c));
  }
  channels[0]->ShowPropertyFrame();
  channels[0]->ShowPropertyFrameMulti({channels[0], channels[1]});
  channels[0]->ShowPropertyFrameMulti(channels);
  ASSERT_EQ(3u, frames_.size());
  EXPECT_EQ("T1", frames_[0].caption);
  EXPECT_EQ("T1, T2", frames_[1].caption);
  // The caption stops after two names, but the frame still holds all four controls. No row is
  // updated here, where the amplifiers' shared frame updates each of its channels.
  EXPECT_EQ("T1, T2, ...", frames_[2].caption);
  EXPECT_EQ(4u, frames_[2].objects.size());
  EXPECT_TRUE(host_.updated.empty());
}

}  // namespace
}  // namespace mv::testing
