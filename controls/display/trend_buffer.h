#ifndef MV_CONTROLS_DISPLAY_TREND_BUFFER_H_
#define MV_CONTROLS_DISPLAY_TREND_BUFFER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mv {

// One measured value of a trend: FILETIME time, the value and its quality.
struct TrendSample {
  int64_t time = 0;
  float value = 0;
  uint8_t quality = 0;
};

// The latest values of one channel in time order, in a ring of fixed
// capacity: when full, each new value drops the oldest. A value older than
// the newest one held is dropped (the server delivers each channel in time
// order; a late one cannot be placed without moving the rest).
class TrendBuffer {
 public:
  explicit TrendBuffer(size_t capacity);

  void Append(int64_t time, double value, uint8_t quality);
  void Clear();

  size_t size() const { return size_; }
  size_t capacity() const { return ring_.size(); }
  bool empty() const { return size_ == 0; }
  // Value `i` counted from the oldest held.
  const TrendSample& at(size_t i) const { return ring_[(start_ + i) % ring_.size()]; }
  const TrendSample& newest() const { return at(size_ - 1); }
  const TrendSample& oldest() const { return at(0); }
  // The index of the first value at or after `time` (size() when none).
  size_t LowerBound(int64_t time) const;

 private:
  std::vector<TrendSample> ring_;
  size_t start_ = 0;
  size_t size_ = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_TREND_BUFFER_H_
