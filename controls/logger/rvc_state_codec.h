#ifndef MV_CONTROLS_LOGGER_RVC_STATE_CODEC_H_
#define MV_CONTROLS_LOGGER_RVC_STATE_CODEC_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/logger/card_settings.h"
#include "platform/hresult.h"

namespace mv {

// The settings text of an analog-input channel: one "Key = value" line per
// setting of Tx4vSettings() in table order, each ended by CR LF, numbers
// with "." as decimal point, texts in double quotes.
std::string EncodeTx4vSettingsText(const SettingValues& values);
// Reads the keys of Tx4vSettings() out of `text` (any other lines are
// ignored, so a whole channel-settings file may be passed) and checks each
// found value by type and range. Keys that are absent keep their value in
// `values`. All or nothing: on failure `values` is unchanged and `error`
// names the key. E_INVALIDARG for a text above kMaxSettingsTextBytes or a
// value the card cannot hold.
[[nodiscard]] HRESULT DecodeTx4vSettingsText(std::string_view text, SettingValues* values,
                                             std::string* error);
inline constexpr size_t kMaxSettingsTextBytes = 64 * 1024;

// The complete state block of an analog-input channel, the channel name
// included, as a byte array:
//   "TX4V" | u16 version 1 | u16 count | count entries
//   entry: u16 DISPID | u8 kind (0 16-bit, 1 single, 2 text) | value
//   value: 2 bytes | 4 bytes | u16 length and that many bytes (≤ 255)
// all little-endian. The name travels as the text entry of DISPID 1007.
std::vector<uint8_t> EncodeTx4vStateBlock(const SettingValues& values, const std::string& name);
// Reads a block written by EncodeTx4vStateBlock. Every length is checked
// against the bytes present; an unknown version, DISPID or kind, a value the
// card cannot hold, or bytes after the last entry refuse the whole block
// (E_INVALIDARG, outputs unchanged). Settings absent from the block keep
// their values; `name` is set only when the block holds one.
[[nodiscard]] HRESULT DecodeTx4vStateBlock(const std::vector<uint8_t>& block,
                                           SettingValues* values, std::string* name,
                                           std::string* error);

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_RVC_STATE_CODEC_H_
