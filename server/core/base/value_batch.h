#ifndef MV_SERVER_CORE_BASE_VALUE_BATCH_H_
#define MV_SERVER_CORE_BASE_VALUE_BATCH_H_

#include <cstddef>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/quality.h"
#include "platform/hresult.h"
#include "server/core/base/queue_items.h"

namespace mv {

// One batch of values entering the server. `values` holds n entries; each
// of `ids`, `times` and `qualities` holds either n entries or exactly one,
// which then applies to every value (a single channel, a single time stamp,
// a single quality).
struct ValueBatch {
  std::vector<ChannelID> ids;
  std::vector<float> values;
  std::vector<FileTime> times;
  std::vector<Quality> qualities;
  // Where the batch goes besides the channels and sinks: client batches go
  // to both, peer batches only to the virtual channels, virtual-channel
  // results only to the peers.
  bool to_peers = true;
  bool to_vchannels = true;
};

// S_OK when every array has n or one entry (n = values.size() >= 1);
// E_INVALIDARG otherwise.
[[nodiscard]] HRESULT ValidateBatch(const ValueBatch& batch);

// The i-th value of a valid batch as given, with its identifier, time and
// quality.
inline ChannelID IdAt(const ValueBatch& batch, size_t i) {
  return batch.ids[batch.ids.size() == 1 ? 0 : i];
}
inline ValueRecord RecordAt(const ValueBatch& batch, size_t i) {
  return ValueRecord{batch.values[i], batch.times[batch.times.size() == 1 ? 0 : i],
                     batch.qualities[batch.qualities.size() == 1 ? 0 : i]};
}

// Whether OrderBatch gives the entries of a valid batch as they are given:
// they are in its order already, and none of them is dropped as an earlier
// one of the same identifier and time. One pass over the identifiers and
// times; a source sending its channels in order, each channel's values in
// time order, sends such batches.
[[nodiscard]] bool BatchInOrder(const ValueBatch& batch);

// The entries of a valid batch in ascending order of identifier, then time
// (as unsigned 64-bit numbers; a batch already in order keeps its order).
// When both identifiers and times are arrays, of several entries with the
// same identifier and time only the one given last stays.
std::vector<ValueEntry> OrderBatch(const ValueBatch& batch);
// The same into `entries`, reusing its memory.
void OrderBatchInto(const ValueBatch& batch, std::vector<ValueEntry>* entries);

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_VALUE_BATCH_H_
