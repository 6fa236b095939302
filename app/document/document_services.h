#ifndef MV_APP_DOCUMENT_DOCUMENT_SERVICES_H_
#define MV_APP_DOCUMENT_DOCUMENT_SERVICES_H_

#include <functional>
#include <memory>

#include "app/document/adapter_devices.h"
#include "app/document/logger_device.h"
#include "controls/logging/logging_components.h"
#include "controls/vchannel/vchannel_control.h"

namespace mv {

// How the document makes the objects it creates itself: the devices it
// reads from a configuration file, the hidden virtual-channel control and
// the outside log-rules and extractor components. The device families plug
// in here; an unset maker means the family is not available (a record of it
// then fails the load, and the document never holds such a device).
struct DocumentServices {
  std::function<LoggerPtr()> new_logger;
  std::function<std::shared_ptr<BusNetworkDevice>()> new_bus_network;
  std::function<std::shared_ptr<MeasuringSystemDevice>()> new_measuring_system;
  std::function<std::shared_ptr<GantnerDevice>()> new_gantner;
  std::function<std::shared_ptr<EGateDevice>()> new_egate;
  // The virtual-channel control; unset gives the built-in stand-in.
  std::function<std::unique_ptr<VChannelControl>()> new_vchannel_control;
  // The log-rules and extractor components; unset gives the stand-ins. A
  // maker that returns null reports that the component cannot be created.
  std::function<std::unique_ptr<LogRulesComponent>()> new_log_rules;
  std::function<std::unique_ptr<ExtractorComponent>()> new_extractor;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DOCUMENT_SERVICES_H_
