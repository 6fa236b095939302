/*
 * Appends to a ring and searches it by time; Append's refusal of older samples keeps the order
 * that the binary search needs.
 */
#include "controls/display/trend_buffer.h"

#include <algorithm>

namespace mv {

TrendBuffer::TrendBuffer(size_t capacity) : ring_(std::max<size_t>(capacity, 1)) {}

void TrendBuffer::Append(int64_t time, double value, uint8_t quality) {
  // Equal times are accepted, so several samples may share one time.
  if (size_ > 0 && time < newest().time) return;
  const TrendSample sample{time, static_cast<float>(value), quality};
  if (size_ < ring_.size()) {
    ring_[(start_ + size_) % ring_.size()] = sample;
    ++size_;
    return;
  }
  // When full, the oldest slot is overwritten and `start_` moves on: with capacity 3 and `start_`
  // 2, the new value goes to slot 2 and `start_` wraps to 0.
  ring_[start_] = sample;
  start_ = (start_ + 1) % ring_.size();
}

void TrendBuffer::Clear() {
  start_ = 0;
  size_ = 0;
}

size_t TrendBuffer::LowerBound(int64_t time) const {
  size_t low = 0;
  size_t high = size_;
  while (low < high) {
    const size_t mid = low + (high - low) / 2;
    if (at(mid).time < time) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

}  // namespace mv
