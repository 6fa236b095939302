#ifndef MV_APP_DEVICES_BUSNET_GANTNER_DEVICE_H_
#define MV_APP_DEVICES_BUSNET_GANTNER_DEVICE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/busnet/busnet_services.h"
#include "app/devices/busnet/module_host_window.h"
#include "app/document/adapter_devices.h"
#include "controls/busnet/gantner_ism_bridge.h"

namespace mv {

// The network of Gantner ISM, e.bloxx and Q.bloxx modules
// (clsGantnerDevice): a thin layer over its wrapper control
// GantnerIsmBridge, sited on a hidden host window that forwards the
// control's events. It keeps only the name the user gave; every call
// without a control answers the neutral result. User-interface thread only.
class clsGantnerDevice final : public GantnerDevice,
                               public std::enable_shared_from_this<clsGantnerDevice> {
 public:
  // `control` may be null (the control could not be created).
  static std::shared_ptr<clsGantnerDevice> Create(std::shared_ptr<GantnerIsmBridge> control,
                                                  BusnetServices services);
  clsGantnerDevice(std::shared_ptr<GantnerIsmBridge> control, BusnetServices services);

  // ---- DocumentDevice / AdapterDevice ----
  std::string Name() const override;
  void SetName(const std::string& name) override;
  // Removes every module, then detaches the device from its host window
  // once the events that removal raised have been handled.
  void KillMe() override;
  void ExportAsText(std::string*) override {}
  void GetAllChannelIDs(std::vector<int32_t>* ids) override;
  int32_t GetChannelByName(const std::string& name) override;
  ChannelPtr GetChannelByID(int32_t id) override;
  int32_t TotalChannelCount() override { return ChannelCount(); }
  [[nodiscard]] HRESULT WriteProperties(PropertyBag* bag) override;
  [[nodiscard]] HRESULT ReadProperties(const PropertyBag& bag) override;
  // ---- GantnerFamilyDevice / GantnerDevice ----
  int16_t ChannelIndex(int32_t id) override;
  int32_t ChannelID(int16_t index) override;
  bool ShowProperties() override;
  bool ShowChannelProps(int32_t id) override;
  bool HasPropertyWindowOpen() override;
  void RequestBusscan() override;
  bool IsGettingConfiguration() override;
  bool IsChannelWritable(int32_t id) override;
  bool IsChannelMeasuring(int32_t id) override;
  bool SetChannelOutput(int32_t id, double value) override;
  // The control's module number of the channel; 0 for an id it does not know.
  int16_t ChannelModule(int32_t id) override;
  // The control's caption of the channel's module; "" for an unknown id.
  std::string ModuleTextOfChannel(int32_t id) override;
  bool ShowDeviceProps(int32_t module) override;
  void RemoveDevice(int16_t module) override;
  bool ChannelBalance(int32_t id, int16_t mode) override;
  bool ChannelStopBalance(int32_t id, int16_t mode) override;
  bool CanBalanceChannel(int32_t id, int16_t mode) override;

  // ---- own members ----
  int16_t ConnectState() const override;
  int16_t ChannelCount() const;
  int16_t DeviceConnectState(int16_t module) const override;
  std::string ChannelDescription(int16_t index) const;
  void SetChannelDescription(int16_t index, const std::string& text);
  bool ChannelTara(int32_t id);
  GantnerIsmBridge* GantnerControl() const { return control_.get(); }
  const std::shared_ptr<ModuleHostWindow>& host_window() const { return window_; }

 private:
  void Changed() const;

  std::shared_ptr<GantnerIsmBridge> control_;
  std::shared_ptr<ModuleHostWindow> window_;
  BusnetServices services_;
  std::string name_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_GANTNER_DEVICE_H_
