/*
 * Builds batches from columns, checks them and sorts their entries by identifier, then time. A
 * valid batch is a precondition of the ordering functions, because IdAt indexes the identifiers
 * unchecked. OrderBatchInto copies the entries first, then asks BatchInOrder whether sorting and
 * dropping duplicates can be skipped.
 */
#include "server/core/base/value_batch.h"

#include <algorithm>

namespace mv {
namespace {

bool Before(const ValueEntry& a, const ValueEntry& b) {
  if (a.id != b.id) return a.id < b.id;
  return a.record.time < b.record.time;
}

bool SameKey(const ValueEntry& a, const ValueEntry& b) {
  return a.id == b.id && a.record.time == b.record.time;
}

}  // namespace

ValueBatch BatchOfColumns(std::vector<ChannelID> ids, const std::vector<float>& values,
                          const std::vector<FileTime>& times,
                          const std::vector<Quality>& qualities) {
  ValueBatch batch;
  batch.ids = std::move(ids);
  const size_t n = values.size();
  auto fits = [n](size_t size) { return size == n || size == 1; };
  // The identifier count is not tested here; ValidateBatch does that.
  if (!fits(times.size()) || !fits(qualities.size())) return batch;
  // A batch of one value counts as one_time too.
  batch.one_time = times.size() == 1;
  batch.records.resize(n);
  for (size_t i = 0; i < n; ++i) {
    batch.records[i] = ValueRecord{values[i], times[times.size() == 1 ? 0 : i],
                                   qualities[qualities.size() == 1 ? 0 : i]};
  }
  return batch;
}

HRESULT ValidateBatch(const ValueBatch& batch) {
  const size_t n = batch.records.size();
  if (n == 0) return E_INVALIDARG;
  if (batch.ids.size() != n && batch.ids.size() != 1) return E_INVALIDARG;
  return S_OK;
}

std::vector<ValueEntry> OrderBatch(const ValueBatch& batch) {
  std::vector<ValueEntry> entries;
  OrderBatchInto(batch, &entries);
  return entries;
}

bool BatchInOrder(const ValueBatch& batch) {
  const size_t n = batch.records.size();
  const bool many_ids = batch.ids.size() == n && n > 1;
  const bool many_times = !batch.one_time && n > 1;
  const std::vector<ValueRecord>& records = batch.records;
  if (many_ids && many_times) {
    // Strictly ascending keys: in order, and no key twice.
    for (size_t i = 1; i < n; ++i) {
      const ChannelID a = batch.ids[i - 1];
      const ChannelID b = batch.ids[i];
      // With one identifier, times 10, 10 fail here although sorted, because the first entry must
      // be dropped.
      if (a > b || (a == b && records[i - 1].time >= records[i].time)) return false;
    }
    return true;
  }
  // Equal keys stay, in the order given.
  if (many_ids) return std::is_sorted(batch.ids.begin(), batch.ids.end());
  // A single identifier leaves only times to compare: 10, 10, 20 passes and keeps all three.
  if (many_times) {
    return std::is_sorted(records.begin(), records.end(),
                          [](const ValueRecord& a, const ValueRecord& b) { return a.time < b.time; });
  }
  return true;
}

void OrderBatchInto(const ValueBatch& batch, std::vector<ValueEntry>* result) {
  std::vector<ValueEntry>& entries = *result;
  const size_t n = batch.records.size();
  entries.resize(n);
  for (size_t i = 0; i < n; ++i) entries[i] = ValueEntry{IdAt(batch, i), batch.records[i]};
  if (BatchInOrder(batch)) return;
  const bool many_ids = batch.ids.size() == n && n > 1;
  const bool many_times = !batch.one_time && n > 1;
  // A stable sort keeps entries of equal key in the order given, so "the
  // later wins" below holds for unordered batches too.
  // A lambda rather than the function itself, so the comparison is inlined.
  const auto before = [](const ValueEntry& a, const ValueEntry& b) { return Before(a, b); };
  // A batch that is sorted but repeats a key also gets here; it needs no sort, only the pass
  // below.
  if (!std::is_sorted(entries.begin(), entries.end(), before)) {
    std::stable_sort(entries.begin(), entries.end(), before);
  }
  // Compacts in place: out never passes i, so no unread entry is overwritten. Keys (1,10), (1,10),
  // (2,10) skip the first, move the second to slot 0 and the third to slot 1, and leave two
  // entries.
  if (many_ids && many_times) {
    size_t out = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i + 1 < entries.size() && SameKey(entries[i], entries[i + 1])) continue;
      entries[out++] = entries[i];
    }
    entries.resize(out);
  }
}

}  // namespace mv
