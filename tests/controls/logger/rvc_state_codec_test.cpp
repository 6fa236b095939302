/*
 * Checks that a state block and a settings text survive a round trip, and that input a decoder
 * refuses leaves the caller's values alone. Each test first decodes good input, then feeds faulty
 * variants to the same decoder and compares the target with what it held before. The targets are
 * filled beforehand because a refusal has to be all or nothing.
 */
#include "controls/logger/rvc_state_codec.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

TEST(RvcStateCodecTest, TamperedBlocksAreRefusedAndLeaveTheSettings) {
  SettingValues values = DefaultSettings(Tx4vSettings());
  values[1022] = Variant(int16_t{4});
  const std::vector<uint8_t> block = EncodeTx4vStateBlock(values, "Oven");

  SettingValues read = DefaultSettings(Tx4vSettings());
  std::string name, error;
  ASSERT_EQ(S_OK, DecodeTx4vStateBlock(block, &read, &name, &error)) << error;
  EXPECT_EQ(values, read);
  EXPECT_EQ("Oven", name);

  // Every truncation, a byte too many and a few flipped bytes.
  std::vector<std::vector<uint8_t>> bad;
  // Cuts the block to 0 up to size - 1 bytes, so the empty block is among the cases and the whole
  // one is not.
  for (size_t n = 0; n < block.size(); ++n) bad.emplace_back(block.begin(), block.begin() + n);
  bad.push_back(block);
  bad.back().push_back(0);
  for (size_t at : {size_t{0}, size_t{4}, size_t{8}, size_t{10}}) {
    bad.push_back(block);
    bad.back()[at] ^= 0xFF;
  }
  // A range code of 9, which the card cannot hold: the entry of DISPID 1022
  // is the third (after 1026 and 1019, 5 bytes each, from byte 8).
  bad.push_back(block);
  // Byte 21: the third entry starts at 18 and its value, set to 4 above, sits three bytes in.
  bad.back()[8 + 10 + 3] = 9;
  for (const auto& b : bad) {
    SettingValues kept = DefaultSettings(Tx4vSettings());
    std::string kept_name = "kept";
    EXPECT_EQ(E_INVALIDARG, DecodeTx4vStateBlock(b, &kept, &kept_name, &error)) << b.size();
    EXPECT_EQ(DefaultSettings(Tx4vSettings()), kept);
    EXPECT_EQ("kept", kept_name);
  }
}

TEST(RvcStateCodecTest, SettingsTextTakesKnownKeysAndRefusesBadValues) {
  SettingValues values = DefaultSettings(Tx4vSettings());
  std::string error;
  ASSERT_EQ(S_OK, DecodeTx4vSettingsText("Type = \"TX4V\"\r\nSensorHigh = 20\r\nOther = 1\r\n",
                                         &values, &error));
  EXPECT_EQ(Variant(20.0f), values[1027]);
  EXPECT_EQ(Variant(int16_t{21}), values[1025]);  // absent keys keep their value

  SettingValues copy = values;
  // SensorLow is valid and comes first, so an unchanged copy shows that a later fault also
  // discards the lines before it.
  EXPECT_EQ(E_INVALIDARG, DecodeTx4vSettingsText("SensorLow = 1\r\nTripControl = 3\r\n", &copy, &error));
  EXPECT_NE(std::string::npos, error.find("TripControl")) << error;
  EXPECT_EQ(values, copy);
  EXPECT_EQ(E_INVALIDARG, DecodeTx4vSettingsText(std::string(kMaxSettingsTextBytes + 1, ' '), &copy, &error));

  SettingValues round = DefaultSettings(Tx4vSettings());
  ASSERT_EQ(S_OK, DecodeTx4vSettingsText(EncodeTx4vSettingsText(values), &round, &error));
  EXPECT_EQ(values, round);
}

}  // namespace
}  // namespace mv
