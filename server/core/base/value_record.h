#ifndef MV_SERVER_CORE_BASE_VALUE_RECORD_H_
#define MV_SERVER_CORE_BASE_VALUE_RECORD_H_

#include <cstdint>
#include <span>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/quality.h"

namespace mv {

// One measured value as the server holds it: the item of a channel's ring,
// the unit handed to the archive and the entry of every value message.
// Values are single-precision whatever the channel's data type; wider forms
// exist only at the client boundary.
//
// The time comes first so that a record fills 16 bytes instead of 24 (no
// padding after the value): rings, runs and archive hand-overs take a third
// less memory. The constructor keeps the order value, time, quality.
struct ValueRecord {
  constexpr ValueRecord() = default;
  constexpr ValueRecord(float v, FileTime t, Quality q = 0) : time(t), value(v), quality(q) {}

  FileTime time = 0;
  float value = 0.0f;
  Quality quality = 0;
  // The rest of the 16 bytes, always zero. Named, so that a record is
  // copied as its 16 bytes; with padding there the compiler copies only
  // the 13 bytes that mean something, in two overlapping 8-byte moves, and
  // a record read right after it was written waits for both to reach the
  // cache.
  uint8_t unused[3] = {0, 0, 0};

  friend bool operator==(const ValueRecord&, const ValueRecord&) = default;
};
static_assert(sizeof(ValueRecord) == 16);

// The values of one channel run, oldest first: what one channel contributes
// to a batch and what sinks and the virtual-channel server receive for it.
struct ChannelValues {
  ChannelID id = 0;
  std::vector<ValueRecord> records;
};

// A channel run read where it lies: a stretch of a batch's records, or the
// records of a ChannelValues.
struct ChannelRun {
  constexpr ChannelRun() = default;
  constexpr ChannelRun(ChannelID i, std::span<const ValueRecord> r) : id(i), records(r) {}
  ChannelRun(const ChannelValues& run) : id(run.id), records(run.records) {}  // NOLINT: a view

  ChannelID id = 0;
  std::span<const ValueRecord> records;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_VALUE_RECORD_H_
