#include "server/core/channel_index.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "server/core/channel.h"

namespace mv {
namespace {

std::unique_ptr<CChannel> MakeChannel(ChannelID id) {
  ChannelDefinition d;
  d.id = id;
  return std::make_unique<CChannel>(d, false, "");
}

// Whatever the order of the runs from batch to batch, each run finds its own
// channel; what a place remembers never outlives the channel.
TEST(ChannelIndexTest, EachRunFindsItsChannelWhateverTheOrderOfTheBatches) {
  std::vector<std::unique_ptr<CChannel>> channels;
  ChannelIndex index;
  for (ChannelID id : {1u, 2u, 3u}) {
    channels.push_back(MakeChannel(id));
    index.Add(id, channels.back().get());
  }
  auto id_of = [](CChannel* c) { return c == nullptr ? 0u : c->id(); };
  const std::vector<std::vector<ChannelID>> batches = {
      {1, 2, 3}, {1, 2, 3}, {3, 2, 1}, {1, 9, 3, 2}, {1, 2}, {1, 9, 3, 2}};
  for (const std::vector<ChannelID>& batch : batches) {
    for (size_t k = 0; k < batch.size(); ++k) {
      index.PrefetchAfter(k);
      const ChannelID expected = batch[k] == 9 ? 0u : batch[k];
      EXPECT_EQ(id_of(index.FindRun(k, batch[k])), expected) << "place " << k;
    }
  }

  // A channel removed after a batch that named it is not found at its place;
  // one added after a batch that found none there is.
  index.Remove(2);
  channels[1].reset();
  EXPECT_EQ(index.FindRun(3, 2), nullptr);
  EXPECT_EQ(index.FindRun(1, 9), nullptr);
  channels.push_back(MakeChannel(9));
  index.Add(9, channels.back().get());
  EXPECT_EQ(id_of(index.FindRun(1, 9)), 9u);
  EXPECT_EQ(id_of(index.Find(9)), 9u);
  index.Clear();
  EXPECT_EQ(index.FindRun(0, 1), nullptr);
  EXPECT_EQ(index.Find(1), nullptr);
}

}  // namespace
}  // namespace mv
