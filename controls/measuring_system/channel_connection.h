#ifndef MV_CONTROLS_MEASURING_SYSTEM_CHANNEL_CONNECTION_H_
#define MV_CONTROLS_MEASURING_SYSTEM_CHANNEL_CONNECTION_H_

#include <cstdint>
#include <string>

#include "controls/measuring_system/tr5120_ids.h"

namespace mv {

// How a channel's connection on its module is written ("3", or "3.2" with
// its multiplexer input), whose form follows the module's kind; "?" for a
// module kind without channels. Channel and mux count from 0.
inline std::string ChannelConnectionText(int16_t module_code, int16_t channel, int16_t mux) {
  const std::string plain = std::to_string(channel + 1);
  const std::string with_mux = plain + "." + std::to_string(mux + 1);
  switch (module_code) {
    case kModuleAnalog:
    case kModuleAnalogPlain: return plain;
    case kModuleMuxStrain: return with_mux;
    case kModuleDigital: return channel <= 1 ? with_mux : plain;
    default: return "?";
  }
}

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_CHANNEL_CONNECTION_H_
