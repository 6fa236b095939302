#include "server/core/delivery/value_columns.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <type_traits>

#include "server/core/base/item_bytes.h"

namespace mv {
namespace {

// Header words: kind-8 items hold n and the offsets of ids, values, times
// and qualities; kind-9 items hold n, the channel and the offsets of
// values, times and qualities.
constexpr size_t kHeaderBytes = 24;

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

uint32_t Word(size_t v) { return static_cast<uint32_t>(v); }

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

bool AppendValuePayload(ItemKind kind, PayloadView payload, ValueColumns* columns) {
  const bool one_channel = kind == ItemKind::kChannelValues;
  if (!one_channel && kind != ItemKind::kValues && kind != ItemKind::kArchivedValues) return false;
  const ItemReader r(payload);
  uint32_t h[6];
  for (size_t i = 0; i < 6; ++i) {
    if (!r.U32(4 * i, &h[i])) return false;
  }
  const uint32_t n = h[1];
  // Both kinds keep values, times and qualities at words 3..5; word 2 is
  // the channel of a kind-9 item and the offset of the ids of a kind 8.
  if (!r.Fits(h[3], n, 4) || !r.Fits(h[4], n, 8) || !r.Fits(h[5], n, 1)) return false;
  if (!one_channel && !r.Fits(h[2], n, 4)) return false;
  if (columns->size() == 0) columns->header = h[0];
  if (one_channel) {
    columns->ids.insert(columns->ids.end(), n, h[2]);
  } else {
    AppendArray(r, payload, h[2], n, &columns->ids);
  }
  AppendArray(r, payload, h[3], n, &columns->values);
  AppendArray(r, payload, h[4], n, &columns->times);
  AppendArray(r, payload, h[5], n, &columns->qualities);
  return true;
}

bool IsOrderedByChannelAndTime(const ValueColumns& c) {
  for (size_t i = 1; i < c.size(); ++i) {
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
  ItemWriter w(kHeaderBytes + 17 * n);
  w.U32(c.header);
  w.U32(Word(n));
  w.U32(Word(kHeaderBytes));
  w.U32(Word(kHeaderBytes + 4 * n));
  w.U32(Word(kHeaderBytes + 8 * n));
  w.U32(Word(kHeaderBytes + 16 * n));
  PutArray(c.ids, n, &w);
  PutArray(c.values, n, &w);
  PutArray(c.times, n, &w);
  PutArray(c.qualities, n, &w);
  return w.Take();
}

Payload EncodeChannelColumns(const ValueColumns& c, ChannelID id) {
  const size_t n = c.size();
  ItemWriter w(kHeaderBytes + 13 * n);
  w.U32(c.header);
  w.U32(Word(n));
  w.U32(id);
  w.U32(Word(kHeaderBytes));
  w.U32(Word(kHeaderBytes + 4 * n));
  w.U32(Word(kHeaderBytes + 12 * n));
  PutArray(c.values, n, &w);
  PutArray(c.times, n, &w);
  PutArray(c.qualities, n, &w);
  return w.Take();
}

}  // namespace mv
