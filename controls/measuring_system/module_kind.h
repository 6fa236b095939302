#ifndef MV_CONTROLS_MEASURING_SYSTEM_MODULE_KIND_H_
#define MV_CONTROLS_MEASURING_SYSTEM_MODULE_KIND_H_

#include <cstdint>

#include "controls/measuring_system/tr5120_ids.h"
#include "platform/rounding.h"

namespace mv {

// The string ids of the kinds a channel of a module can be.
inline constexpr int kKindDcText = 1341;
inline constexpr int kKindStrainText = 1342;
inline constexpr int kKindLvdtText = 1343;
inline constexpr int kKindMuxStrainText = 1344;
inline constexpr int kKindDigitalInText = 1345;
inline constexpr int kKindDigitalOutText = 1346;

// The string id of the kind of channel `channel` (from 0) of a module with
// `module_code` and `module_type` ("DC", "S/G", "LVDT", "Mux S/G", "DI",
// "DO"), or 0 when the module gives it no kind. An analog module's type
// holds the kind of channels 0 to 2 in its low four bits and that of the
// others as the type divided by 16, rounded with halves to even, as the
// hardware's documentation has it (not the type shifted by four).
inline int ChannelKindTextId(int16_t module_code, int16_t module_type, int16_t channel) {
  switch (module_code) {
    case kModuleAnalog: {
      const auto type = channel >= 3 ? static_cast<int>(RoundHalfEven(module_type / 16.0))
                                     : (module_type & 15);
      if (type == 0 || type == 1) return kKindDcText;
      if (type == 2) return kKindStrainText;
      if (type == 3) return kKindLvdtText;
      return 0;
    }
    case kModuleMuxStrain: return kKindMuxStrainText;
    case kModuleDigital: return channel == 1 ? kKindDigitalOutText : kKindDigitalInText;
    default: return 0;
  }
}

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_MODULE_KIND_H_
