#ifndef MV_APP_DEVICES_MEASURING_SYSTEM_MEASURING_SYSTEM_FAMILY_H_
#define MV_APP_DEVICES_MEASURING_SYSTEM_MEASURING_SYSTEM_FAMILY_H_

#include <memory>
#include <string>

#include "app/document/adapter_devices.h"
#include "app/document/device_families.h"
#include "controls/core/control_registry.h"
#include "controls/measuring_system/modular_bus.h"

namespace mv {

class clsSettings;

// A new measuring system of `document` with a new TR5120Ctrl made by
// `registry`; null when the control cannot be created (the family is then
// not available).
std::shared_ptr<MeasuringSystemDevice> MakeMeasuringSystem(
    clsSettings* document, ControlRegistry& registry = ControlRegistry::Instance());

// The family of measuring systems as the program plugs it in: the control
// class registered over one simulated bus, and the maker of the devices of
// one document. User-interface thread only; outlives every device it made.
class MeasuringSystemFamily {
 public:
  MeasuringSystemFamily(std::shared_ptr<ModularBus> bus, ControlRegistry* registry);
  // The family of the program, over ModularBus::Default() and the
  // process's control registry.
  static MeasuringSystemFamily& Program();
  MeasuringSystemFamily(const MeasuringSystemFamily&) = delete;
  MeasuringSystemFamily& operator=(const MeasuringSystemFamily&) = delete;

  ModularBus& bus() const { return *bus_; }
  // The document the devices belong to (not owned; null until it is made:
  // devices are made only after that).
  void SetDocument(clsSettings* document) { document_ = document; }

  // Registers the simulated systems with the server as the source
  // "TR5120|TRSY" (starting the server when none runs), or stops
  // publishing when `connected` is false. False with *error when the
  // server refused.
  bool ConnectPublisher(bool connected, std::string* error);

  // Plugs the measuring system into the document's families.
  void Plug(DeviceFamilies* families);

 private:
  std::shared_ptr<ModularBus> bus_;
  ControlRegistry* registry_;
  clsSettings* document_ = nullptr;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_MEASURING_SYSTEM_MEASURING_SYSTEM_FAMILY_H_
