/*
 * Checks how BuildNetworkList turns the PC records into list rows with a key, a shown name, an up
 * flag and a status text. The text lookup and the time stamp are passed in, so the expected
 * strings depend on neither language files nor a clock.
 */
#include "app/shell/network_status.h"

#include <gtest/gtest.h>

namespace mv {
namespace {

std::string English(int, const std::string& fallback) { return fallback; }
std::string Stamp(int64_t t) { return "T" + std::to_string(t); }

TEST(NetworkStatusTest, EveryKindOfPcGetsItsStatusText) {
  // A first field of 0 gets no row but still uses up its position, so the keys jump from PC0 to
  // PC2. A time of 0 gives a text without a time.
  const std::vector<NetworkPc> pcs{
      {7, "lab1|Bench", 0},
      {0, "unused", 0},
      {3, "lab2", 42},
      {1, "lab3|Hall", 43},
      {3, "lab4", 0},
      {1, "lab5", 0},
  };
  const std::vector<NetworkListItem> items = BuildNetworkList(pcs, English, Stamp);
  ASSERT_EQ(5u, items.size());
  struct Row {
    const char* key;
    const char* text;
    bool up;
    const char* status;
  };
  const Row rows[] = {
      {"PC0", "Bench", true, "This PC named Bench (lab1)"},
      {"PC2", "lab2", true, "Network PC named lab2, connected since T42"},
      {"PC3", "Hall", false, "Network PC named Hall (lab3), disconnected since T43"},
      {"PC4", "lab4", true, "Network PC named lab4, connected"},
      {"PC5", "lab5", false, "Network PC named lab5, disconnected since program start"},
  };
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(rows[i].key, items[i].key);
    EXPECT_EQ(rows[i].text, items[i].text);
    EXPECT_EQ(rows[i].up, items[i].up) << rows[i].key;
    EXPECT_EQ(rows[i].status, items[i].status);
  }
}

// Localised texts are filled at their first marker only, and a label that
// holds a marker is not filled again.
TEST(NetworkStatusTest, MarkersAreReplacedOnce) {
  const auto text = [](int id, const std::string&) {
    return id == 1252 ? std::string("|1 seit |2 (|1)") : std::string("?");
  };
  // The label splits into a and 2, which the first |1 receives as 2 (a).
  const std::vector<NetworkListItem> items = BuildNetworkList({{3, "a|2", 5}}, text, Stamp);
  ASSERT_EQ(1u, items.size());
  EXPECT_EQ("2 (a) seit T5 (|1)", items[0].status);
}

}  // namespace
}  // namespace mv
