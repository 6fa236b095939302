#ifndef MV_CONTROLS_DISPLAY_CHANNEL_ID_MAPPING_H_
#define MV_CONTROLS_DISPLAY_CHANNEL_ID_MAPPING_H_

#include <cstdint>

namespace mv {

// The base identifier of a file that names no source it was saved under.
inline constexpr int32_t kUnknownBaseId = -1;

// Moves a channel identifier stored by a display control in an older file to
// the source the document's logger channels have now. Only the top 8 bits
// (computer and source slot) change; the channel number stays.
// - `source_mask` 0 (no logger channels now): nothing moves.
// - `base_id` kUnknownBaseId: an identifier without a source part (top 8 bits
//   0, as files of that age stored them) takes the mask's source part.
// - otherwise: an identifier of the source of `base_id` takes the mask's.
// Identifiers of other sources (virtual channels, other programs) stay.
int32_t MapStoredChannelId(int32_t id, int32_t base_id, int32_t source_mask);

}  // namespace mv

#endif  // MV_CONTROLS_DISPLAY_CHANNEL_ID_MAPPING_H_
