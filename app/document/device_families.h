#ifndef MV_APP_DOCUMENT_DEVICE_FAMILIES_H_
#define MV_APP_DOCUMENT_DEVICE_FAMILIES_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/device_family.h"
#include "app/document/logger_device.h"
#include "common/device_kind.h"

namespace mv {

// What a device family's own library hands the document: how to make its
// device objects and the hooks the Insert menu calls. An unset maker means
// the family is not available: a record of it fails a load and the Insert
// menu cannot add it.
struct FamilyPlug {
  // A new, empty device object of the kind.
  std::function<std::shared_ptr<DocumentDevice>()> make{};
  // Called once a device added through the Insert menu took table place
  // `index` (the e.gate sets its wrapper control's presets here).
  std::function<void(DocumentDevice& device, int16_t index)> prepare_new{};
  // Loggers: the device-type dialog; the logger it created (null when
  // cancelled) and the datalog settings it read ("" for none).
  std::function<LoggerPtr(std::string* datalog_settings)> add_dialog{};
  // Loggers: hands datalog settings to a registered logger.
  std::function<void(LoggerDevice& logger, const std::string& settings)> process_datalog_settings{};
};

// The device families of the document, one per device kind, each with what
// its library plugged in. Made with every kind the document knows and
// nothing plugged; a family's library plugs itself in once, before the
// document is made (see doc/architecture.md). Copies share the families and
// copy the plugs.
class DeviceFamilies {
 public:
  DeviceFamilies();

  // Plugs a family in (again: the later plug replaces the earlier). A kind
  // the document does not know is ignored.
  void Plug(int32_t kind, FamilyPlug plug);

  // The family of a kind; null for a kind the document does not know.
  const DeviceFamily* Find(int32_t kind) const;
  // The family whose records carry `section`; null when none does.
  const DeviceFamily* FindByRecord(std::string_view section) const;
  // The family whose device numbers include `device_number`; null for none.
  const DeviceFamily* FindByDeviceNumber(int16_t device_number) const;
  // What was plugged in for a kind (empty when nothing was).
  const FamilyPlug& PlugOf(int32_t kind) const;
  // A new device object of the kind, or null when the family is not
  // available.
  std::shared_ptr<DocumentDevice> Make(int32_t kind) const;
  template <typename Device>
  std::shared_ptr<Device> MakeAs(int32_t kind) const {
    return std::dynamic_pointer_cast<Device>(Make(kind));
  }

  // Every family in the document's order: loggers, bus networks, measuring
  // systems, the Gantner network, e.gates, virtual channels. Lists, names
  // and counts go in this order.
  const std::vector<const DeviceFamily*>& All() const { return families_; }
  // The order in which an identifier is looked up: first the kinds that
  // know their identifiers by their source bits.
  const std::vector<const DeviceFamily*>& InLookupOrder() const { return lookup_order_; }

 private:
  std::vector<const DeviceFamily*> families_;
  std::vector<const DeviceFamily*> lookup_order_;
  std::vector<FamilyPlug> plugs_;  // by position in families_
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DEVICE_FAMILIES_H_
