#ifndef MV_APP_DOCUMENT_DOCUMENT_SERVICES_H_
#define MV_APP_DOCUMENT_DOCUMENT_SERVICES_H_

#include <functional>
#include <memory>

#include "app/document/device_families.h"
#include "controls/logging/logging_components.h"
#include "controls/vchannel/vchannel_control.h"

namespace mv {

// How the document makes the objects it creates itself: the devices (each
// device family plugs its maker into `families`; an unplugged family is not
// available: a record of it fails the load, and the document never holds
// such a device), the hidden virtual-channel control and the outside
// log-rules and extractor components.
struct DocumentServices {
  DeviceFamilies families;
  // The virtual-channel control; unset gives the built-in stand-in.
  std::function<std::unique_ptr<VChannelControl>()> new_vchannel_control;
  // The log-rules and extractor components; unset gives the stand-ins. A
  // maker that returns null reports that the component cannot be created.
  std::function<std::unique_ptr<LogRulesComponent>()> new_log_rules;
  std::function<std::unique_ptr<ExtractorComponent>()> new_extractor;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DOCUMENT_SERVICES_H_
