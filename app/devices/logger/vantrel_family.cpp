/*
 * Joins the logger device to the program's device families, supplying functions that create a
 * logger, show the add dialog and pass on a datalog-settings string.
 */
#include "app/devices/logger/vantrel_family.h"

#include "app/devices/logger/card_channel_factory.h"
#include "app/devices/logger/vantrel_device.h"
#include "common/device_kind.h"

namespace mv {

// Null when the logger's control could not be created; the error code is not passed on.
LoggerPtr NewLogger(const std::shared_ptr<const LoggerServices>& services) {
  return clsVantrelDevice::Create(services);
}

ChannelPtr NewCardChannelOf(int32_t card_code, ControlRegistry* registry) {
  return NewCardChannelFor(card_code,
                           registry != nullptr ? *registry : ControlRegistry::Instance());
}

void PlugLoggerFamily(DeviceFamilies* families, std::shared_ptr<const LoggerServices> services,
                      std::function<LoggerPtr(std::string* datalog_settings)> add_dialog) {
  FamilyPlug plug;
  plug.make = [services]() -> std::shared_ptr<DocumentDevice> { return NewLogger(services); };
  plug.add_dialog = std::move(add_dialog);
  plug.process_datalog_settings = [](LoggerDevice& logger, const std::string& settings) {
    // A logger of another class is left alone, since ProcessDatalogSettingsEvent is not part of
    // the interface used here.
    if (auto* vantrel = dynamic_cast<clsVantrelDevice*>(&logger)) {
      vantrel->ProcessDatalogSettingsEvent(settings);
    }
  };
  families->Plug(kDeviceKindLogger, std::move(plug));
}

}  // namespace mv
