#ifndef MV_CONTROLS_LOGGER_LOGGER_CONTROLS_H_
#define MV_CONTROLS_LOGGER_LOGGER_CONTROLS_H_

#include <memory>

#include "controls/core/control_registry.h"
#include "controls/logger/logger_bus.h"

namespace mv {

// Registers kd7400Ctrl, tx2bCtrl and rvcCtrl under their ProgIDs and class
// ids in `registry`; every object they create works on `bus`.
[[nodiscard]] HRESULT RegisterLoggerControls(ControlRegistry& registry,
                                             std::shared_ptr<LoggerBus> bus);

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_LOGGER_CONTROLS_H_
