/*
 * Replaces the top byte of a stored channel identifier when it matches the expected old source.
 */
#include "controls/display/channel_id_mapping.h"

namespace mv {
namespace {

constexpr uint32_t kSourceBits = 0xFF000000u;

uint32_t SourceOf(int32_t id) { return static_cast<uint32_t>(id) & kSourceBits; }

}  // namespace

int32_t MapStoredChannelId(int32_t id, int32_t base_id, int32_t source_mask) {
  const uint32_t target = SourceOf(source_mask);
  if (target == 0) return id;
  const uint32_t from = base_id == kUnknownBaseId ? 0u : SourceOf(base_id);
  if (SourceOf(id) != from) return id;
  // Unknown base, mask 0x05000000: 0x00000012 becomes 0x05000012.
  return static_cast<int32_t>((static_cast<uint32_t>(id) & ~kSourceBits) | target);
}

}  // namespace mv
