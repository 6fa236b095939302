/*
 * Builds bus-network, Gantner and e.gate devices, each over a new control on the one shared
 * simulation. Plug registers the factories with the document's families, which later call back
 * into this object to make a device. Devices receive forwarding services rather than copies of the
 * current ones, so SetServices also reaches devices that already exist. Property windows work
 * differently: they are handed over when a control is made, so a later change touches new devices
 * only.
 */
#include "app/devices/busnet/busnet_family.h"

#include "app/devices/busnet/egate_device.h"
#include "app/devices/busnet/gantner_device.h"
#include "app/devices/busnet/nodrex_device.h"
#include "app/shell/add_device.h"
#include "common/device_kind.h"
#include "controls/logger/data_share_publisher.h"

namespace mv {

BusnetFamily::BusnetFamily(std::shared_ptr<BusnetSimulation> simulation)
    : simulation_(std::move(simulation)) {}

BusnetFamily& BusnetFamily::Program() {
  // Built on the first call and shared by all later ones.
  static BusnetFamily family(BusnetSimulation::Default());
  return family;
}

BusnetServices BusnetFamily::Forwarding() {
  BusnetServices s;
  // The lambdas keep the address of services_, not its contents, and look into it at each call.
  // The family must therefore stay in place for as long as a device may use its services. The
  // wrappers themselves are always set, so a device's own test for an unset service passes and the
  // unset case is decided in here.
  const BusnetServices* now = &services_;
  s.refresh_contents = [now] {
    if (now->refresh_contents) now->refresh_contents();
  };
  s.refresh_connection = [now] {
    if (now->refresh_connection) now->refresh_connection();
  };
  s.update_values = [now](int32_t id) {
    if (now->update_values) now->update_values(id);
  };
  s.store_in_log = [now](const std::string& line) {
    if (now->store_in_log) now->store_in_log(line);
  };
  s.set_main_window_busy = [now](bool busy) {
    if (now->set_main_window_busy) now->set_main_window_busy(busy);
  };
  s.set_channel_description = [now](int32_t id, const std::string& text) {
    if (now->set_channel_description) now->set_channel_description(id, text);
  };
  s.make_unique_name = [now](const std::string& name) {
    // A caller uses the returned text as the name, so without a service the given name must come
    // back, not an empty one.
    return now->make_unique_name ? now->make_unique_name(name) : name;
  };
  s.mark_document_changed = [now] {
    if (now->mark_document_changed) now->mark_document_changed();
  };
  s.show_message = [now](const std::string& text) {
    if (now->show_message) now->show_message(text);
  };
  s.post = [now](std::function<void()> task) {
    if (now->post) {
      now->post(std::move(task));
    } else {
      task();
    }
  };
  return s;
}

bool BusnetFamily::ConnectPublisher(bool connected, std::string* error) {
  if (!connected) {
    simulation_->SetPublisher(nullptr);
    return true;
  }
  std::unique_ptr<DataSharePublisher> publisher;
  // On failure the simulation keeps whatever publisher it had, as SetPublisher is not reached.
  if (FAILED(DataSharePublisher::Connect("Busnet|BNET", &publisher, error))) return false;
  simulation_->SetPublisher(std::move(publisher));
  return true;
}

std::shared_ptr<BusNetworkDevice> BusnetFamily::NewBusNetwork() {
  auto control = NodrexCtrl::Create(simulation_);
  if (nodrex_window_) control->SetPropertyWindow(nodrex_window_);
  return clsNodrexDevice::Create(std::move(control), Forwarding());
}

std::shared_ptr<GantnerDevice> BusnetFamily::NewGantner() {
  auto control = GantnerIsmBridge::Create(simulation_);
  if (module_window_) control->SetPropertyWindow(module_window_);
  return clsGantnerDevice::Create(std::move(control), Forwarding());
}

std::shared_ptr<EGateDevice> BusnetFamily::NewEGate() {
  auto control = EGateCtrl::Create(simulation_);
  if (module_window_) control->SetPropertyWindow(module_window_);
  return clsEGateDevice::Create(std::move(control), Forwarding());
}

void BusnetFamily::PrepareNewEGate(DocumentDevice& device, int16_t index) {
  // The cast gives null for a device of another class; that case and an e.gate without a control
  // are left untouched.
  auto* egate = dynamic_cast<clsEGateDevice*>(&device);
  EGateCtrl* control = egate != nullptr ? egate->EGateControl() : nullptr;
  if (control == nullptr) return;
  for (const EGatePreset& preset : kEGatePresets) {
    // The table-place preset receives the index, the others their fixed text. Results are dropped,
    // so one refused setting does not keep the following ones from being tried.
    ArgumentList args = {preset.table_place ? Argument{Variant(index), true}
                                            : Argument{Variant(preset.text), false}};
    (void)control->Invoke(static_cast<DispId>(preset.dispid), args);
  }
}

void BusnetFamily::Plug(DeviceFamilies* families) {
  FamilyPlug bus_network;
  // The factories capture this, so the family must outlive their use by the document's families;
  // prepare_new is static and needs no family object.
  bus_network.make = [this] { return NewBusNetwork(); };
  families->Plug(kDeviceKindBusNetwork, std::move(bus_network));
  FamilyPlug gantner;
  gantner.make = [this] { return NewGantner(); };
  families->Plug(kDeviceKindGantnerNetwork, std::move(gantner));
  FamilyPlug egate;
  egate.make = [this] { return NewEGate(); };
  egate.prepare_new = &BusnetFamily::PrepareNewEGate;
  families->Plug(kDeviceKindEGate, std::move(egate));
}

}  // namespace mv
