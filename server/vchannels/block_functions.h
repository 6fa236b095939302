#ifndef MV_SERVER_VCHANNELS_BLOCK_FUNCTIONS_H_
#define MV_SERVER_VCHANNELS_BLOCK_FUNCTIONS_H_

#include <cstddef>
#include <cstdint>
#include <unordered_map>

#include "common/channel_id.h"
#include "common/quality.h"
#include "server/vchannels/formula_lookups.h"

namespace mv {

// Quality of a block function's result between two finished blocks: good,
// but not worth archiving (the value only repeats the last block's result).
inline constexpr Quality kQualityBlockPending = 0xE0;
// Call sites at cell positions from here on keep no state.
inline constexpr size_t kMaxBlockCallPosition = 64;

// The running state of the block functions "t_avg", "t_max" and "t_min":
// one block per call site, keyed by the virtual channel and the cell
// position of the call, so that each call in each formula averages (or takes
// the extreme of) its own last N calculations. Not thread-safe: the owner's
// lock (the server's global lock) must be held.
class BlockFunctionStates {
 public:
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
              const FormulaLookups* lookups, Quality& quality);

  // Forgets every state of `channel`: its code was replaced or it was removed.
  void Drop(ChannelID channel);

  // Number of call sites with state (for tests and diagnostics).
  size_t Size() const { return states_.size(); }

 private:
  struct State {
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

  static uint64_t KeyOf(ChannelID channel, size_t position) {
    return (static_cast<uint64_t>(channel) << 8) | position;
  }
  // The state of `key`, or null. Looks in a small direct-mapped cache first:
  // a calculation finds its call sites without hashing. Elements of the map
  // keep their addresses until erased, and Drop empties the cache.
  State* Find(uint64_t key);

  static constexpr size_t kCacheSize = 64;
  struct CacheEntry {
    uint64_t key = ~uint64_t{0};
    State* state = nullptr;
  };

  std::unordered_map<uint64_t, State> states_;
  CacheEntry cache_[kCacheSize];
};

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_BLOCK_FUNCTIONS_H_
