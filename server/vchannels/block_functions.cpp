#include "server/vchannels/block_functions.h"

#include <cmath>

#include "common/combine_quality.h"
#include "server/vchannels/formula_cell.h"
#include "server/vchannels/formula_token_table.h"

namespace mv {

BlockFunctionStates::State* BlockFunctionStates::Find(uint64_t key) {
  CacheEntry& entry = cache_[(key * 0x9E3779B97F4A7C15ull) >> 58];
  if (entry.key == key) return entry.state;
  const auto it = states_.find(key);
  if (it == states_.end()) return nullptr;
  entry = {key, &it->second};
  return &it->second;
}

double BlockFunctionStates::Step(uint8_t code, ChannelID channel, size_t position, double x,
                                 double length, const FormulaLookups* lookups, Quality& quality) {
  // Loaded code carries lengths from 1 to 1000000; anything else never
  // divides and never runs a block.
  if (!(length >= 1.0 && length <= kMaxBlockLength) || position >= kMaxBlockCallPosition) {
    quality = CombineQuality(quality, kQualityBad);
    return 0.0;
  }
  const auto n = static_cast<uint32_t>(length);
  const uint64_t key = KeyOf(channel, position);
  State* state = Find(key);
  if (state == nullptr) {
    if (lookups == nullptr || !lookups->IsVirtualChannel(channel)) {
      quality = CombineQuality(quality, kQualityBad);
      return 0.0;
    }
    state = &states_.emplace(key, State{}).first->second;
    state->Restart(n);
  } else if (state->length != n) {
    state->Restart(n);
  }
  State& s = *state;
  if (s.calls == 0) {
    s.accumulator = x;
  } else {
    if (code == kCodeTAvg) {
      s.accumulator += x;
    } else if (code == kCodeTMax) {
      s.accumulator = x > s.accumulator ? x : s.accumulator;
    } else {
      s.accumulator = x < s.accumulator ? x : s.accumulator;
    }
  }
  // A faulty calculation inside the block must show in its result, so the
  // qualities are combined as formula inputs are; or-ing them bit by bit
  // would turn out of service (0x1C) into 0xDC, a good quality.
  s.quality = CombineQuality(s.quality, quality);
  if (++s.calls >= s.length) {
    s.last_result = code == kCodeTAvg ? s.accumulator / s.length : s.accumulator;
    const Quality block_quality = s.quality;
    s.calls = 0;
    s.accumulator = 0.0;
    s.quality = kQualityGood;
    quality = CombineQuality(quality, block_quality);
  } else {
    quality = kQualityBlockPending;
  }
  return s.last_result;
}

void BlockFunctionStates::Drop(ChannelID channel) {
  for (CacheEntry& entry : cache_) entry = CacheEntry{};
  for (auto it = states_.begin(); it != states_.end();) {
    if (static_cast<ChannelID>(it->first >> 8) == channel) {
      it = states_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace mv
