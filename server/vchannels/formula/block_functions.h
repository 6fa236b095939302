#ifndef MV_SERVER_VCHANNELS_FORMULA_BLOCK_FUNCTIONS_H_
#define MV_SERVER_VCHANNELS_FORMULA_BLOCK_FUNCTIONS_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "common/channel_id.h"
#include "common/combine_quality.h"
#include "common/quality.h"
#include "server/vchannels/formula/formula_cell.h"
#include "server/vchannels/formula/formula_lookups.h"
#include "server/vchannels/formula/formula_token_table.h"

namespace mv {

// Quality of a block function's result between two finished blocks: good,
// but not worth archiving (the value only repeats the last block's result).
inline constexpr Quality kQualityBlockPending = 0xE0;
// Call sites at cell positions from here on keep no state.
inline constexpr size_t kMaxBlockCallPosition = 64;

// The running block of one call site.
struct BlockState {
  uint32_t length = 0;
  uint32_t calls = 0;
  double accumulator = 0.0;
  double last_result = 0.0;
  Quality quality = kQualityGood;

  void Restart(uint32_t new_length) {
    length = new_length;
    calls = 0;
    accumulator = 0.0;
    last_result = 0.0;
    quality = kQualityGood;
  }
};

// Where compiled code keeps the state one of its call sites found, so that
// the next calculation for the same channel skips the look-up. Valid only
// while `epoch` is the epoch of the states it came from.
struct BlockStateCache {
  uint64_t epoch = 0;
  ChannelID channel = 0;
  uint32_t count = 0;   // the block length as a count
  double length = 0.0;  // the block length argument it was found with
  BlockState* state = nullptr;
};

// The running state of the block functions "t_avg", "t_max" and "t_min":
// one block per call site, keyed by the virtual channel and the cell
// position of the call, so that each call in each formula averages (or takes
// the extreme of) its own last N calculations. Not thread-safe: the owner's
// lock (the server's global lock) must be held.
class BlockFunctionStates {
 public:
  BlockFunctionStates();
  // A copy would share the epoch while its states lie elsewhere.
  BlockFunctionStates(const BlockFunctionStates&) = delete;
  BlockFunctionStates& operator=(const BlockFunctionStates&) = delete;

  // One calculation of the block function `code` at `position` in the code of
  // `channel`, with argument `x` and block length `length`. Returns the
  // result of the last finished block (0 before the first). While a block is
  // running `quality` is replaced by 0xE0; when it finishes, `quality` is
  // combined with the quality gathered over the block. A call site that has
  // no state yet gets one only when its channel is a virtual channel and
  // position < 64; otherwise, and for a length below 1, the
  // result is 0 with bad quality. `lookups` (may be null: no channel is
  // virtual) is asked only when a state would be created.
  double Step(uint8_t code, ChannelID channel, size_t position, double x, double length,
              const FormulaLookups* lookups, Quality& quality) {
    return Step(code, channel, position, x, length, lookups, quality, nullptr);
  }
  // As above; `cache` (may be null), which must belong to this call site,
  // is used when it is valid and filled when a state is found.
  double Step(uint8_t code, ChannelID channel, size_t position, double x, double length,
              const FormulaLookups* lookups, Quality& quality, BlockStateCache* cache) {
    if (cache != nullptr && cache->epoch == epoch_ && cache->channel == channel && cache->length == length)
        [[likely]] {
      return Advance(*cache->state, code, x, cache->count, quality);
    }
    return FindAndStep(code, channel, position, x, length, lookups, quality, cache);
  }

  // The state `cache` keeps, when it is valid for a calculation of `channel`
  // with block length `length`; else null (Step then looks the state up).
  BlockState* Cached(const BlockStateCache& cache, ChannelID channel, double length) const {
    return cache.epoch == epoch_ && cache.channel == channel && cache.length == length ? cache.state : nullptr;
  }
  // Whether a calculation of a cached state may take AdvancePlain: the
  // state runs blocks of `count` and has gathered good quality only.
  static bool IsPlainCall(const BlockState& s, uint32_t count) {
    return s.length == count && s.quality == kQualityGood;
  }
  // One calculation (see Step) of a state for which IsPlainCall holds, with
  // a running quality that is plain good: no quality needs combining.
  // Returns whether the call finished a block; if not, the caller replaces
  // the running quality by 0xE0. The result is s.last_result.
  static bool AdvancePlain(BlockState& s, uint8_t code, double x) {
    Accumulate(s, code, x);
    if (++s.calls < s.length) return false;
    s.last_result = code == kCodeTAvg ? s.accumulator / s.length : s.accumulator;
    s.calls = 0;
    s.accumulator = 0.0;
    return true;
  }

  // Forgets every state of `channel`: its code was replaced or it was removed.
  // Every BlockStateCache taken so far becomes invalid.
  void Drop(ChannelID channel);

  // Number of call sites with state (for tests and diagnostics).
  size_t Size() const { return states_.size(); }

 private:
  static bool HasBlockLength(double length) { return length >= 1.0 && length <= kMaxBlockLength; }
  static uint64_t KeyOf(ChannelID channel, size_t position) {
    return (static_cast<uint64_t>(channel) << 8) | position;
  }
  // Step without a valid cache: looks the state up, creating it where the
  // rules allow.
  double FindAndStep(uint8_t code, ChannelID channel, size_t position, double x, double length,
                     const FormulaLookups* lookups, Quality& quality, BlockStateCache* cache);

  // The first call of a block takes x; later ones add it or keep the
  // larger or smaller.
  static void Accumulate(BlockState& s, uint8_t code, double x) {
    if (s.calls == 0) {
      s.accumulator = x;
    } else if (code == kCodeTAvg) {
      s.accumulator += x;
    } else if (code == kCodeTMax) {
      s.accumulator = x > s.accumulator ? x : s.accumulator;
    } else {
      s.accumulator = x < s.accumulator ? x : s.accumulator;
    }
  }
  // One calculation on the state of its call site (see Step). Inline so
  // that a caller that knows `code` loses the other two cases.
  static double Advance(BlockState& s, uint8_t code, double x, uint32_t length, Quality& quality) {
    if (s.length != length) s.Restart(length);
    Accumulate(s, code, x);
    // A faulty calculation inside the block must show in its result, so the
    // qualities are combined as formula inputs are; or-ing them bit by bit
    // would turn out of service (0x1C) into 0xDC, a good quality.
    if (s.quality != quality || (quality & kQualityNotArchived) != 0) s.quality = CombineQuality(s.quality, quality);
    if (++s.calls < s.length) {
      quality = kQualityBlockPending;
      return s.last_result;
    }
    s.last_result = code == kCodeTAvg ? s.accumulator / s.length : s.accumulator;
    quality = CombineQuality(quality, s.quality);
    s.calls = 0;
    s.accumulator = 0.0;
    s.quality = kQualityGood;
    return s.last_result;
  }

  // Elements of the map keep their addresses until erased, which only Drop
  // does; it moves to a new epoch so that no cache keeps a freed address.
  std::unordered_map<uint64_t, BlockState> states_;
  // Unique among all instances, so that a cache is never taken for another
  // instance's.
  uint64_t epoch_;
};

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_BLOCK_FUNCTIONS_H_
