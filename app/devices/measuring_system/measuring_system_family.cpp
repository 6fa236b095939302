/*
 * Creates measuring-system devices, each around a control of its own, and supplies them to a
 * document through its device families. The constructor registers the control classes over the
 * shared bus before any device is made from the registry. The same bus takes the publisher that
 * shares its data.
 */
#include "app/devices/measuring_system/measuring_system_family.h"

#include "app/devices/measuring_system/tr5120_device.h"
#include "common/device_kind.h"
#include "controls/logger/data_share_publisher.h"
#include "controls/measuring_system/measuring_system_controls.h"
#include "controls/measuring_system/tr5120_ids.h"

namespace mv {

std::shared_ptr<MeasuringSystemDevice> MakeMeasuringSystem(clsSettings* document,
                                                           ControlRegistry& registry) {
  std::shared_ptr<ControlObject> control;
  if (FAILED(registry.Create(kTr5120ProgId, &control)) || control == nullptr) return nullptr;
  return std::make_shared<clsTR5120Device>(document, std::move(control));
}

MeasuringSystemFamily::MeasuringSystemFamily(std::shared_ptr<ModularBus> bus,
                                             ControlRegistry* registry)
    : bus_(std::move(bus)), registry_(registry) {
  (void)RegisterMeasuringSystemControls(*registry_, bus_);
}

MeasuringSystemFamily& MeasuringSystemFamily::Program() {
  static MeasuringSystemFamily family(ModularBus::Default(), &ControlRegistry::Instance());
  return family;
}

bool MeasuringSystemFamily::ConnectPublisher(bool connected, std::string* error) {
  if (!connected) {
    bus_->SetPublisher(nullptr);
    return true;
  }
  std::unique_ptr<DataSharePublisher> publisher;
  // A refused connection returns before the bus is touched, so a publisher set earlier stays in
  // place.
  if (FAILED(DataSharePublisher::Connect("TR5120|TRSY", &publisher, error))) return false;
  bus_->SetPublisher(std::move(publisher));
  return true;
}

void MeasuringSystemFamily::Plug(DeviceFamilies* families) {
  FamilyPlug plug;
  // The document is read when a device is made, so SetDocument may follow Plug but must precede
  // the first device.
  plug.make = [this] { return MakeMeasuringSystem(document_, *registry_); };
  families->Plug(kDeviceKindMeasuringSystem, std::move(plug));
}

}  // namespace mv
