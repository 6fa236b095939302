#ifndef MV_SERVER_CORE_BASE_VALUE_RING_H_
#define MV_SERVER_CORE_BASE_VALUE_RING_H_

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "server/core/base/prefetch.h"
#include "server/core/base/ring_memory.h"
#include "server/core/base/value_record.h"

namespace mv {

// The storage of a channel's ring: the items oldest first in one circular
// array of a fixed number of slots, so adding a value and letting the oldest
// go move no memory and allocate nothing. The slots change only through
// Reserve (a channel's capacity grows a few times in its life); they lie in
// RingMemory, beside the other channels' rings. Index 0 is the oldest item.
// Not thread-safe.
class ValueRing {
 public:
  ValueRing() = default;
  ~ValueRing() { RingMemory::Free(slots_, slot_count_ * sizeof(ValueRecord)); }
  ValueRing(const ValueRing&) = delete;
  ValueRing& operator=(const ValueRing&) = delete;

  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  size_t slots() const { return slot_count_; }

  const ValueRecord& operator[](size_t i) const { return slots_[Slot(i)]; }
  ValueRecord& operator[](size_t i) { return slots_[Slot(i)]; }
  const ValueRecord& back() const { return (*this)[count_ - 1]; }

  // Makes room for at least `n` items; the items stay.
  void Reserve(size_t n) {
    if (n <= slot_count_) return;
    auto* bigger = static_cast<ValueRecord*>(RingMemory::Allocate(n * sizeof(ValueRecord)));
    std::uninitialized_value_construct_n(bigger, n);
    for (size_t i = 0; i < count_; ++i) bigger[i] = (*this)[i];
    RingMemory::Free(slots_, slot_count_ * sizeof(ValueRecord));
    slots_ = bigger;
    slot_count_ = n;
    head_ = 0;
  }

  // Appends the `n` items from index `first` on (oldest first) to `out`,
  // copied as the at most two stretches they lie in.
  void AppendTo(size_t first, size_t n, std::vector<ValueRecord>* out) const {
    if (n == 0) return;
    const size_t at = Slot(first);
    const size_t until_wrap = std::min(n, slot_count_ - at);
    out->insert(out->end(), slots_ + at, slots_ + at + until_wrap);
    out->insert(out->end(), slots_, slots_ + (n - until_wrap));
  }

  // The `n` items from index `first` on where they lie, when they lie in one
  // stretch of slots; an empty span when they wrap around its end.
  std::span<const ValueRecord> Stretch(size_t first, size_t n) const {
    const size_t at = Slot(first);
    if (n > slot_count_ - at) return {};
    return {slots_ + at, n};
  }

  // How many items from index `first` on lie before the end of the slots.
  size_t UntilWrap(size_t first) const { return slot_count_ - Slot(first); }

  // Adds `values` as the newest items with the quality bits `set_bits`
  // added, written straight into the at most two stretches of slots they
  // fill. Needs size() + values.size() <= slots().
  void AppendWithBits(std::span<const ValueRecord> values, Quality set_bits) {
    WriteWithBits(count_, values, set_bits);
    count_ += values.size();
  }

  // Adds a newest item. Needs size() < slots().
  void push_back(const ValueRecord& r) {
    slots_[Slot(count_)] = r;
    ++count_;
  }
  // Lets the `n` oldest items go (n <= size()).
  void DropOldest(size_t n) {
    head_ = Slot(n);
    count_ -= n;
  }
  // Keeps the `n` oldest items only (n <= size()).
  void KeepOldest(size_t n) { count_ = n; }
  // Puts `values` (in time order) among the items, each after every item
  // not later than it, with the quality bits `set_bits` added. Only the
  // items later than the first value move, from the newest down and each
  // once, so values that go in before the newest few items cost about what
  // appending them does. Returns the index of the oldest new item. Needs
  // size() + values.size() <= slots() and values not empty.
  size_t MergeFromBack(std::span<const ValueRecord> values, Quality set_bits) {
    const size_t m = values.size();
    size_t i = count_;  // the items before i have not moved
    count_ += m;
    // Items later than the newest value move up as one block.
    const FileTime newest = values.back().time;
    while (i > 0 && (*this)[i - 1].time > newest) {
      --i;
      (*this)[i + m] = (*this)[i];
    }
    if (i == 0 || (*this)[i - 1].time <= values.front().time) {
      // None of the rest is later than the oldest value (a run that goes in
      // before the newest few items): the values fill the gap as they are.
      WriteWithBits(i, values, set_bits);
      return i;
    }
    size_t j = m;
    size_t out = i + m;
    while (j > 0) {
      const ValueRecord& v = values[j - 1];
      --out;
      if (i > 0 && (*this)[i - 1].time > v.time) {
        (*this)[out] = (*this)[--i];
      } else {
        CopyWithBits(&v, 1, &(*this)[out], set_bits);
        --j;
      }
    }
    return out;
  }
  void clear() {
    head_ = 0;
    count_ = 0;
  }
  // Replaces the items with `records` (oldest first), making room for them.
  void Assign(std::span<const ValueRecord> records) {
    clear();
    Reserve(records.size());
    for (const ValueRecord& r : records) push_back(r);
  }

  // Asks for the newest item and the slots after it, as many as a run of
  // about ten values fills, to be loaded from memory (a hint; changes
  // nothing).
  void PrefetchEnd() const {
    if (slot_count_ == 0) return;
    PrefetchLine(&slots_[Slot(count_ == 0 ? 0 : count_ - 1)]);
    for (size_t i = 0; i < kSlotsAhead; i += kSlotsPerLine) {
      PrefetchLineForWrite(&slots_[Slot(count_ + i < slot_count_ ? count_ + i : 0)]);
    }
  }

  // The index of the first item later than `t` (size() when none is); the
  // items are in time order. Late values are mostly a little older than the
  // newest items, so the search steps back from the end with a step that
  // doubles, then halves the last step: it reads a few items near the end,
  // which are in the cache, instead of items spread over the whole ring.
  size_t FirstLaterThan(FileTime t) const {
    size_t low = 0;
    size_t high = count_;
    for (size_t step = 1; low < high; step *= 2) {
      const size_t probe = high - low > step ? high - step : low;
      if ((*this)[probe].time <= t) {
        low = probe + 1;
        break;
      }
      high = probe;
    }
    while (low < high) {
      const size_t mid = low + (high - low) / 2;
      if ((*this)[mid].time <= t) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low;
  }

 private:
  static constexpr size_t kSlotsAhead = 10;
  // Slots a step of which never skips a cache line.
  static constexpr size_t kSlotsPerLine = 64 / sizeof(ValueRecord);

  // Copies `n` records to `to` with the quality bits `set_bits` added, each
  // as its two 8-byte halves: the value, the quality and the zero rest go
  // in one store instead of a store per field.
  static void CopyWithBits(const ValueRecord* from, size_t n, ValueRecord* to, Quality set_bits) {
    static_assert(std::endian::native == std::endian::little);
    static_assert(offsetof(ValueRecord, time) == 0 && offsetof(ValueRecord, value) == 8 &&
                  offsetof(ValueRecord, quality) == 12);
    constexpr uint64_t kValueAndQuality = 0xFF'FFFF'FFFF;
    const uint64_t bits = uint64_t{set_bits} << 32;
    for (size_t k = 0; k < n; ++k) {
      uint64_t half[2];
      std::memcpy(half, &from[k], sizeof(half));
      half[1] = (half[1] & kValueAndQuality) | bits;
      std::memcpy(&to[k], half, sizeof(half));
    }
  }

  // Writes `values` with the quality bits `set_bits` added to the slots of
  // the indexes from `first` on, as the at most two stretches they fill.
  void WriteWithBits(size_t first, std::span<const ValueRecord> values, Quality set_bits) {
    if (values.empty()) return;
    const size_t at = Slot(first);
    const size_t until_wrap = std::min(values.size(), slot_count_ - at);
    CopyWithBits(values.data(), until_wrap, slots_ + at, set_bits);
    CopyWithBits(values.data() + until_wrap, values.size() - until_wrap, slots_, set_bits);
  }

  size_t Slot(size_t i) const {
    const size_t s = head_ + i;
    return s < slot_count_ ? s : s - slot_count_;
  }

  ValueRecord* slots_ = nullptr;
  size_t slot_count_ = 0;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_VALUE_RING_H_
