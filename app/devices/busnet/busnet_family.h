#ifndef MV_APP_DEVICES_BUSNET_BUSNET_FAMILY_H_
#define MV_APP_DEVICES_BUSNET_BUSNET_FAMILY_H_

#include <memory>
#include <string>

#include "app/devices/busnet/busnet_services.h"
#include "app/document/adapter_devices.h"
#include "app/document/device_families.h"
#include "controls/busnet/busnet_simulation.h"
#include "controls/busnet/module_network_ctrl.h"
#include "controls/busnet/nodrex_ctrl.h"

namespace mv {

// The family of bus networks, the Gantner module network and e.gates as the
// program plugs it in: makes the devices, each over a new control of one
// simulated hardware, and hands them the program's services. The services
// may be set after devices were made: every device reaches the ones set
// last. User-interface thread only; outlives every device it made.
class BusnetFamily {
 public:
  explicit BusnetFamily(std::shared_ptr<BusnetSimulation> simulation);
  // The family of the program, over BusnetSimulation::Default().
  static BusnetFamily& Program();
  BusnetFamily(const BusnetFamily&) = delete;
  BusnetFamily& operator=(const BusnetFamily&) = delete;

  void SetServices(BusnetServices services) { services_ = std::move(services); }
  // The property window every bus network made from now on shows (unset:
  // the control's own, which reads an empty bus and accepts).
  void SetNodrexWindow(NodrexCtrl::PropertyWindow window) { nodrex_window_ = std::move(window); }
  // The same for the Gantner module networks and e.gates.
  void SetModuleWindow(ModuleNetworkCtrl::PropertyWindow window) {
    module_window_ = std::move(window);
  }
  BusnetSimulation& simulation() const { return *simulation_; }

  // Registers the simulated hardware with the server as the source
  // "Busnet|BNET" (starting the server when none runs), or stops publishing
  // when `connected` is false. False with *error when the server refused.
  bool ConnectPublisher(bool connected, std::string* error);

  std::shared_ptr<BusNetworkDevice> NewBusNetwork();
  std::shared_ptr<GantnerDevice> NewGantner();
  std::shared_ptr<EGateDevice> NewEGate();
  // A new e.gate added at table place `index`: its control gets the place
  // and the four text settings through its automation members.
  static void PrepareNewEGate(DocumentDevice& device, int16_t index);
  // Plugs the bus network, the Gantner module network and the e.gate into
  // the document's families.
  void Plug(DeviceFamilies* families);

 private:
  // Services that call the ones set last.
  BusnetServices Forwarding();

  std::shared_ptr<BusnetSimulation> simulation_;
  BusnetServices services_;
  NodrexCtrl::PropertyWindow nodrex_window_;
  ModuleNetworkCtrl::PropertyWindow module_window_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_BUSNET_FAMILY_H_
