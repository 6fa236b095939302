#ifndef MV_APP_DEVICES_LOGGER_LOGGER_FAMILY_H_
#define MV_APP_DEVICES_LOGGER_LOGGER_FAMILY_H_

#include <memory>

#include "app/devices/logger/logger_services.h"
#include "app/document/document_services.h"
#include "app/document/logger_device.h"

namespace mv {

// Makes a new logger (a Vantrel with empty slots) over `services`; null
// when its control cannot be created.
LoggerPtr NewLogger(const std::shared_ptr<const LoggerServices>& services);

// The card channel of a card code for loggers of this family: the class of
// the card, its control made in `registry` (null: the process's).
ChannelPtr NewCardChannelOf(int32_t card_code, ControlRegistry* registry);

// Plugs the family into the document's makers: loggers read from a
// configuration file are made over `services`.
void RegisterLoggerFamily(DocumentServices* document_services,
                          std::shared_ptr<const LoggerServices> services);

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_LOGGER_FAMILY_H_
