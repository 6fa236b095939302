/*
 * Thins or averages values under a list of settings whose front entry is in force. Reduce drops
 * withheld qualities, lets SelectSetting advance the list to the setting valid at the value's
 * time, then hands the value to Apply. Apply carries acc_ and n_ from value to value: depending on
 * the kind they hold the last kept record or a running sum with its count. SelectSetting calls
 * Flush before a different setting takes over, and kept records leave through Emit.
 */
#include "server/core/archive/data_reductor.h"

#include <cmath>

#include "common/combine_quality.h"
#include "common/quality.h"

namespace mv {
namespace {

// Settings more than this far before a new one are merged into the head.
constexpr FileTime kPruneAge = 600'000'000;

bool DiffersInQuality(Quality a, Quality b) {
  return (a | kQualityNotArchived) != (b | kQualityNotArchived);
}

// The period of kinds 3 and 4 in 100 ns units: P seconds cut to whole ms.
uint64_t PeriodTicks(float p) {
  if (!(p > 0.0f)) return 0;
  // 1.5 s becomes 1500 ms and so 15,000,000 ticks; 0.0004 s is cut to 0, which Apply takes as no
  // reduction.
  const double ms = std::trunc(static_cast<double>(p) * 1000.0);
  if (ms >= 1.8e12) return UINT64_MAX / 2;
  return static_cast<uint64_t>(ms) * 10000;
}

uint32_t WholeCount(float p) {
  // The negated test also sends NaN to 0.
  if (!(p >= 1.0f)) return 0;
  if (p >= 4294967295.0f) return UINT32_MAX;
  return static_cast<uint32_t>(p);
}

}  // namespace

CDataReductor::CDataReductor() { settings_.push_back({dsarNoReduction, 1.0f, 0}); }

void CDataReductor::SetReduction(FileTime from, int32_t kind, float parameter) {
  if (from == 0) {
    settings_.front().kind = kind;
    settings_.front().parameter = parameter;
    return;
  }
  // Prune: entries after the head (never the last one) far older than the
  // new setting are folded into the head.
  size_t last_candidate = 0;
  // With head, 100 s, 200 s and 300 s in the list and a new setting at 290 s, last_candidate ends
  // at 2. The erase drops two entries and the saved head overwrites the 200 s slot, leaving head
  // and 300 s.
  for (size_t i = 1; i + 1 < settings_.size(); ++i) {
    if (settings_[i].from + kPruneAge < from) last_candidate = i; else break;
  }
  if (last_candidate > 0) {
    const Setting head = settings_.front();
    settings_.erase(settings_.begin(), settings_.begin() + static_cast<std::ptrdiff_t>(last_candidate));
    settings_.front() = head;
  }
  size_t i = 1;
  while (i < settings_.size() && settings_[i].from < from) ++i;
  if (i < settings_.size() && settings_[i].from == from) {
    settings_[i].kind = kind;
    settings_[i].parameter = parameter;
  } else {
    settings_.insert(settings_.begin() + static_cast<std::ptrdiff_t>(i), Setting{kind, parameter, from});
  }
}

void CDataReductor::Reduce(const ValueRecord* in, size_t count, std::vector<ValueRecord>* out) {
  for (size_t i = 0; i < count; ++i) {
    const ValueRecord& r = in[i];
    if (IsWithheldQuality(r.quality)) continue;
    SelectSetting(r.time, out);
    Apply(r, out);
  }
}

void CDataReductor::Flush(std::vector<ValueRecord>* out) {
  const int32_t kind = settings_.front().kind;
  if (n_ > 0 && (kind == dsarAverageOverNValues || kind == dsarAverageOverXSeconds)) {
    EmitAverage(out);
  }
  acc_.time = 0;
  n_ = 0;
}

void CDataReductor::SelectSetting(FileTime t, std::vector<ValueRecord>* out) {
  if (settings_.size() < 2 || t < settings_[1].from) return;
  size_t j = 1;
  while (j + 1 < settings_.size() && settings_[j + 1].from <= t) ++j;
  const Setting& next = settings_[j];
  const Setting& head = settings_.front();
  // Flush reads the kind from the front entry, so it must run before the erase. An identical
  // setting leaves a running average or count untouched.
  if (next.kind != head.kind || next.parameter != head.parameter) Flush(out);
  settings_.erase(settings_.begin(), settings_.begin() + static_cast<std::ptrdiff_t>(j));
  settings_.front().from = 0;
}

void CDataReductor::Emit(ValueRecord r, std::vector<ValueRecord>* out) {
  r.quality &= static_cast<Quality>(~kQualityNotArchived);
  out->push_back(r);
}

void CDataReductor::EmitAverage(std::vector<ValueRecord>* out) {
  ValueRecord avg = acc_;
  // Callers make sure n_ is above 0 and reset it themselves afterwards.
  avg.value = acc_.value / static_cast<float>(n_);
  Emit(avg, out);
}

void CDataReductor::Apply(const ValueRecord& r, std::vector<ValueRecord>* out) {
  const Setting& s = settings_.front();
  const float p = s.parameter;
  const bool empty = acc_.time == 0;
  switch (s.kind) {
    case dsarKeep1OutOfNValues: {
      const uint32_t every = WholeCount(p);
      if (!(p > 1.0f) || every <= 1) break;
      if (!empty && DiffersInQuality(r.quality, acc_.quality)) n_ = 0;
      // acc_ is the last kept record, so a quality change is judged against that one. With p = 3
      // the 1st, 4th and 7th values are kept.
      if (n_ == 0) {
        Emit(r, out);
        acc_ = r;
      }
      n_ = (n_ + 1) % every;
      return;
    }
    case dsarAverageOverNValues: {
      if (!(p > 1.0f)) break;
      if (!empty && DiffersInQuality(r.quality, acc_.quality) && n_ > 0) {
        EmitAverage(out);
        n_ = 0;
      }
      // The average carries the time of its newest value.
      acc_.time = r.time;
      acc_.quality = r.quality;
      acc_.value = n_ == 0 ? r.value : acc_.value + r.value;
      ++n_;
      // A fractional p rounds up here: 2.5 completes the average at the third value.
      if (static_cast<float>(n_) >= p) {
        EmitAverage(out);
        n_ = 0;
      }
      return;
    }
    case dsarKeep1PerXSeconds: {
      const uint64_t period = PeriodTicks(p);
      if (period == 0) break;
      // Slots lie on a fixed grid from time 0, not from the last kept value. With 10 s, values at
      // 19 s and 21 s are both kept and one at 29 s is dropped.
      if (r.time / period != acc_.time / period) {
        Emit(r, out);
        acc_ = r;
      }
      return;
    }
    case dsarAverageOverXSeconds: {
      const uint64_t period = PeriodTicks(p);
      if (period == 0) break;
      // An average comes out only when a value from another slot arrives, or on Flush; it carries
      // the time of its first value.
      if (r.time / period != acc_.time / period && n_ > 0) {
        EmitAverage(out);
        n_ = 0;
      }
      if (n_ == 0) {
        acc_.time = r.time;
        acc_.quality = r.quality;
        acc_.value = r.value;
      } else {
        acc_.value += r.value;
        acc_.quality = CombineQuality(acc_.quality, r.quality);
      }
      ++n_;
      return;
    }
    case dsarKeepAfterChange: {
      if (!(p > 0.0f)) break;
      // Measuring from the last kept value lets slow drift add up: with p = 1, after 10.0 the
      // value 10.6 is dropped and 11.2 is kept.
      if (empty || DiffersInQuality(r.quality, acc_.quality) ||
          std::fabs(r.value - acc_.value) >= p) {
        Emit(r, out);
        acc_ = r;
      }
      return;
    }
    case dstyKeepAfterChangeTime: {
      if (!(p > 0.0f)) break;
      bool keep = empty || DiffersInQuality(r.quality, acc_.quality);
      if (!keep) {
        // Change times seconds since the last kept value: a change of 0.5 after 4 s weighs 2.0.
        const float elapsed = static_cast<float>(static_cast<int64_t>(r.time - acc_.time));
        const float w = std::fabs((r.value - acc_.value) * elapsed / 10000000.0f);
        keep = w >= p;
      }
      if (keep) {
        Emit(r, out);
        acc_ = r;
      }
      return;
    }
    default:
      break;
  }
  // Unknown kinds and parameters that switch reduction off end here, passing the value without
  // touching acc_ or n_.
  Emit(r, out);
}

}  // namespace mv
