#ifndef MV_SERVER_CORE_DELIVERY_VALUE_COLUMNS_H_
#define MV_SERVER_CORE_DELIVERY_VALUE_COLUMNS_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <vector>

#include "common/channel_id.h"
#include "common/quality.h"
#include "platform/filetime.h"
#include "server/core/base/queue_items.h"

namespace mv {

// The allocator of a column: a column grown by ValueColumns::Resize leaves
// its new entries unset, for the reader that writes them right after,
// instead of zeroing them first.
template <typename T>
struct GrowsUnset : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = GrowsUnset<U>;
  };
  GrowsUnset() = default;
  template <typename U>
  GrowsUnset(const GrowsUnset<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};
template <typename T>
using Column = std::vector<T, GrowsUnset<T>>;

// Value entries as four parallel columns, the form in which value items are
// merged and handed to a sink's handler. Reading and writing a payload
// copies whole arrays instead of making one object per value, so a merged
// event of a thousand values costs a few copies, not a thousand. The bytes
// are those of ValuesItem (kind 8, 21) and ChannelValuesItem (kind 9), laid
// out by kValuesLayout and kChannelValuesLayout.
struct ValueColumns {
  uint32_t header = 0;  // header word 0 of the first payload read
  Column<ChannelID> ids;
  Column<float> values;
  Column<FileTime> times;
  Column<Quality> qualities;

  size_t size() const { return values.size(); }
  // Empties the columns and keeps their memory for the next use.
  void Clear();
  // Gives every column `n` entries; the new ones are unset, for the caller
  // to write.
  void Resize(size_t n);
};

// Appends the entries of a kind-8 or kind-21 payload (`kind` kValues or
// kArchivedValues) or of a kind-9 payload (kChannelValues, every entry with
// the item's identifier). The first payload read into empty columns sets
// `header`. Bounds-checked at the offsets the header gives: false for a
// malformed payload or another kind, and the columns stay as they were.
// `channel`, when given, receives a kind-9 item's identifier (also for an
// empty run).
[[nodiscard]] bool AppendValuePayload(ItemKind kind, PayloadView payload, ValueColumns* columns,
                        ChannelID* channel = nullptr);

// What AppendValuePayloads read.
struct ValueChainRead {
  size_t read = 0;     // payloads appended
  size_t skipped = 0;  // payloads that did not decode, left out
  // Kind 9: every run appended was of `channel`, the first one's.
  bool one_channel = true;
  ChannelID channel = 0;
  // The entries appended keep the order by identifier, then time, also
  // with the entry before them.
  bool ordered = true;
};

// Appends the entries of every payload of a chain of `kind` as
// AppendValuePayload does one after the other, leaving out those that do
// not decode.
ValueChainRead AppendValuePayloads(ItemKind kind, std::span<const PayloadView> chain,
                                   ValueColumns* columns);

// True when the entries from index `from` on are in ascending order of
// identifier, then time.
bool IsOrderedByChannelAndTime(const ValueColumns& columns, size_t from = 0);

// Sorts by identifier, then time (both unsigned); entries with equal keys
// keep their order. Leaves ordered columns as they are.
void SortByChannelAndTime(ValueColumns* columns);

// The columns as a kind-8 payload (header word 0 from `header`).
Payload EncodeValueColumns(const ValueColumns& columns);

// The columns as a kind-9 payload of channel `id` (the identifier column
// is not read).
Payload EncodeChannelColumns(const ValueColumns& columns, ChannelID id);

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_VALUE_COLUMNS_H_
