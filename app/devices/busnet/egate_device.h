#ifndef MV_APP_DEVICES_BUSNET_EGATE_DEVICE_H_
#define MV_APP_DEVICES_BUSNET_EGATE_DEVICE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/busnet/busnet_services.h"
#include "app/devices/busnet/module_host_window.h"
#include "app/document/adapter_devices.h"
#include "controls/busnet/egate_ctrl.h"

namespace mv {

// One Gantner e.gate, e.xact or Test-Controller with its modules
// (clsEGateDevice): a thin layer over its wrapper control EGateCtrl, sited
// on a hidden host window that forwards the control's events. It keeps only
// the name the user gave; every call without a control answers the neutral
// result. User-interface thread only.
class clsEGateDevice final : public EGateDevice,
                             public std::enable_shared_from_this<clsEGateDevice> {
 public:
  // `control` may be null (the control could not be created).
  static std::shared_ptr<clsEGateDevice> Create(std::shared_ptr<EGateCtrl> control,
                                                BusnetServices services);
  clsEGateDevice(std::shared_ptr<EGateCtrl> control, BusnetServices services);

  // ---- DocumentDevice / AdapterDevice ----
  // The stored name, or the default one: the controller's type up to a
  // bracket, with its location (or identifying text) in brackets.
  std::string Name() const override;
  void SetName(const std::string& name) override;
  // Detaches the device from its host window.
  void KillMe() override { window_->SetDevice({}); }
  void ExportAsText(std::string*) override {}
  void GetAllChannelIDs(std::vector<int32_t>* ids) override;
  int32_t GetChannelByName(const std::string& name) override;
  ChannelPtr GetChannelByID(int32_t id) override;
  int32_t TotalChannelCount() override { return ChannelCount(); }
  [[nodiscard]] HRESULT WriteProperties(PropertyBag* bag) override;
  [[nodiscard]] HRESULT ReadProperties(const PropertyBag& bag) override;
  // ---- GantnerFamilyDevice / EGateDevice ----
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
  std::string ScanProgress() override;
  int32_t BalanceChannels(const std::vector<int32_t>& ids, int16_t mode) override;
  bool CanBalanceChannels(const std::vector<int32_t>& ids, int16_t mode) override;

  // ---- own members ----
  int16_t ConnectState() const override;
  int16_t ChannelCount() const;
  // Writes the channel's name, description and interval (as a rate) into
  // the controller.
  void UpdateChannel(const clsBasicChannel& channel);
  EGateCtrl* EGateControl() const { return control_.get(); }
  const std::shared_ptr<ModuleHostWindow>& host_window() const { return window_; }

 private:
  std::shared_ptr<EGateCtrl> control_;
  std::shared_ptr<ModuleHostWindow> window_;
  BusnetServices services_;
  std::string name_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_EGATE_DEVICE_H_
