#ifndef MV_CONTROLS_MEASURING_SYSTEM_SYSTEM_CONFIG_CODEC_H_
#define MV_CONTROLS_MEASURING_SYSTEM_SYSTEM_CONFIG_CODEC_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "controls/measuring_system/system_config.h"
#include "platform/hresult.h"

namespace mv {

// The control data of a measuring system (GetControlData / SetControlData):
// its whole configuration as one byte array. Layout in doc/measuring_system.md.
std::vector<uint8_t> EncodeControlData(const SystemConfig& config);
// Reads bytes written by EncodeControlData. Every length is checked against
// the bytes present; a wrong magic or version, a module the system cannot
// hold, a channel its module does not have, a setting outside its range or
// bytes after the end refuse the whole array: E_INVALIDARG, `config`
// unchanged, `error` says why.
[[nodiscard]] HRESULT DecodeControlData(const std::vector<uint8_t>& bytes, SystemConfig* config,
                                        std::string* error);

// The settings text of one channel (SettingsText get): a "Key = value" line
// per setting of ChannelSettingsTable() except the name and the measured
// values, then the linearisation and scaling pairs, each ended by CR LF.
std::string EncodeChannelSettingsText(const ChannelConfig& channel);
// Applies the keys of that form found in `text` (a whole channel-settings
// file may be passed; other lines are ignored). All or nothing: a value the
// channel cannot hold or a text above kMaxChannelSettingsText refuses the
// whole text with E_INVALIDARG, `channel` unchanged.
[[nodiscard]] HRESULT DecodeChannelSettingsText(std::string_view text, ChannelConfig* channel,
                                                std::string* error);
inline constexpr size_t kMaxChannelSettingsText = 64 * 1024;

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_SYSTEM_CONFIG_CODEC_H_
