#ifndef MV_APP_DEVICES_LOGGER_VANTREL_FAMILY_H_
#define MV_APP_DEVICES_LOGGER_VANTREL_FAMILY_H_

#include <functional>
#include <memory>
#include <string>

#include "app/devices/logger/logger_services.h"
#include "app/document/device_families.h"
#include "app/document/logger_device.h"

namespace mv {

// Makes a new logger (a Vantrel with empty slots) over `services`; null
// when its control cannot be created.
LoggerPtr NewLogger(const std::shared_ptr<const LoggerServices>& services);

// The card channel of a card code for loggers of this family: the class of
// the card, its control made in `registry` (null: the process's).
ChannelPtr NewCardChannelOf(int32_t card_code, ControlRegistry* registry);

// Plugs the logger family into `families`: loggers are made over
// `services` (for configuration files and the Insert menu alike), the
// Insert menu's add-logger dialog is `add_dialog` (unset: loggers cannot be
// added there), and settings the dialog read go to the registered logger.
void PlugLoggerFamily(DeviceFamilies* families, std::shared_ptr<const LoggerServices> services,
                      std::function<LoggerPtr(std::string* datalog_settings)> add_dialog = {});

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_VANTREL_FAMILY_H_
