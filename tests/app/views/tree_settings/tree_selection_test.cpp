/*
 * Checks, key by key from one table, how a device tree's node key turns into a selection. Each row
 * decodes from the same starting selection, so no row depends on another.
 */
#include "app/views/tree_settings/tree_selection.h"

#include <gtest/gtest.h>

#include "device_tree_fakes.h"

namespace mv {
namespace {

TEST(TreeSelection, DecodeTable) {
  testing::FakeTreeDocument document;
  // The 42 shows which keys keep the old slot: "X12" does, while "Top" resets it to -1.
  const TreeSelection before{0, 0, 42, -1};
  struct Case {
    std::optional<std::string> key;
    TreeSelection expected;
  };
  // "S2821" reads as 282 followed by slot 1, so its first two fields match those of "D282".
  const Case cases[] = {
      {std::nullopt, {0, -1, 42, -1}},   // no node: slot kept
      {"Top", {0, -1, -1, -1}},
      {"D259", {4, 0, -1, -1}},
      {"D5", {1, 5, -1, -1}},
      {"D3", {0, -1, -1, -1}},           // no logger 3
      {"D7", {0, -1, -1, -1}},           // above MaxAddress
      {"S0052", {1, 5, 2, -1}},
      {"S300259", {6, 0, 259, -1}},
      {"D265", {3, 0, -1, -1}},
      {"D260", {2, 0, -1, -1}},
      {"D261", {0, -1, -1, -1}},         // no second bus network
      {"D282", {5, 2, -1, -1}},
      {"S2821", {5, 2, 1, -1}},
      {"D999", {0, -1, -1, -1}},
      {"C0056001", {5, 2, 0, 6001}},
      {"C0001011", {1, 0, 2, 1011}},
      {"C0033000", {6, 0, 3, 3000}},
      {"C0009999", {0, -1, 0, 9999}},    // unknown identifier keeps the channel
      {"X12", {0, -1, 42, -1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeNodeKey(c.key, before, document), c.expected) << c.key.value_or("<none>");
  }
}

}  // namespace
}  // namespace mv
