#ifndef MV_COMMON_CHANNEL_ID_H_
#define MV_COMMON_CHANNEL_ID_H_

#include <cstdint>

namespace mv {

// A channel identifier, shared by every program of the suite:
//   bits 27-31  ComputerID of the PC that owns the channel (0..31)
//   bits 24-26  source slot (1..7) of the program that created it
//   bits 0-23   a number chosen by that program
using ChannelID = uint32_t;

inline constexpr int kComputerIdShift = 27;
inline constexpr int kSourceSlotShift = 24;
inline constexpr uint32_t kChannelNumberMask = 0x00FFFFFFu;
inline constexpr uint32_t kSourcePrefixMask = 0xFF000000u;
inline constexpr uint32_t kLow27BitsMask = 0x07FFFFFFu;
inline constexpr int kMaxComputerId = 31;
inline constexpr int kMaxSourceSlot = 7;

constexpr uint32_t ComputerIdOf(ChannelID id) { return id >> kComputerIdShift; }
constexpr uint32_t SourceSlotOf(ChannelID id) { return (id >> kSourceSlotShift) & 0x7u; }
constexpr uint32_t ChannelNumberOf(ChannelID id) { return id & kChannelNumberMask; }

// The result of RegisterSource: ComputerID << 27 | slot << 24.
constexpr uint32_t MakeSourceId(uint32_t computer_id, uint32_t slot) {
  return (computer_id << kComputerIdShift) | ((slot & 0x7u) << kSourceSlotShift);
}

constexpr ChannelID MakeChannelId(uint32_t computer_id, uint32_t slot, uint32_t number) {
  return MakeSourceId(computer_id, slot) | (number & kChannelNumberMask);
}

// True when `id` lies in the range of the source `source_id` (same top 8 bits).
constexpr bool ChannelBelongsToSource(ChannelID id, uint32_t source_id) {
  return (id & kSourcePrefixMask) == (source_id & kSourcePrefixMask);
}

}  // namespace mv

#endif  // MV_COMMON_CHANNEL_ID_H_
