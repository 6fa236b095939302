#ifndef MV_COMMON_DRAG_DATA_H_
#define MV_COMMON_DRAG_DATA_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/channel_id.h"

namespace mv {

// Channel-list drag data: what the device tree, the parameter grid and the
// channel table hand to a drop target (the trips control) under the clipboard
// format registered by the name below. The bytes are a 32-bit little-endian
// count followed by that many 32-bit little-endian channel identifiers, so a
// single channel gives 8 bytes. The window layer moves `bytes` onto the real
// drag object or clipboard under `format`.
inline constexpr char kChannelDragFormat[] = "Quovex NT Data";

// The content of a drag data object in one format.
struct DragData {
  std::string format;
  std::vector<uint8_t> bytes;
};

// Stores the four bytes of `value`, least significant first, at the 1-based
// `index` … index + 3 of *bytes (two's complement, so identifiers of
// computers 16-31 with bit 31 set are stored like any other). False, with
// *bytes unchanged, when those positions are not all inside the array.
bool PutLong(std::vector<uint8_t>* bytes, size_t index, uint32_t value);

// Sets *data to the drag data of one channel: count 1, then `id`.
void SetChannelDragData(DragData* data, ChannelID id);

// Sets *data to the drag data of the first `count` identifiers of `ids`.
// False, with *data unchanged, when `count` is negative or larger than
// `ids` holds.
bool SetChannelListDragData(DragData* data, int16_t count, std::span<const ChannelID> ids);

// The channel identifiers of channel-list drag data: a signed 32-bit
// little-endian count, then the identifiers. The count is limited to what
// the bytes hold; a negative count, or fewer than 4 bytes, gives none.
std::vector<int32_t> DecodeChannelDrop(std::span<const uint8_t> bytes);

}  // namespace mv

#endif  // MV_COMMON_DRAG_DATA_H_
