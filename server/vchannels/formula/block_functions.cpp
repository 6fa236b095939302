/*
 * Looks up or creates the state of a block call site when the caller's cache cannot supply it, and
 * makes those caches invalid when states are erased.
 */
#include "server/vchannels/formula/block_functions.h"

#include <atomic>

namespace mv {

namespace {

uint64_t NewEpoch() {
  static std::atomic<uint64_t> epochs{0};
  // The first epoch is 1, so a default BlockStateCache with epoch 0 never matches.
  return ++epochs;
}

}  // namespace

BlockFunctionStates::BlockFunctionStates() : epoch_(NewEpoch()) {}

double BlockFunctionStates::FindAndStep(uint8_t code, ChannelID channel, size_t position, double x,
                                        double length, const FormulaLookups* lookups, Quality& quality,
                                        BlockStateCache* cache) {
  // Loaded code carries lengths from 1 to 1000000; anything else never
  // divides and never runs a block.
  if (!HasBlockLength(length) || position >= kMaxBlockCallPosition) {
    quality = CombineQuality(quality, kQualityBad);
    return 0.0;
  }
  // The fraction is cut off: a length of 2.9 runs blocks of 2.
  const auto n = static_cast<uint32_t>(length);
  const uint64_t key = KeyOf(channel, position);
  auto it = states_.find(key);
  if (it == states_.end()) {
    if (lookups == nullptr || !lookups->IsVirtualChannel(channel)) {
      quality = CombineQuality(quality, kQualityBad);
      return 0.0;
    }
    it = states_.emplace(key, BlockState{}).first;
    it->second.Restart(n);
  }
  if (cache != nullptr) *cache = {epoch_, channel, n, length, &it->second};
  return Advance(it->second, code, x, n, quality);
}

void BlockFunctionStates::Drop(ChannelID channel) {
  // This also invalidates caches of other channels, which refill at their next look-up.
  epoch_ = NewEpoch();
  for (auto it = states_.begin(); it != states_.end();) {
    // Positions stay below 64, so the low 8 bits of the key never spill into the channel.
    if (static_cast<ChannelID>(it->first >> 8) == channel) {
      it = states_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace mv
