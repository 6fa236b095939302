/*
 * Decodes a 4-byte count followed by 4-byte ids; input without a positive count gives an empty
 * list.
 */
#include "trips_control/channel_drop.h"

#include <algorithm>

#include "platform/byte_io.h"

namespace mv {
namespace {

int32_t GetLong(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<int32_t>(GetU32(bytes.data() + at));
}

}  // namespace

std::vector<int32_t> DecodeChannelDrop(std::span<const uint8_t> bytes) {
  std::vector<int32_t> ids;
  if (bytes.size() < 4) return ids;
  const int32_t count = GetLong(bytes, 0);
  if (count <= 0) return ids;
  // The bytes present cap the count: 5 announced in 14 bytes yields (14 - 4) / 4 = 2.
  const size_t n = std::min<size_t>(static_cast<size_t>(count), (bytes.size() - 4) / 4);
  ids.reserve(n);
  for (size_t k = 0; k < n; ++k) ids.push_back(GetLong(bytes, 4 + 4 * k));
  return ids;
}

}  // namespace mv
