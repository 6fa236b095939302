#ifndef MV_TRIPS_CONTROL_CHANNEL_DROP_H_
#define MV_TRIPS_CONTROL_CHANNEL_DROP_H_

#include <cstdint>
#include <span>
#include <vector>

namespace mv {

// The channel identifiers of channel-list drag data (common/drag_data.h): a
// signed 32-bit little-endian count, then the identifiers. The count is
// limited to what the bytes hold; a negative count, or fewer than 4 bytes,
// gives none.
std::vector<int32_t> DecodeChannelDrop(std::span<const uint8_t> bytes);

}  // namespace mv

#endif  // MV_TRIPS_CONTROL_CHANNEL_DROP_H_
