#ifndef MV_APP_DEVICES_BUSNET_MODULE_HOST_WINDOW_H_
#define MV_APP_DEVICES_BUSNET_MODULE_HOST_WINDOW_H_

#include <cstdint>
#include <memory>
#include <string>

#include "app/devices/busnet/busnet_services.h"
#include "app/document/document_device.h"
#include "controls/busnet/module_network_ctrl.h"

namespace mv {

// The hidden host of a Gantner wrapper control (frmGantnerDummy,
// frmEGateDummy): it handles the control's events and passes them on to
// the program. `Device` refers back to the owning device until the device
// is detached (KillMe). User-interface thread only.
class ModuleHostWindow {
 public:
  struct Texts {
    // The name used while no device is attached ("ISM/e.bloxx Module",
    // "Test-Controller").
    std::string fallback_name;
    // String ids of the status texts for states 0, 1 and 2.
    int state_text_ids[3] = {0, 0, 0};
  };

  // Advises the control (null: a window without a control).
  ModuleHostWindow(std::shared_ptr<ModuleNetworkCtrl> control, BusnetServices services,
                   Texts texts);
  ~ModuleHostWindow();
  ModuleHostWindow(const ModuleHostWindow&) = delete;
  ModuleHostWindow& operator=(const ModuleHostWindow&) = delete;

  const std::shared_ptr<ModuleNetworkCtrl>& control() const { return control_; }
  std::shared_ptr<DocumentDevice> Device() const { return device_.lock(); }
  void SetDevice(std::weak_ptr<DocumentDevice> device) { device_ = std::move(device); }
  int16_t LastStatus() const { return last_status_; }
  const BusnetServices& services() const { return services_; }

  // The control's events.
  void OnStatusChanged(int16_t status);
  void OnConfigurationChanged();
  // While the control works the main window takes no input (it is not
  // hidden); repeated reports of one state change nothing.
  void OnBusyChanged(bool busy);

 private:
  std::shared_ptr<ModuleNetworkCtrl> control_;
  BusnetServices services_;
  Texts texts_;
  std::weak_ptr<DocumentDevice> device_;
  int16_t last_status_ = -1;
  uint32_t cookie_ = 0;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_MODULE_HOST_WINDOW_H_
