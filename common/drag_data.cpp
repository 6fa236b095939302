/*
 * Packs channel identifiers into the byte layout of a drag and unpacks them again. Both setters go
 * through the list form, which builds the bytes in a local vector and touches the target only
 * after the count has passed its check.
 */
#include "common/drag_data.h"

#include <algorithm>
#include <utility>

#include "platform/byte_io.h"

namespace mv {

bool PutLong(std::vector<uint8_t>* bytes, size_t index, uint32_t value) {
  // With 8 bytes the highest valid index is 5, since 5 + 3 = 8.
  if (index < 1 || index + 3 > bytes->size()) return false;
  PutU32(bytes->data() + index - 1, value);
  return true;
}

void SetChannelDragData(DragData* data, ChannelID id) {
  const ChannelID ids[] = {id};
  SetChannelListDragData(data, 1, ids);
}

bool SetChannelListDragData(DragData* data, int16_t count, std::span<const ChannelID> ids) {
  if (count < 0 || static_cast<size_t>(count) > ids.size()) return false;
  std::vector<uint8_t> bytes((static_cast<size_t>(count) + 1) * 4);
  PutLong(&bytes, 1, static_cast<uint32_t>(count));
  // Identifier i starts at 1-based index i * 4 + 5, just behind the count in bytes 1 to 4.
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) PutLong(&bytes, i * 4 + 5, ids[i]);
  data->format = kChannelDragFormat;
  data->bytes = std::move(bytes);
  return true;
}

std::vector<int32_t> DecodeChannelDrop(std::span<const uint8_t> bytes) {
  std::vector<int32_t> ids;
  if (bytes.size() < 4) return ids;
  const auto count = static_cast<int32_t>(GetU32(bytes.data()));
  if (count <= 0) return ids;
  // A count of 5 in 14 bytes gives (14 - 4) / 4 = 2 identifiers; the two leftover bytes are
  // ignored.
  const size_t n = std::min<size_t>(static_cast<size_t>(count), (bytes.size() - 4) / 4);
  ids.reserve(n);
  for (size_t k = 0; k < n; ++k) ids.push_back(static_cast<int32_t>(GetU32(bytes.data() + 4 + 4 * k)));
  return ids;
}

}  // namespace mv
