#include "server/core/base/value_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <vector>

namespace mv {
namespace {

// Adds one or more, merges in among the newest, drops from both ends and
// grows in a scrambled order that wraps around the slots many times; the
// ring must always agree with a std::deque given the same steps, and find
// the first later item as upper_bound does.
TEST(ValueRingTest, AgreesWithADequeThroughWrapsDropsAndGrowth) {
  ValueRing ring;
  std::deque<ValueRecord> reference;
  ring.Reserve(10);
  uint32_t state = 777;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % 100;
  };
  FileTime time = 0;
  for (int step = 0; step < 20000; ++step) {
    const uint32_t r = next();
    if (r < 10 && reference.size() + 1 + r % 4 <= ring.slots()) {
      // A few values among the newest items, equal times too.
      std::vector<ValueRecord> values;
      FileTime t = time > r ? time - r : 0;
      for (uint32_t k = 0; k <= r % 4; ++k, t += k % 2) {
        values.push_back(ValueRecord{-static_cast<float>(step), t, static_cast<Quality>(k)});
      }
      auto after = [&reference](FileTime at) {
        return std::upper_bound(reference.begin(), reference.end(), at,
                                [](FileTime u, const ValueRecord& v) { return u < v.time; });
      };
      const size_t first_new = static_cast<size_t>(after(values[0].time) - reference.begin());
      for (ValueRecord v : values) {
        v.quality |= 0x20;
        reference.insert(after(v.time), v);
      }
      time = std::max(time, t);
      ASSERT_EQ(ring.MergeFromBack(values, 0x20), first_new) << step;
    } else if (r < 60 && reference.size() < ring.slots()) {
      time += r % 3;  // equal times too
      const ValueRecord v{static_cast<float>(step), time, static_cast<Quality>(step)};
      if (r % 2 == 0) {
        ring.push_back(v);
        reference.push_back(v);
      } else {
        // Also across the end of the slots, and with the bits already set.
        const std::vector<ValueRecord> values(std::min<size_t>(r % 7, ring.slots() - ring.size()), v);
        ring.AppendWithBits(values, 0x21);
        for (ValueRecord with_bits : values) {
          with_bits.quality |= 0x21;
          reference.push_back(with_bits);
        }
      }
    } else if (r < 80 && !reference.empty()) {
      const size_t n = r % (reference.size() + 1);
      ring.DropOldest(n);
      reference.erase(reference.begin(), reference.begin() + static_cast<ptrdiff_t>(n));
    } else if (r < 95 && !reference.empty()) {
      const size_t n = r % (reference.size() + 1);
      ring.KeepOldest(n);
      reference.resize(n);
    } else if (ring.slots() < 250) {
      ring.Reserve(ring.slots() * 3 / 2);
    }
    ASSERT_EQ(reference.size(), ring.size());
    for (size_t i = 0; i < reference.size(); ++i) ASSERT_EQ(reference[i], ring[i]) << step;
    // Any stretch, across the wrap or not, behind what `out` held.
    const size_t first = r % (reference.size() + 1);
    const size_t n = (r * 7) % (reference.size() - first + 1);
    std::vector<ValueRecord> out{ValueRecord{-1.0f, 0, 0}};
    ring.AppendTo(first, n, &out);
    ASSERT_EQ(out.size(), n + 1);
    const auto from = reference.begin() + static_cast<ptrdiff_t>(first);
    ASSERT_TRUE(std::equal(out.begin() + 1, out.end(), from)) << step;
    // Near the newest items, and anywhere back to before the oldest.
    for (const FileTime probe : {time - r % 5, time - r * 3, time + 1}) {
      const auto later = std::upper_bound(
          reference.begin(), reference.end(), probe,
          [](FileTime t, const ValueRecord& v) { return t < v.time; });
      ASSERT_EQ(static_cast<size_t>(later - reference.begin()), ring.FirstLaterThan(probe));
    }
  }
}

}  // namespace
}  // namespace mv
