#ifndef MV_SERVER_CORE_DELIVERY_SHARED_ITEMS_H_
#define MV_SERVER_CORE_DELIVERY_SHARED_ITEMS_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "server/core/base/queue_items.h"

namespace mv {

// Encoded items that several mailboxes hold at once, back to back in one
// buffer: the value items of one batch for every sink of one minimum
// interval. The buffer lives while it has holds: its maker's and one per
// queued item in it. Holds are counted in bulk - a post of many items adds
// theirs at once, a reader lets go of a chain of items at once - so an item
// costs no atomic operation of its own. The bytes are written only while
// the maker holds the one hold (before any of its items is posted, or after
// every holder let go).
class SharedItems {
 public:
  // A new, empty buffer with one hold, the caller's.
  static SharedItems* Make() { return new SharedItems(); }

  SharedItems(const SharedItems&) = delete;
  SharedItems& operator=(const SharedItems&) = delete;

  // Adds `n` holds; a holder must already hold one.
  void AddHolds(size_t n) { holds_.fetch_add(n, std::memory_order_relaxed); }
  // Lets go of `n` holds; the last one deletes the buffer.
  void Release(size_t n) {
    if (n != 0 && holds_.fetch_sub(n, std::memory_order_acq_rel) == n) delete this;
  }
  // True when the caller's hold is the only one: then the bytes may be
  // written again.
  bool HeldOnlyByCaller() const { return holds_.load(std::memory_order_acquire) == 1; }

  // The items written so far, back to back.
  PayloadView bytes() const { return PayloadView(data_.get(), size_); }
  size_t capacity() const { return capacity_; }
  // The next `n` bytes, added at the end for the caller to write, every
  // one of them: they are not cleared first. The buffer may move (grown to
  // at least twice its size), so only while it may be written (see above).
  uint8_t* Extend(size_t n) {
    if (size_ + n > capacity_) Reserve(std::max(size_ + n, 2 * capacity_));
    uint8_t* at = data_.get() + size_;
    size_ += n;
    return at;
  }
  // Room for `capacity` bytes in all, the bytes written kept.
  void Reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    auto bigger = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    if (size_ != 0) std::memcpy(bigger.get(), data_.get(), size_);
    data_ = std::move(bigger);
    capacity_ = capacity;
  }
  // Empties the buffer; its memory stays.
  void Clear() { size_ = 0; }

 private:
  SharedItems() = default;
  ~SharedItems() = default;

  std::atomic<size_t> holds_{1};
  std::unique_ptr<uint8_t[]> data_;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

// Where one item lies in a SharedItems buffer.
struct ItemPlace {
  SharedItems* items = nullptr;
  uint32_t offset = 0;
  uint32_t size = 0;
};

// One hold on a SharedItems buffer for one item in it; lets go of the hold
// when destroyed. Move-only.
class ItemRef {
 public:
  ItemRef() = default;
  // Takes over one hold that the caller added for this item.
  explicit ItemRef(const ItemPlace& place) : place_(place) {}
  ItemRef(ItemRef&& other) noexcept : place_(other.place_) { other.place_.items = nullptr; }
  ItemRef& operator=(ItemRef&& other) noexcept {
    if (this != &other) {
      Reset();
      place_ = other.place_;
      other.place_.items = nullptr;
    }
    return *this;
  }
  ~ItemRef() { Reset(); }

  explicit operator bool() const { return place_.items != nullptr; }
  PayloadView bytes() const {
    return PayloadView(place_.items->bytes().data() + place_.offset, place_.size);
  }
  size_t size() const { return place_.size; }
  // Where the item lies (its buffer is null for an empty reference).
  const ItemPlace& place() const { return place_; }
  // Gives up the hold without letting go of it: the caller now lets go of
  // it (SharedItems::Release), typically together with others.
  SharedItems* Forget() {
    SharedItems* items = place_.items;
    place_.items = nullptr;
    return items;
  }

 private:
  void Reset() {
    if (place_.items != nullptr) place_.items->Release(1);
    place_.items = nullptr;
  }

  ItemPlace place_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_SHARED_ITEMS_H_
