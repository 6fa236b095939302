#include "server/core/archive/record_thinner.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "server/core/archive/archive_thinning.h"

namespace mv {
namespace {

constexpr uint64_t kNoGap = std::numeric_limits<uint64_t>::max();
// The smallest first spacing of a thinning (1 µs).
constexpr uint64_t kMinSpacing = 10;

uint64_t Grow(uint64_t threshold) {
  return threshold > kNoGap / 3 ? kNoGap : threshold * 3 / 2;
}

// The latest time a record may have and still lie within `threshold` of
// `last`; kNoGap when every time does.
FileTime Limit(FileTime last, uint64_t threshold) {
  return last > kNoGap - threshold ? kNoGap : last + threshold;
}

bool TimeBefore(FileTime t, const ValueRecord& r) { return t < r.time; }

}  // namespace

uint64_t RecordThinner::Threshold(size_t round) {
  while (thresholds_.size() <= round) thresholds_.push_back(Grow(thresholds_.back()));
  return thresholds_[round];
}

template <bool kApply>
size_t RecordThinner::Walk(uint64_t threshold, size_t target) {
  if (target == 0) return 0;
  if (threshold == kNoGap) {
    // Nothing lies farther than that from the first record: all others go.
    // Only asked while searching; Add never applies such a round.
    return std::min(target, live_ + run_size_ - 1);
  }
  PassState state;
  if (live_ == 0) {
    // The run's first record is the first of all, and always kept.
    if (kApply) survivors_.push_back(run_[0]);
    state.last = run_[0].time;
    WalkRun<kApply>(threshold, target, &state, 1);
  } else if (!WalkHeld<kApply>(threshold, target, &state)) {
    WalkRun<kApply>(threshold, target, &state, 0);
  } else if (kApply) {
    survivors_.insert(survivors_.end(), run_, run_ + run_size_);
  }
  return state.drops;
}

template <bool kApply>
bool RecordThinner::WalkHeld(uint64_t threshold, size_t target, PassState* state) {
  const size_t end = slots_.size();
  size_t drops = state->drops;
  // Changes run forward: the chunk last changed is refreshed once the pass
  // changes a later one, and at the end.
  size_t dirty = SIZE_MAX;
  size_t last_hole = 0;  // the last slot changed, plus one; 0 when none
  const auto touch = [&](size_t slot) {
    last_hole = std::max(last_hole, slot + 1);
    if (slot / kChunk == dirty) return;
    if (dirty != SIZE_MAX) RefreshChunk(dirty);
    dirty = slot / kChunk;
  };
  // Turns the live slots of [from, to) into holes.
  const auto drop = [&](size_t from, size_t to) {
    for (size_t k = from; k < to;) {
      const size_t chunk_end = std::min(to, (k / kChunk + 1) * kChunk);
      if (k % kChunk == 0 && chunk_end - k == kChunk && dirty != k / kChunk) {
        chunk_min_[k / kChunk] = kNoGap;  // a whole chunk of holes
        RefreshSuper(k / kSuper);
        last_hole = std::max(last_hole, chunk_end);
      } else {
        touch(chunk_end - 1);
      }
      std::fill(dead_.begin() + static_cast<std::ptrdiff_t>(k),
                dead_.begin() + static_cast<std::ptrdiff_t>(chunk_end), uint8_t{1});
      std::fill(gap_.begin() + static_cast<std::ptrdiff_t>(k),
                gap_.begin() + static_cast<std::ptrdiff_t>(chunk_end), kNoGap);
      k = chunk_end;
    }
  };
  const auto finish = [&](bool done) {
    if (kApply && dirty != SIZE_MAX) RefreshChunk(dirty);
    if (kApply) clean_from_ = std::max(clean_from_, last_hole);
    state->drops = drops;
    return done;
  };
  size_t i = first_ + 1;
  for (;;) {
    // The live slot before i was kept: so is every live slot farther than
    // the threshold from its predecessor. Holes carry kNoGap.
    i = NextClose(i, threshold);
    if (i == end) {
      state->in_step = true;
      state->last = last_time_;
      return finish(false);
    }
    // Slot i is dropped, and so is every following live slot up to the
    // first one farther than the threshold from the last kept one.
    const FileTime last = slots_[i].time - gap_[i];
    const size_t p = FirstBeyond(i + 1, Limit(last, threshold));
    const size_t n = i >= clean_from_ ? p - i : CountLive(i, p);
    size_t next;  // the first live slot not dropped
    const bool done = drops + n >= target;
    if (done) {
      // The pass ends at the drop that leaves the maximum.
      size_t s = i;
      for (size_t k = target - drops;; ++s) {
        if (!dead_[s] && --k == 0) break;
      }
      if (kApply) drop(i, s + 1);
      drops = target;
      next = s + 1;
    } else {
      if (kApply) drop(i, p);
      drops += n;
      next = p;
    }
    while (next < end && dead_[next]) ++next;
    if (next < end && kApply) {
      touch(next);
      gap_[next] = slots_[next].time - last;
    }
    if (done) return finish(true);
    if (next == end) {
      state->in_step = false;
      state->last = last;
      return finish(false);
    }
    // Beyond the threshold: kept, and the pass is in step again.
    i = next + 1;
  }
}

template <bool kApply>
void RecordThinner::WalkRun(uint64_t threshold, size_t target, PassState* state, size_t from) {
  const ValueRecord* r = run_;
  const size_t m = run_size_;
  size_t k = from;
  FileTime last = state->last;
  bool in_step = state->in_step;
  for (;;) {
    if (in_step) {
      // Everything farther than the threshold from its predecessor is kept.
      const size_t kept_from = k;
      FileTime previous = k > 0 ? r[k - 1].time : last;
      while (k < m && r[k].time - previous > threshold) previous = r[k++].time;
      if (kApply) survivors_.insert(survivors_.end(), r + kept_from, r + k);
      if (k == m) return;
      last = previous;
    }
    // [k, p) lies within the threshold of the last kept record: dropped.
    const FileTime limit = Limit(last, threshold);
    size_t p = m;
    if (limit != kNoGap) {
      size_t lo = k, hi = k, step = 1;
      while (hi < m && r[hi].time <= limit) {
        lo = hi + 1;
        hi = k + step;
        step *= 2;
      }
      p = static_cast<size_t>(std::upper_bound(r + lo, r + std::min(hi, m), limit, TimeBefore) - r);
    }
    if (state->drops + (p - k) >= target) {
      // The pass ends here; the rest of the run stays.
      const size_t s = k + (target - state->drops);
      if (kApply) survivors_.insert(survivors_.end(), r + s, r + m);
      state->drops = target;
      return;
    }
    state->drops += p - k;
    if (p == m) return;
    if (kApply) survivors_.push_back(r[p]);  // beyond the threshold: kept
    k = p + 1;
    in_step = true;
  }
}

size_t RecordThinner::NextClose(size_t i, uint64_t threshold) const {
  const size_t end = gap_.size();
  while (i < end) {
    if (super_min_[i / kSuper] > threshold) {
      i = std::min(end, (i / kSuper + 1) * kSuper);
      continue;
    }
    const size_t chunk_end = std::min(end, (i / kChunk + 1) * kChunk);
    if (chunk_min_[i / kChunk] > threshold) {
      i = chunk_end;
      continue;
    }
    for (; i < chunk_end; ++i) {
      if (gap_[i] <= threshold) return i;
    }
  }
  return end;
}

size_t RecordThinner::FirstBeyond(size_t from, FileTime limit) const {
  const size_t end = slots_.size();
  if (limit == kNoGap) return end;
  // Gallop, then bisect: the slot sought is usually near.
  size_t lo = from, hi = from, step = 1;
  while (hi < end && slots_[hi].time <= limit) {
    lo = hi + 1;
    hi = from + step;
    step *= 2;
  }
  hi = std::min(hi, end);
  return static_cast<size_t>(std::upper_bound(slots_.begin() + static_cast<std::ptrdiff_t>(lo),
                                              slots_.begin() + static_cast<std::ptrdiff_t>(hi),
                                              limit, TimeBefore) -
                             slots_.begin());
}

size_t RecordThinner::CountLive(size_t from, size_t to) const {
  size_t n = 0;
  for (size_t i = from; i < to; ++i) n += dead_[i] == 0;
  return n;
}

void RecordThinner::RefreshChunk(size_t chunk) {
  const size_t from = chunk * kChunk;
  const size_t to = std::min(gap_.size(), from + kChunk);
  uint64_t m = kNoGap;
  for (size_t i = from; i < to; ++i) m = std::min(m, gap_[i]);
  chunk_min_[chunk] = m;
  RefreshSuper(chunk * kChunk / kSuper);
}

void RecordThinner::RefreshSuper(size_t super) {
  const size_t from = super * (kSuper / kChunk);
  const size_t to = std::min(chunk_min_.size(), from + kSuper / kChunk);
  uint64_t m = kNoGap;
  for (size_t c = from; c < to; ++c) m = std::min(m, chunk_min_[c]);
  super_min_[super] = m;
}

void RecordThinner::SizeBounds() {
  chunk_min_.resize((slots_.size() + kChunk - 1) / kChunk, kNoGap);
  super_min_.resize((slots_.size() + kSuper - 1) / kSuper, kNoGap);
}

size_t RecordThinner::FindRound(size_t target) {
  // Gallop away from the round the last run needed, then bisect between a
  // round that keeps too many (lo) and one that does not (hi).
  const size_t guess = last_round_;
  size_t lo = 0, hi = guess;
  if (KeepsTooMany(guess, target)) {
    lo = guess;
    for (size_t step = 1;; step *= 2) {
      hi = guess + step;
      if (!KeepsTooMany(hi, target)) break;
      lo = hi;
    }
  } else {
    for (size_t step = 1;; step *= 2) {
      if (hi == 0) return 0;
      const size_t probe = hi >= step ? hi - step : 0;
      if (KeepsTooMany(probe, target)) {
        lo = probe;
        break;
      }
      hi = probe;
    }
  }
  while (hi - lo > 1) {
    const size_t mid = lo + (hi - lo) / 2;
    if (KeepsTooMany(mid, target)) lo = mid; else hi = mid;
  }
  return hi;
}

uint64_t RecordThinner::AppendRun(const ValueRecord* records, size_t count) {
  const size_t at = slots_.size();
  slots_.insert(slots_.end(), records, records + count);
  dead_.resize(at + count, 0);
  gap_.resize(at + count);
  SizeBounds();
  uint64_t run_min = kNoGap;
  FileTime previous = last_time_;
  for (size_t k = 0; k < count; ++k) {
    uint64_t g = kNoGap;
    if (live_ + k > 0) {
      g = records[k].time - previous;
      run_min = std::min(run_min, g);
    } else {
      first_ = at;
    }
    gap_[at + k] = g;
    uint64_t& chunk = chunk_min_[(at + k) / kChunk];
    chunk = std::min(chunk, g);
    uint64_t& super = super_min_[(at + k) / kSuper];
    super = std::min(super, g);
    previous = records[k].time;
  }
  if (count > 0) last_time_ = previous;
  live_ += count;
  min_gap_bound_ = std::min(min_gap_bound_, run_min);
  return run_min;
}

void RecordThinner::Compact() {
  size_t out = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (dead_[i]) continue;
    slots_[out] = slots_[i];
    gap_[out] = gap_[i];
    ++out;
  }
  slots_.resize(out);
  gap_.resize(out);
  dead_.assign(out, 0);
  first_ = 0;
  clean_from_ = 0;
  chunk_min_.clear();
  super_min_.clear();
  SizeBounds();
  for (size_t c = 0; c < chunk_min_.size(); ++c) RefreshChunk(c);
}

void RecordThinner::Reset(std::vector<ValueRecord> records) {
  Take();
  for (size_t i = 1; i < records.size(); ++i) {
    if (records[i].time <= records[i - 1].time) irregular_ = true;
  }
  AppendRun(records.data(), records.size());
}

void RecordThinner::FallBack(const ValueRecord* records, size_t count) {
  std::vector<ValueRecord> held = Take();
  MergeRecords(&held, std::vector<ValueRecord>(records, records + count), maximum_);
  Reset(std::move(held));
}

void RecordThinner::Add(const ValueRecord* records, size_t count) {
  size_t skip = 0;
  if (live_ > 0) {
    while (skip < count && records[skip].time <= last_time_) ++skip;
  }
  if (skip == count) return;
  const ValueRecord* run = records + skip;
  const size_t m = count - skip;
  // The smallest spacing the run brings; records that do not rise strictly
  // are left to MergeRecords.
  uint64_t run_min = live_ > 0 ? run[0].time - last_time_ : kNoGap;
  bool rising = true;
  for (size_t k = 1; k < m; ++k) {
    rising &= run[k].time > run[k - 1].time;
    run_min = std::min<uint64_t>(run_min, run[k].time - run[k - 1].time);
  }
  if (!rising) irregular_ = true;
  if (irregular_) {
    FallBack(records, count);
    return;
  }
  if (live_ + m <= maximum_) {
    AppendRun(run, m);
    return;
  }
  if (maximum_ == 0) {
    Take();
    return;
  }
  // The first spacing: the smallest among everything held and the run. The
  // bound may lie below the smallest spacing held; then it is recomputed.
  uint64_t spacing = run_min;
  if (min_gap_bound_ < run_min) {
    // The superchunk bounds are tighter; only when they too lie below the
    // run's spacing is every gap looked at.
    uint64_t held_min = kNoGap;
    for (uint64_t bound : super_min_) held_min = std::min(held_min, bound);
    if (held_min < run_min) {
      held_min = kNoGap;
      for (size_t i = 0; i < slots_.size(); ++i) held_min = std::min(held_min, gap_[i]);
    }
    min_gap_bound_ = held_min;
    spacing = std::min(held_min, run_min);
  }
  spacing = std::max(spacing, kMinSpacing);
  if (spacing != first_spacing_ || thresholds_.empty()) {
    first_spacing_ = spacing;
    thresholds_.assign(1, spacing);
  }
  run_ = run;
  run_size_ = m;
  const size_t target = live_ + m - maximum_;
  const size_t round = FindRound(target);
  last_round_ = round;
  if (Threshold(round) == kNoGap) {
    run_ = nullptr;
    run_size_ = 0;
    FallBack(records, count);
    return;
  }
  survivors_.clear();
  Walk<true>(Threshold(round), target);
  run_ = nullptr;
  run_size_ = 0;
  // What the pass dropped from the records held.
  live_ -= target - (m - survivors_.size());
  if (!slots_.empty() && dead_.back()) {
    size_t j = slots_.size();
    while (dead_[j - 1]) --j;
    last_time_ = slots_[j - 1].time;
  }
  AppendRun(survivors_.data(), survivors_.size());
  // Holes cost the passes little (whole chunks of them are skipped); they
  // are cleared out once they make up a third of the slots.
  if (slots_.size() - live_ > live_ / 2 + 1024) Compact();
}

std::vector<ValueRecord> RecordThinner::Held() const {
  std::vector<ValueRecord> out;
  out.reserve(live_);
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (!dead_[i]) out.push_back(slots_[i]);
  }
  return out;
}

bool RecordThinner::Consistent() const {
  size_t live = 0;
  FileTime previous = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (dead_[i]) {
      if (gap_[i] != kNoGap || i >= clean_from_ || i == first_) return false;
      continue;
    }
    const uint64_t gap = live == 0 ? kNoGap : slots_[i].time - previous;
    if (gap_[i] != gap || (live == 0 && i != first_)) return false;
    if (chunk_min_[i / kChunk] > gap || super_min_[i / kSuper] > gap) return false;
    if (gap < min_gap_bound_) return false;
    previous = slots_[i].time;
    ++live;
  }
  return live == live_ && (live == 0 || previous == last_time_);
}

std::vector<ValueRecord> RecordThinner::Take() {
  std::vector<ValueRecord> out = Held();
  slots_.clear();
  gap_.clear();
  dead_.clear();
  chunk_min_.clear();
  super_min_.clear();
  live_ = 0;
  first_ = 0;
  clean_from_ = 0;
  last_time_ = 0;
  min_gap_bound_ = kNoGap;
  return out;
}

}  // namespace mv
