#ifndef MV_SERVER_CORE_ARCHIVE_RECORD_THINNER_H_
#define MV_SERVER_CORE_ARCHIVE_RECORD_THINNER_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "server/core/archive/archive_record_codec.h"

namespace mv {

// Collects the records of a thinned read block by block. After each Add the
// records held are exactly those MergeRecords(&held, incoming, maximum)
// would hold, applied to the same sequence of runs, but a run costs about
// its own length plus the places where the records held are close, instead
// of the length of everything held:
// - each held record knows its distance to the live one before it, and
//   chunks of records know the smallest such distance, so a pass skips
//   whole stretches it keeps;
// - records a pass drops become holes until they outnumber the live ones;
// - a new run is walked where it lies and only its survivors are copied;
// - the spacing rounds are searched from the round the last run needed
//   (a larger spacing never keeps more records, so any search order finds
//   the first round that keeps few enough).
// Runs whose times do not rise strictly (damaged blocks) are handed to
// MergeRecords itself. Not thread-safe; one object serves one read.
class RecordThinner {
 public:
  // `maximum` is the most records held after any Add.
  explicit RecordThinner(size_t maximum) : maximum_(maximum) {}

  // Joins a time-ordered run behind the records held and thins them to the
  // maximum (see MergeRecords).
  void Add(const ValueRecord* records, size_t count);
  void Add(const std::vector<ValueRecord>& records) { Add(records.data(), records.size()); }

  size_t size() const { return live_; }
  // The records held, oldest first.
  std::vector<ValueRecord> Held() const;
  // The records held, oldest first; leaves the thinner empty.
  std::vector<ValueRecord> Take();
  // Whether the bookkeeping agrees with the slots (live count, each live
  // slot's gap, the chunk bounds, no hole past clean_from_). For tests.
  bool Consistent() const;

 private:
  // Where a pass stands between the records held and the new run: the
  // drops so far, the time of the last record kept, and whether that record
  // is the live one just before the position (in step) or lies further back.
  struct PassState {
    size_t drops = 0;
    FileTime last = 0;
    bool in_step = true;
  };

  // Minimum spacings of the thinning rounds from the current first spacing.
  uint64_t Threshold(size_t round);
  // One greedy pass with minimum spacing `threshold` over the records held
  // followed by run_[0, run_size_): returns the drops, stopping once
  // `target` are dropped. With kApply the dropped records held become holes
  // and the records of the run that stay are appended to survivors_.
  template <bool kApply>
  size_t Walk(uint64_t threshold, size_t target);
  template <bool kApply>
  bool WalkHeld(uint64_t threshold, size_t target, PassState* state);
  // The pass over the run from run_[from] on.
  template <bool kApply>
  void WalkRun(uint64_t threshold, size_t target, PassState* state, size_t from);
  bool KeepsTooMany(size_t round, size_t target) {
    return Walk<false>(Threshold(round), target) < target;
  }
  // The first round whose full pass keeps at most the maximum.
  size_t FindRound(size_t target);
  // Appends records later than those held; returns the smallest spacing
  // they bring (to the last record held, and among themselves).
  uint64_t AppendRun(const ValueRecord* records, size_t count);
  // The first slot from `i` on with a gap at most `threshold`, or the end.
  size_t NextClose(size_t i, uint64_t threshold) const;
  // The first slot from `from` on whose time lies beyond `limit`, or the end.
  size_t FirstBeyond(size_t from, FileTime limit) const;
  size_t CountLive(size_t from, size_t to) const;
  void RefreshChunk(size_t chunk);
  void RefreshSuper(size_t super);
  // Sizes chunk_min_ and super_min_ for the slots (new entries kNoGap).
  void SizeBounds();
  void Compact();
  void Reset(std::vector<ValueRecord> records);
  void FallBack(const ValueRecord* records, size_t count);

  size_t maximum_;
  // Slots in time order; dead slots are holes. gap_ of a live slot is its
  // time minus the time of the live slot before it; kNoGap for the first
  // live slot and for holes.
  std::vector<ValueRecord> slots_;
  std::vector<uint64_t> gap_;
  std::vector<uint8_t> dead_;
  // For each chunk of kChunk slots, a value none of its gaps is below: the
  // walks skip a chunk whose bound lies above their spacing. Gaps only grow
  // once appended, so a bound stays valid; a pass refreshes what it changed.
  // Superchunks of kSuper slots bound their chunks the same way.
  static constexpr size_t kChunk = 32;
  static constexpr size_t kSuper = 16 * kChunk;
  std::vector<uint64_t> chunk_min_;
  std::vector<uint64_t> super_min_;
  size_t first_ = 0;       // first live slot
  size_t clean_from_ = 0;  // no hole at or after this slot
  size_t live_ = 0;
  FileTime last_time_ = 0;  // time of the last live slot
  // A value no live gap is below (exact or lower).
  uint64_t min_gap_bound_ = UINT64_MAX;
  // Times do not rise strictly: every Add goes through MergeRecords.
  bool irregular_ = false;
  // The new run while it is being thinned.
  const ValueRecord* run_ = nullptr;
  size_t run_size_ = 0;
  std::vector<ValueRecord> survivors_;
  // The spacing rounds of the last thinning.
  uint64_t first_spacing_ = 0;
  std::vector<uint64_t> thresholds_;
  size_t last_round_ = 0;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_RECORD_THINNER_H_
