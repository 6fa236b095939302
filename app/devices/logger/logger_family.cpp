/*
 * Connects the document's makers to this family's concrete logger and card channel classes.
 */
#include "app/devices/logger/logger_family.h"

#include "app/devices/logger/stand_in_card_channel.h"
#include "app/devices/logger/vantrel_device.h"

namespace mv {

LoggerPtr NewLogger(const std::shared_ptr<const LoggerServices>& services) {
  return clsVantrelDevice::Create(services);
}

ChannelPtr NewCardChannelOf(int32_t card_code, ControlRegistry* registry) {
  return StandInCardChannel::Create(card_code,
                                    registry != nullptr ? *registry : ControlRegistry::Instance());
}

void RegisterLoggerFamily(DocumentServices* document_services,
                          std::shared_ptr<const LoggerServices> services) {
  // The maker holds its own shared reference to the services, so they live at least as long as it
  // does, whatever the caller releases.
  document_services->new_logger = [services] { return NewLogger(services); };
}

}  // namespace mv
