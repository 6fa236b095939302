#include "server/core/delivery/value_columns.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <type_traits>

#include "server/core/base/column_layout.h"
#include "server/core/base/item_bytes.h"

namespace mv {
namespace {

// Appends `n` little-endian elements read at `offset`. The caller has
// checked that they fit.
template <typename T>
void AppendArray(const ItemReader& r, PayloadView payload, uint64_t offset, size_t n,
                 std::vector<T>* out) {
  const size_t old = out->size();
  out->resize(old + n);
  if constexpr (std::endian::native == std::endian::little) {
    if (n != 0) std::memcpy(out->data() + old, payload.data() + offset, n * sizeof(T));
  } else {
    for (size_t i = 0; i < n; ++i) {
      const uint64_t at = offset + uint64_t{sizeof(T)} * i;
      if constexpr (std::is_same_v<T, float>) {
        r.F32(at, &(*out)[old + i]);
      } else if constexpr (sizeof(T) == 1) {
        r.U8(at, &(*out)[old + i]);
      } else if constexpr (sizeof(T) == 4) {
        r.U32(at, &(*out)[old + i]);
      } else {
        r.U64(at, &(*out)[old + i]);
      }
    }
  }
}

template <typename T>
void PutArray(const std::vector<T>& column, size_t n, ItemWriter* w) {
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

bool Less(const ValueColumns& c, size_t a, size_t b) {
  return c.ids[a] != c.ids[b] ? c.ids[a] < c.ids[b] : c.times[a] < c.times[b];
}

template <typename T>
void Permute(const std::vector<uint32_t>& order, std::vector<T>* column) {
  std::vector<T> out(order.size());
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

bool AppendValuePayload(ItemKind kind, PayloadView payload, ValueColumns* columns,
                        ChannelID* channel) {
  const bool one_channel = kind == ItemKind::kChannelValues;
  if (!one_channel && kind != ItemKind::kValues && kind != ItemKind::kArchivedValues) return false;
  const ColumnLayout& layout = one_channel ? kChannelValuesLayout : kValuesLayout;
  const ItemReader r(payload);
  ColumnHeader h;
  if (!h.Read(layout, r) || !h.FixedColumnsFit(r)) return false;
  const uint32_t n = h.count();
  // A run of one channel has its identifier in the head and no id column.
  const size_t first = one_channel ? 0 : 1;
  if (columns->size() == 0) columns->header = h.word(0);
  if (one_channel) {
    if (channel != nullptr) *channel = h.word(2);
    columns->ids.insert(columns->ids.end(), n, h.word(2));
  } else {
    AppendArray(r, payload, h.column(0), n, &columns->ids);
  }
  AppendArray(r, payload, h.column(first), n, &columns->values);
  AppendArray(r, payload, h.column(first + 1), n, &columns->times);
  AppendArray(r, payload, h.column(first + 2), n, &columns->qualities);
  return true;
}

void ValueColumns::Reserve(size_t n) {
  ids.reserve(n);
  values.reserve(n);
  times.reserve(n);
  qualities.reserve(n);
}

bool IsOrderedByChannelAndTime(const ValueColumns& c, size_t from) {
  for (size_t i = from + 1; i < c.size(); ++i) {
    if (Less(c, i, i - 1)) return false;
  }
  return true;
}

void SortByChannelAndTime(ValueColumns* c) {
  if (IsOrderedByChannelAndTime(*c)) return;
  std::vector<uint32_t> order(c->size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [c](uint32_t a, uint32_t b) { return Less(*c, a, b); });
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
