#include "server/core/delivery/ring_queue.h"

#include <cstdint>
#include <deque>
#include <memory>

#include <gtest/gtest.h>

namespace mv {
namespace {

// Pushes, pops from both ends and takes from the front in a scrambled order that wraps around the
// buffer, grows it and empties it again; the queue must always agree with a
// std::deque given the same steps.
TEST(RingQueueTest, AgreesWithADequeThroughWrapsGrowthAndEmptying) {
  RingQueue<int> ring;
  std::deque<int> reference;
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % 100;
  };
  for (int step = 0; step < 60000; ++step) {
    const uint32_t r = next();
    // Phases of mostly pushes and mostly pops, so the depth rises past
    // several growths (beyond what an emptied queue keeps) and falls to
    // empty repeatedly.
    const bool filling = (step / 12000) % 2 == 0;
    if (r == 99) {
      // Room made ahead, across a wrap: the slots to come are the ones the
      // next pushes fill.
      const size_t n = next() + 1;
      ring.reserve_more(n);
      const int* last = ring.slot_ahead(n - 1);
      for (size_t i = 0; i < n; ++i) {
        ring.push_back(step);
        reference.push_back(step);
      }
      ASSERT_EQ(last, &ring.back());
    } else if (reference.empty() || r < (filling ? 70u : 30u)) {
      ring.push_back(step);
      reference.push_back(step);
    } else if (r % 5 == 0) {
      ASSERT_EQ(reference.back(), ring.back());
      ring.pop_back();
      reference.pop_back();
    } else if (r % 5 == 1) {
      ASSERT_EQ(reference.front(), ring.take_front());
      reference.pop_front();
    } else {
      ASSERT_EQ(reference.front(), ring.front());
      ring.pop_front();
      reference.pop_front();
    }
    ASSERT_EQ(reference.size(), ring.size());
    ASSERT_EQ(reference.empty(), ring.empty());
  }
}

TEST(RingQueueTest, PoppedItemsAreFreedAtOnce) {
  RingQueue<std::shared_ptr<int>> ring;
  auto item = std::make_shared<int>(7);
  std::weak_ptr<int> watch = item;
  ring.push_back(std::move(item));
  ring.push_back(std::make_shared<int>(8));
  ring.pop_front();
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(8, *ring.front());

  // A taken item belongs to the taker alone.
  std::shared_ptr<int> taken = ring.take_front();
  watch = taken;
  EXPECT_TRUE(ring.empty());
  taken.reset();
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace mv
