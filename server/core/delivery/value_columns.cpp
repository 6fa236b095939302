#include "server/core/delivery/value_columns.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <type_traits>

#include "platform/byte_io.h"
#include "server/core/base/column_layout.h"
#include "server/core/base/item_bytes.h"

namespace mv {
namespace {

bool Less(const ValueColumns& c, size_t a, size_t b) {
  return c.ids[a] != c.ids[b] ? c.ids[a] < c.ids[b] : c.times[a] < c.times[b];
}

// Copies `n` little-endian elements at `offset` of `payload` to `out`. The
// caller has checked that they fit.
template <typename T>
void CopyArray(PayloadView payload, uint64_t offset, size_t n, T* out) {
  if constexpr (std::endian::native == std::endian::little) {
    if (n != 0) std::memcpy(out, payload.data() + offset, n * sizeof(T));
  } else {
    using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                 std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    for (size_t i = 0; i < n; ++i) {
      out[i] = std::bit_cast<T>(LoadLe<Bits>(payload.data() + offset + sizeof(T) * i));
    }
  }
}

// Where the entries of one value payload lie.
struct ValueRun {
  uint32_t header = 0;      // header word 0
  uint32_t count = 0;
  bool one_channel = false;  // kind 9: every entry of `channel`, no identifier column
  ChannelID channel = 0;
  uint32_t ids_at = 0;
  uint32_t values_at = 0;
  uint32_t times_at = 0;
  uint32_t qualities_at = 0;
};

// Reads the head of a kind-8, -21 or -9 payload and checks that every
// column it gives lies inside the payload. False for a malformed payload
// or another kind.
bool FindValueRun(ItemKind kind, PayloadView payload, ValueRun* run) {
  const bool one_channel = kind == ItemKind::kChannelValues;
  if (!one_channel && kind != ItemKind::kValues && kind != ItemKind::kArchivedValues) return false;
  const ColumnLayout& layout = one_channel ? kChannelValuesLayout : kValuesLayout;
  if (payload.size() < layout.HeaderSize()) return false;
  // Each word loaded where it lies: a run's head is read once per run.
  uint32_t words[ColumnHeader::kMaxWords];
  for (size_t k = 0; k < layout.Words(); ++k) words[k] = GetU32(payload.data() + 4 * k);
  const uint32_t count = words[1];
  for (size_t k = 0; k < layout.widths.size(); ++k) {
    const uint64_t at = words[layout.head_words + k];
    // No overflow: a count below 2^32 times a width below 2^8.
    if (at > payload.size() || uint64_t{count} * layout.widths[k] > payload.size() - at) {
      return false;
    }
  }
  const uint32_t* columns = words + layout.head_words;
  run->header = words[0];
  run->count = count;
  run->one_channel = one_channel;
  run->channel = one_channel ? words[2] : 0;
  run->ids_at = one_channel ? 0 : *columns++;
  run->values_at = columns[0];
  run->times_at = columns[1];
  run->qualities_at = columns[2];
  return true;
}

// Copies a run's entries into the columns from entry `at` on; the columns
// have room for them.
void CopyValueRun(const ValueRun& run, PayloadView payload, ValueColumns* c, size_t at) {
  if (run.one_channel) {
    std::fill_n(c->ids.data() + at, run.count, run.channel);
  } else {
    CopyArray(payload, run.ids_at, run.count, c->ids.data() + at);
  }
  CopyArray(payload, run.values_at, run.count, c->values.data() + at);
  CopyArray(payload, run.times_at, run.count, c->times.data() + at);
  CopyArray(payload, run.qualities_at, run.count, c->qualities.data() + at);
}

// The last entry's key so far, for the order check of the next run.
struct LastKey {
  bool any = false;
  ChannelID id = 0;
  FileTime time = 0;
};

// True when a run's entries keep the order by identifier, then time, also
// with the entry before them (`last`, then moved to the run's last entry).
// Read in the payload, not in the columns the run is being copied to:
// loading those back just after storing them waits on the stores.
bool RunKeepsOrder(const ValueRun& run, PayloadView payload, LastKey* last) {
  if (run.count == 0) return true;
  const uint8_t* times = payload.data() + run.times_at;
  const uint8_t* ids = payload.data() + run.ids_at;
  const auto id = [&](size_t i) { return run.one_channel ? run.channel : GetU32(ids + 4 * i); };
  const auto time = [&](size_t i) { return GetU64(times + 8 * i); };
  const bool keeps_last = !last->any || (id(0) != last->id ? id(0) > last->id : time(0) >= last->time);
  last->any = true;
  last->id = id(run.count - 1);
  last->time = time(run.count - 1);
  if (!keeps_last) return false;
  if (run.one_channel) {
    // Every pair looked at, without a branch each: runs are nearly always
    // in order.
    bool back = false;
    for (size_t i = 1; i < run.count; ++i) back |= time(i) < time(i - 1);
    return !back;
  }
  for (size_t i = 1; i < run.count; ++i) {
    if (id(i) != id(i - 1) ? id(i) < id(i - 1) : time(i) < time(i - 1)) return false;
  }
  return true;
}

template <typename T>
void PutArray(const Column<T>& column, size_t n, ItemWriter* w) {
  if constexpr (std::endian::native == std::endian::little) {
    w->Raw(column.data(), n * sizeof(T));
  } else {
    for (size_t i = 0; i < n; ++i) {
      if constexpr (std::is_same_v<T, float>) {
        w->F32(column[i]);
      } else if constexpr (sizeof(T) == 1) {
        w->U8(column[i]);
      } else if constexpr (sizeof(T) == 4) {
        w->U32(column[i]);
      } else {
        w->U64(column[i]);
      }
    }
  }
}

template <typename T>
void Permute(const std::vector<uint32_t>& order, Column<T>* column) {
  Column<T> out(order.size());
  for (size_t i = 0; i < order.size(); ++i) out[i] = (*column)[order[i]];
  column->swap(out);
}

}  // namespace

void ValueColumns::Clear() {
  header = 0;
  ids.clear();
  values.clear();
  times.clear();
  qualities.clear();
}

ValueChainRead AppendValuePayloads(ItemKind kind, std::span<const PayloadView> chain,
                                  ValueColumns* columns) {
  ValueChainRead out;
  const size_t entry_bytes =
      (kind == ItemKind::kChannelValues ? kChannelValuesLayout : kValuesLayout).FixedEntryBytes();
  // The columns are sized once for as many entries as the payloads' bytes
  // could hold, filled run by run and cut to what was read: no growing per
  // run.
  // One division for the chain: at least the sum of each payload's share.
  size_t bytes = 0;
  for (PayloadView p : chain) bytes += p.size();
  const size_t room = bytes / entry_bytes;
  size_t at = columns->size();
  LastKey last;
  if (at != 0) last = LastKey{true, columns->ids[at - 1], columns->times[at - 1]};
  columns->Resize(at + room);
  for (PayloadView p : chain) {
    ValueRun run;
    if (!FindValueRun(kind, p, &run)) {
      ++out.skipped;
      continue;
    }
    if (at == 0) columns->header = run.header;
    // Columns that overlap hold more entries than the bytes would one
    // after the other.
    if (run.count > columns->size() - at) columns->Resize(at + run.count);
    if (out.read++ == 0) out.channel = run.channel;
    out.one_channel = out.one_channel && run.one_channel && run.channel == out.channel;
    out.ordered = out.ordered && RunKeepsOrder(run, p, &last);
    CopyValueRun(run, p, columns, at);
    at += run.count;
  }
  columns->Resize(at);
  return out;
}

bool AppendValuePayload(ItemKind kind, PayloadView payload, ValueColumns* columns,
                        ChannelID* channel) {
  const ValueChainRead read =
      AppendValuePayloads(kind, std::span<const PayloadView>(&payload, 1), columns);
  if (read.read == 0) return false;
  if (channel != nullptr && kind == ItemKind::kChannelValues) *channel = read.channel;
  return true;
}

void ValueColumns::Resize(size_t n) {
  ids.resize(n);
  values.resize(n);
  times.resize(n);
  qualities.resize(n);
}

bool IsOrderedByChannelAndTime(const ValueColumns& c, size_t from) {
  for (size_t i = from + 1; i < c.size(); ++i) {
    if (Less(c, i, i - 1)) return false;
  }
  return true;
}

void SortByChannelAndTime(ValueColumns* c) {
  // Where each stretch of entries already in order begins: the runs of a
  // chain that spans batches come as a few such stretches, one a batch,
  // which are merged instead of sorted.
  constexpr size_t kMaxMergedStretches = 8;
  size_t starts[kMaxMergedStretches];
  size_t stretches = 1;
  starts[0] = 0;
  bool few = true;
  const size_t n = c->size();
  for (size_t i = 1; i < n && few; ++i) {
    if (!Less(*c, i, i - 1)) continue;
    if (stretches == kMaxMergedStretches) {
      few = false;
    } else {
      starts[stretches++] = i;
    }
  }
  if (few && stretches == 1) return;
  if (few && stretches == 2 && Less(*c, n - 1, 0)) {
    // The second stretch lies wholly before the first (a chain that went on
    // from one batch's last channels into the next batch's first ones):
    // the stretches change places, with no key equal across them.
    const auto rotate = [at = starts[1]](auto& column) {
      std::rotate(column.begin(), column.begin() + static_cast<std::ptrdiff_t>(at), column.end());
    };
    rotate(c->ids);
    rotate(c->values);
    rotate(c->times);
    rotate(c->qualities);
    return;
  }
  std::vector<uint32_t> order(n);
  std::iota(order.begin(), order.end(), 0u);
  auto less = [c](uint32_t a, uint32_t b) { return Less(*c, a, b); };
  if (few) {
    // Each stretch in turn merged into the ordered ones before it; on equal
    // keys the earlier entry stays first.
    std::vector<uint32_t> merged(n);
    for (size_t k = 1; k < stretches; ++k) {
      const size_t end = k + 1 < stretches ? starts[k + 1] : n;
      std::merge(order.begin(), order.begin() + starts[k], order.begin() + starts[k],
                 order.begin() + end, merged.begin(), less);
      std::copy(merged.begin(), merged.begin() + end, order.begin());
    }
  } else {
    std::stable_sort(order.begin(), order.end(), less);
  }
  Permute(order, &c->ids);
  Permute(order, &c->values);
  Permute(order, &c->times);
  Permute(order, &c->qualities);
}

Payload EncodeValueColumns(const ValueColumns& c) {
  const size_t n = c.size();
  ItemWriter w(kValuesLayout.HeaderSize() + kValuesLayout.FixedEntryBytes() * n);
  w.U32(c.header);
  w.U32(static_cast<uint32_t>(n));
  kValuesLayout.WriteOffsets(w, n);
  PutArray(c.ids, n, &w);
  PutArray(c.values, n, &w);
  PutArray(c.times, n, &w);
  PutArray(c.qualities, n, &w);
  return w.Take();
}

Payload EncodeChannelColumns(const ValueColumns& c, ChannelID id) {
  const size_t n = c.size();
  ItemWriter w(kChannelValuesLayout.HeaderSize() + kChannelValuesLayout.FixedEntryBytes() * n);
  w.U32(c.header);
  w.U32(static_cast<uint32_t>(n));
  w.U32(id);
  kChannelValuesLayout.WriteOffsets(w, n);
  PutArray(c.values, n, &w);
  PutArray(c.times, n, &w);
  PutArray(c.qualities, n, &w);
  return w.Take();
}

}  // namespace mv
