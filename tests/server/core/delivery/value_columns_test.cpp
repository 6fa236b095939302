#include "server/core/delivery/value_columns.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/byte_io.h"

namespace mv {
namespace {

ValuesItem SomeValues() {
  ValuesItem item;
  item.header = 0x1234;
  item.entries = {{7, {1.5f, 100, 0xC0}}, {7, {-2.0f, 200, 0x1C}}, {9, {3.25f, 50, 0x05}}};
  return item;
}

ChannelValuesItem SomeRun() {
  ChannelValuesItem item;
  item.header = 77;
  item.run.id = 0x09000001;
  item.run.records = {{0.5f, 10, 0xC0}, {1.5f, 20, 0xE0}, {2.5f, 30, 0xC0}};
  return item;
}

// The columns read from a payload must give back the very bytes the item
// encoders write, for both layouts.
TEST(ValueColumnsTest, ReadsAndWritesTheBytesOfTheItemEncoders) {
  const Payload values = EncodeValues(SomeValues());
  ValueColumns c;
  ASSERT_TRUE(AppendValuePayload(ItemKind::kValues, values, &c));
  EXPECT_EQ(c.header, 0x1234u);
  EXPECT_EQ(c.ids, (Column<ChannelID>{7, 7, 9}));
  EXPECT_EQ(c.times, (Column<FileTime>{100, 200, 50}));
  EXPECT_EQ(EncodeValueColumns(c), values);

  const Payload run = EncodeChannelValues(SomeRun());
  ValueColumns r;
  ASSERT_TRUE(AppendValuePayload(ItemKind::kChannelValues, run, &r));
  EXPECT_EQ(r.ids, (Column<ChannelID>(3, 0x09000001)));
  EXPECT_EQ(r.qualities, (Column<Quality>{0xC0, 0xE0, 0xC0}));
  EXPECT_EQ(EncodeChannelColumns(r, 0x09000001), run);

  // An empty run still names its channel.
  ChannelValuesItem empty;
  empty.run.id = 0x09000005;
  ChannelID channel = 0;
  ValueColumns none;
  ASSERT_TRUE(AppendValuePayload(ItemKind::kChannelValues, EncodeChannelValues(empty), &none, &channel));
  EXPECT_EQ(channel, 0x09000005u);
  EXPECT_EQ(none.size(), 0u);

  // Appending keeps the first header and adds the entries behind.
  ASSERT_TRUE(AppendValuePayload(ItemKind::kChannelValues, run, &c));
  EXPECT_EQ(c.header, 0x1234u);
  EXPECT_EQ(c.size(), 6u);
  EXPECT_EQ(c.values[3], 0.5f);
}

// A chain read says whether its entries keep the order by channel, then
// time: within each run and across the runs, also with the entries the
// columns held before.
TEST(ValueColumnsTest, ChainReadTellsWhetherItsEntriesKeepTheirOrder) {
  const auto run = [](ChannelID id, std::vector<FileTime> times) {
    ChannelValuesItem item;
    item.run.id = id;
    for (FileTime t : times) item.run.records.push_back({1.0f, t, 0xC0});
    return EncodeChannelValues(item);
  };
  const auto values = [](std::vector<std::pair<ChannelID, FileTime>> entries) {
    ValuesItem item;
    for (auto [id, t] : entries) item.entries.push_back({id, {1.0f, t, 0xC0}});
    return EncodeValues(item);
  };
  const struct {
    const char* name;
    ItemKind kind;
    std::vector<Payload> chain;
    bool ordered;
  } cases[] = {
      {"runs by channel", ItemKind::kChannelValues, {run(1, {10, 20}), run(2, {5}), run(3, {1, 2})}, true},
      {"equal times", ItemKind::kChannelValues, {run(1, {10, 10}), run(1, {10})}, true},
      {"an empty run between", ItemKind::kChannelValues, {run(1, {10}), run(9, {}), run(2, {5})}, true},
      {"a channel back", ItemKind::kChannelValues, {run(2, {10}), run(1, {20})}, false},
      {"a time back across runs", ItemKind::kChannelValues, {run(1, {10, 20}), run(1, {15})}, false},
      {"a time back inside a run", ItemKind::kChannelValues, {run(1, {10}), run(2, {30, 20})}, false},
      {"values by channel", ItemKind::kValues, {values({{1, 9}, {2, 1}}), values({{2, 3}})}, true},
      {"values, a channel back inside", ItemKind::kValues, {values({{1, 1}}), values({{3, 1}, {2, 5}})}, false},
      {"values, a time back inside", ItemKind::kValues, {values({{1, 1}}), values({{2, 5}, {2, 4}})}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<PayloadView> chain(c.chain.begin(), c.chain.end());
    ValueColumns columns;
    EXPECT_EQ(c.ordered, AppendValuePayloads(c.kind, chain, &columns).ordered);
    EXPECT_EQ(c.ordered, IsOrderedByChannelAndTime(columns));
  }
  // Behind what the columns hold.
  ValueColumns held;
  ASSERT_TRUE(AppendValuePayload(ItemKind::kChannelValues, run(4, {50}), &held));
  const Payload later = run(4, {60});
  const Payload earlier = run(4, {40});
  const PayloadView after_later[] = {later};
  const PayloadView after_earlier[] = {earlier};
  EXPECT_TRUE(AppendValuePayloads(ItemKind::kChannelValues, after_later, &held).ordered);
  EXPECT_FALSE(AppendValuePayloads(ItemKind::kChannelValues, after_earlier, &held).ordered);
}

// Arrays may stand anywhere the header says; a payload whose header points
// outside it, or that is cut short, is refused without touching the columns.
TEST(ValueColumnsTest, HonoursHeaderOffsetsAndRefusesMalformedPayloads) {
  Payload run = EncodeChannelValues(SomeRun());
  // Move the qualities two bytes further out.
  const uint32_t qualities = GetU32(run.data() + 20);
  run.insert(run.begin() + qualities, {0xAA, 0xBB});
  PutU32(run.data() + 20, qualities + 2);
  ValueColumns c;
  ASSERT_TRUE(AppendValuePayload(ItemKind::kChannelValues, run, &c));
  EXPECT_EQ(c.qualities, (Column<Quality>{0xC0, 0xE0, 0xC0}));

  // Columns may share bytes: eight entries whose values, times and
  // qualities all start at one offset take fewer bytes than eight entries
  // one after the other, alone or behind another run.
  Payload overlapping(24 + 64);
  PutU32(overlapping.data() + 4, 8);  // entries
  PutU32(overlapping.data() + 8, 5);  // channel
  for (size_t k = 0; k < 3; ++k) PutU32(overlapping.data() + 12 + 4 * k, 24);
  for (size_t i = 0; i < 64; ++i) overlapping[24 + i] = static_cast<uint8_t>(i);
  const Payload before_it = EncodeChannelValues(SomeRun());
  const PayloadView chain[] = {before_it, overlapping};
  ValueColumns o;
  const ValueChainRead read = AppendValuePayloads(ItemKind::kChannelValues, chain, &o);
  EXPECT_EQ(read.read, 2u);
  EXPECT_FALSE(read.one_channel);
  ASSERT_EQ(o.size(), 11u);
  EXPECT_EQ(o.ids.back(), 5u);
  EXPECT_EQ(o.qualities, (Column<Quality>{0xC0, 0xE0, 0xC0, 0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(o.times[4], GetU64(overlapping.data() + 32));

  const Payload good = EncodeValues(SomeValues());
  struct Case {
    const char* what;
    Payload bytes;
    ItemKind kind;
  };
  Payload truncated(good.begin(), good.end() - 1);
  Payload huge_count = good;
  PutU32(huge_count.data() + 4, 0x40000000);
  Payload far_offset = good;
  PutU32(far_offset.data() + 8, 0xFFFFFFF0);
  const Case cases[] = {
      {"empty", {}, ItemKind::kValues},
      {"header only in part", Payload(good.begin(), good.begin() + 20), ItemKind::kValues},
      {"last quality missing", truncated, ItemKind::kValues},
      {"count beyond the payload", huge_count, ItemKind::kValues},
      {"ids beyond the payload", far_offset, ItemKind::kValues},
      {"not a value kind", good, ItemKind::kTripEvents},
  };
  for (const Case& k : cases) {
    ValueColumns before;
    ASSERT_TRUE(AppendValuePayload(ItemKind::kChannelValues, EncodeChannelValues(SomeRun()), &before));
    ValueColumns after = before;
    EXPECT_FALSE(AppendValuePayload(k.kind, k.bytes, &after)) << k.what;
    EXPECT_EQ(after.ids, before.ids) << k.what;
    EXPECT_EQ(after.values, before.values) << k.what;
    EXPECT_EQ(after.times, before.times) << k.what;
    EXPECT_EQ(after.qualities, before.qualities) << k.what;
  }
}

TEST(ValueColumnsTest, SortsByChannelThenTimeKeepingTheOrderOfEqualKeys) {
  ValueColumns c;
  c.ids = {9, 7, 9, 7, 7};
  c.values = {1, 2, 3, 4, 5};
  c.times = {5, 8, 5, 8, 1};
  c.qualities = {1, 2, 3, 4, 5};
  EXPECT_FALSE(IsOrderedByChannelAndTime(c));
  SortByChannelAndTime(&c);
  EXPECT_TRUE(IsOrderedByChannelAndTime(c));
  EXPECT_EQ(c.ids, (Column<ChannelID>{7, 7, 7, 9, 9}));
  EXPECT_EQ(c.times, (Column<FileTime>{1, 8, 8, 5, 5}));
  EXPECT_EQ(c.values, (Column<float>{5, 2, 4, 1, 3}));
  EXPECT_EQ(c.qualities, (Column<Quality>{5, 2, 4, 1, 3}));
}

// Columns made of a number of stretches each in order (as a chain of runs
// spanning batches brings them), with repeated keys: the sort must give the
// order and the tie order of a stable sort, from one stretch to many; with
// channels drawn from one range, or each stretch from a range below the
// one before, apart or sharing one channel with it.
TEST(ValueColumnsTest, SortsStretchesInOrderLikeAStableSort) {
  uint32_t state = 99;
  auto next = [&state](uint32_t below) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % below;
  };
  // Channels of stretch s: step 0, all from 0..5; else from 200 - step * s on.
  std::vector<std::pair<uint32_t, int>> cases;  // step, stretches
  for (const uint32_t step : {0u, 10u, 5u}) {
    for (const int stretches : {1, 2, 3, 8, 9, 20}) cases.emplace_back(step, stretches);
  }
  for (const auto& [step, stretches] : cases) {
    SCOPED_TRACE(std::to_string(stretches) + " stretches, step " + std::to_string(step));
    struct Entry {
      ChannelID id;
      FileTime time;
      float value;
    };
    std::vector<Entry> entries;
    for (int s = 0; s < stretches; ++s) {
      std::vector<Entry> stretch;
      for (int i = 0; i < 40; ++i) {
        stretch.push_back({200 - step * static_cast<uint32_t>(s) + next(6), next(5),
                           static_cast<float>(entries.size() + stretch.size())});
      }
      std::stable_sort(stretch.begin(), stretch.end(), [](const Entry& a, const Entry& b) {
        return a.id != b.id ? a.id < b.id : a.time < b.time;
      });
      entries.insert(entries.end(), stretch.begin(), stretch.end());
    }
    ValueColumns c;
    for (const Entry& e : entries) {
      c.ids.push_back(e.id);
      c.times.push_back(e.time);
      c.values.push_back(e.value);
      c.qualities.push_back(static_cast<Quality>(static_cast<uint32_t>(e.value)));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
      return a.id != b.id ? a.id < b.id : a.time < b.time;
    });
    SortByChannelAndTime(&c);
    ASSERT_EQ(c.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      ASSERT_EQ(c.values[i], entries[i].value) << i;
      ASSERT_EQ(c.ids[i], entries[i].id) << i;
      ASSERT_EQ(c.times[i], entries[i].time) << i;
      ASSERT_EQ(c.qualities[i], static_cast<Quality>(static_cast<uint32_t>(entries[i].value)))
          << i;
    }
  }
  // The second stretch ends on the key the first begins with: the first's
  // entry stays ahead of it.
  ValueColumns tie;
  tie.ids = {5, 1, 5};
  tie.times = {1, 1, 1};
  tie.values = {1, 2, 3};
  tie.qualities = {1, 2, 3};
  SortByChannelAndTime(&tie);
  EXPECT_EQ(tie.values, (Column<float>{2, 1, 3}));
  EXPECT_EQ(tie.qualities, (Column<Quality>{2, 1, 3}));
}

}  // namespace
}  // namespace mv
