/*
 * Pins the byte layout of dragged channel lists, the mapping from device numbers to kinds, and the
 * yes/no confirmation. Drag data is compared byte by byte together with its format name, and
 * refused input must leave both as they were. The confirmation runs against small lambdas that
 * stand in for the user and record what they were asked.
 */
#include "common/drag_data.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/confirm.h"
#include "common/device_kind.h"

namespace mv {
namespace {

TEST(DragDataTest, ListIsCountThenLittleEndianIds) {
  const ChannelID ids[] = {MakeChannelId(1, 1, 65), MakeChannelId(17, 1, 1), 5};
  DragData data;
  ASSERT_TRUE(SetChannelListDragData(&data, 2, ids));  // only the first two
  EXPECT_EQ(data.format, "Quovex NT Data");
  // Count 2, then ids 0x09000041 and 0x89000001, low byte first: 4 + 2 * 4 = 12 bytes.
  const std::vector<uint8_t> expected = {0x02, 0x00, 0x00, 0x00, 0x41, 0x00,
                                         0x00, 0x09, 0x01, 0x00, 0x00, 0x89};
  EXPECT_EQ(data.bytes, expected);

  // An empty list is valid and leaves just the zero count; reusing data shows that the earlier 12
  // bytes are replaced, not appended to.
  ASSERT_TRUE(SetChannelListDragData(&data, 0, {}));
  EXPECT_EQ(data.bytes, std::vector<uint8_t>(4, 0));
}

TEST(DragDataTest, SingleChannelGivesEightBytes) {
  DragData data;
  // Four different bytes with the top bit set expose a wrong byte order or a lost high bit.
  SetChannelDragData(&data, 0xFEDCBA98u);
  EXPECT_EQ(data.format, kChannelDragFormat);
  EXPECT_EQ(data.bytes, (std::vector<uint8_t>{1, 0, 0, 0, 0x98, 0xBA, 0xDC, 0xFE}));
}

TEST(DragDataTest, CountBeyondTheListChangesNothing) {
  const ChannelID ids[] = {1, 2};
  DragData data{"old", {9}};
  EXPECT_FALSE(SetChannelListDragData(&data, 3, ids));
  EXPECT_FALSE(SetChannelListDragData(&data, -1, ids));
  EXPECT_EQ(data.format, "old");
  EXPECT_EQ(data.bytes, std::vector<uint8_t>{9});
}

// Positions count from 1: position 5 fills indexes 4 to 7, the last place where four bytes fit in
// eight. Position 6 would run past the end and 0 lies before the start.
TEST(DragDataTest, PutLongStaysInsideTheArray) {
  std::vector<uint8_t> bytes(8, 0xEE);
  EXPECT_TRUE(PutLong(&bytes, 5, 0x01020304u));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE, 4, 3, 2, 1}));
  EXPECT_FALSE(PutLong(&bytes, 6, 7));
  EXPECT_FALSE(PutLong(&bytes, 0, 7));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 0xEE, 4, 3, 2, 1}));
}

// Each range is probed at both ends and just outside them, plus the int16_t limits; numbers in the
// gaps give 0.
TEST(DeviceKindTest, EveryNumberRange) {
  struct Row {
    int16_t number;
    int32_t kind;
  };
  const Row rows[] = {
      {-32768, 0}, {-1, 0}, {0, 1},   {255, 1}, {256, 0}, {259, 0}, {260, 2},   {263, 2},
      {264, 0},    {265, 3}, {266, 0}, {279, 0}, {280, 5}, {287, 5}, {288, 0},  {299, 0},
      {300, 6},    {303, 6}, {304, 0}, {32767, 0},
  };
  for (const Row& row : rows) EXPECT_EQ(DeviceKindFromID(row.number), row.kind) << row.number;
}

TEST(ConfirmActionTest, EmbeddedAnswersYesWithoutAsking) {
  int asked = 0;
  // Answers no, so a yes can only come from skipping the question.
  const YesNoAsker ask = [&](const ConfirmQuestion&) {
    ++asked;
    return kAnswerNo;
  };
  EXPECT_EQ(ConfirmAction(true, 2000, 1077, ask), kAnswerYes);
  EXPECT_EQ(asked, 0);
}

TEST(ConfirmActionTest, AsksInTheInterfaceLanguageAndOnlyYesCounts) {
  ConfirmQuestion seen;
  int16_t answer = kAnswerYes;
  // Captures answer by reference, so the assignments below change the next reply.
  const YesNoAsker ask = [&](const ConfirmQuestion& question) {
    seen = question;
    return answer;
  };
  EXPECT_EQ(ConfirmAction(false, 2000, 1077, ask), kAnswerYes);
  EXPECT_EQ(seen.text_id, 3129);
  // The language offset is added to the title id: 2000 + 1077 = 3077.
  EXPECT_EQ(seen.title_id, 3077);
  answer = kAnswerNo;
  EXPECT_EQ(ConfirmAction(false, 0, 1077, ask), kAnswerNo);
  answer = 2;  // a box closed some other way
  EXPECT_EQ(ConfirmAction(false, 0, 1077, ask), kAnswerNo);
  EXPECT_EQ(ConfirmAction(false, 0, 1077, nullptr), kAnswerNo);
}

}  // namespace
}  // namespace mv
