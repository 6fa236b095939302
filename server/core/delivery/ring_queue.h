#ifndef MV_SERVER_CORE_DELIVERY_RING_QUEUE_H_
#define MV_SERVER_CORE_DELIVERY_RING_QUEUE_H_

#include <cstddef>
#include <utility>
#include <vector>

namespace mv {

// A first-in first-out queue in one circular buffer that keeps its memory
// between uses, so a steady stream of pushes and pops allocates nothing once
// the buffer has grown to the stream's depth. The buffer doubles when full;
// when the queue empties and the buffer has grown beyond `kKeptSlots` it is
// given back, so one burst does not hold its memory for good (a queue that
// is often that deep keeps it). Not thread-safe. T must be
// default-constructible and movable; a popped slot is reset to T{} at once,
// so what it owned is freed then.
template <typename T, size_t kKeptSlots = 4096>
class RingQueue {
 public:

  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }

  T& front() { return slots_[head_]; }
  const T& front() const { return slots_[head_]; }
  T& back() { return slots_[Index(count_ - 1)]; }
  const T& back() const { return slots_[Index(count_ - 1)]; }

  void push_back(T value) {
    if (count_ == slots_.size()) Grow();
    slots_[Index(count_)] = std::move(value);
    ++count_;
  }

  // Makes room for `n` more elements, so that the next n pushes do not grow
  // the buffer.
  void reserve_more(size_t n) {
    while (count_ + n > slots_.size()) Grow();
  }
  // The slot the element pushed `i` pushes from now goes to; within the room
  // made by reserve_more (for loading it ahead of the push).
  const T* slot_ahead(size_t i) const { return &slots_[Index(count_ + i)]; }

  void pop_front() {
    slots_[head_] = T{};
    head_ = Index(1);
    --count_;
    if (count_ == 0) Rewind();
  }

  // Moves the first element out and removes it. Its slot keeps the
  // moved-from element until a push overwrites it: for a T whose move leaves
  // nothing owned behind (a vector, a smart pointer) that costs no reset,
  // and what the element owned now belongs to the caller.
  T take_front() {
    T value = std::move(slots_[head_]);
    head_ = Index(1);
    --count_;
    if (count_ == 0) Rewind();
    return value;
  }

  void pop_back() {
    slots_[Index(count_ - 1)] = T{};
    --count_;
    if (count_ == 0) Rewind();
  }

 private:
  size_t Index(size_t offset) const {
    const size_t i = head_ + offset;
    return i < slots_.size() ? i : i - slots_.size();
  }

  void Grow() {
    std::vector<T> bigger(slots_.empty() ? 16 : slots_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = std::move(slots_[Index(i)]);
    slots_.swap(bigger);
    head_ = 0;
  }

  void Rewind() {
    head_ = 0;
    if (slots_.size() > kKeptSlots) std::vector<T>().swap(slots_);
  }

  std::vector<T> slots_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_RING_QUEUE_H_
