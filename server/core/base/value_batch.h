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

// One batch of values entering the server: n values, each with its time
// and quality, in `records` in the order given; `ids` holds n identifiers or
// exactly one, which then applies to every value (a single channel).
struct ValueBatch {
  std::vector<ChannelID> ids;
  // The intake stores runs of these records where they lie, rewriting their
  // qualities as the channels mark them, and hands them on from there.
  std::vector<ValueRecord> records;
  // The batch gave one time stamp for every value (each record carries it):
  // a channel stores only the first value of its run.
  bool one_time = false;
  // Where the batch goes besides the channels and sinks: client batches go
  // to both, peer batches only to the virtual channels, virtual-channel
  // results only to the peers.
  bool to_peers = true;
  bool to_vchannels = true;
};

// A batch of n = values.size() values given as columns: each of `ids`,
// `times` and `qualities` holds n entries or exactly one for every value.
// A column of another size gives a batch without records, which
// ValidateBatch refuses.
ValueBatch BatchOfColumns(std::vector<ChannelID> ids, const std::vector<float>& values,
                          const std::vector<FileTime>& times,
                          const std::vector<Quality>& qualities);

// S_OK when there is at least one record and `ids` has one entry or one per
// record; E_INVALIDARG otherwise.
[[nodiscard]] HRESULT ValidateBatch(const ValueBatch& batch);

// The identifier of the i-th value of a valid batch as given.
inline ChannelID IdAt(const ValueBatch& batch, size_t i) {
  return batch.ids[batch.ids.size() == 1 ? 0 : i];
}

// Whether OrderBatch gives the entries of a valid batch as they are given:
// they are in its order already, and none of them is dropped as an earlier
// one of the same identifier and time. One pass over the identifiers and
// times; a source sending its channels in order, each channel's values in
// time order, sends such batches.
[[nodiscard]] bool BatchInOrder(const ValueBatch& batch);

// The entries of a valid batch in ascending order of identifier, then time
// (as unsigned 64-bit numbers; a batch already in order keeps its order).
// When the batch has an identifier and a time for each value, of several
// entries with the same identifier and time only the one given last stays.
std::vector<ValueEntry> OrderBatch(const ValueBatch& batch);
// The same into `entries`, reusing its memory.
void OrderBatchInto(const ValueBatch& batch, std::vector<ValueEntry>* entries);

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_VALUE_BATCH_H_
