#ifndef MV_APP_DEVICES_BUSNET_NODREX_DEVICE_H_
#define MV_APP_DEVICES_BUSNET_NODREX_DEVICE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/busnet/busnet_services.h"
#include "app/devices/busnet/nodrex_channel_settings.h"
#include "app/document/adapter_devices.h"
#include "controls/busnet/nodrex_ctrl.h"

namespace mv {

// A channel description the device remembers (clsChannelDescription).
struct clsChannelDescription {
  int16_t Port = 0;
  int16_t Address = 0;  // the node
  int16_t Channel = 0;
  std::string Value;
};

// The input-type texts of string 1310 in the current language, in list
// order (codes 0, 1, 2, 3, 4, 5, 20, 21, 36, 6).
std::vector<std::string> NodrexInputTypeNames();

// A log-file name of an older record, kept only inside `document_dir` (its
// file name part there); "" when it names no file or no folder is known.
std::string ConfinedLogFileName(const std::string& name, const std::string& document_dir);

// Connection states of nConnectStatus.
inline constexpr int16_t kNodrexDisconnected = 0;
inline constexpr int16_t kNodrexMissingValues = 1;
inline constexpr int16_t kNodrexConnected = 2;

// One bus measuring network (clsNodrexDevice): CAN ports, nodes and
// channels, held by its control nodrexCtrl, which also publishes the
// values. The device adds the network's name, the channel descriptions, the
// connection state, the channel adapters, the record, the text export and
// the channel-settings clipboard and files. doc/bus_networks.md has the
// details. User-interface thread only; the control's events arrive on it.
class clsNodrexDevice final : public BusNetworkDevice,
                              public std::enable_shared_from_this<clsNodrexDevice> {
 public:
  // Creates the device over `control` (Enabled, language set) and handles
  // its events. Use Create.
  static std::shared_ptr<clsNodrexDevice> Create(std::shared_ptr<NodrexCtrl> control,
                                                 BusnetServices services);
  clsNodrexDevice(std::shared_ptr<NodrexCtrl> control, BusnetServices services);
  ~clsNodrexDevice() override;

  int16_t nConnectStatus = kNodrexDisconnected;
  // The device tree's connection state: nConnectStatus, on the same scale.
  int16_t ConnectState() const override { return nConnectStatus; }

  // ---- DocumentDevice ----
  std::string Name() const override;
  void SetName(const std::string& name) override;
  void KillMe() override {}
  void ExportAsText(std::string* out) override;
  void GetAllChannelIDs(std::vector<int32_t>* ids) override;
  int32_t GetChannelByName(const std::string& name) override;
  // ---- AdapterDevice ----
  ChannelPtr GetChannelByID(int32_t id) override;
  int32_t TotalChannelCount() override;
  [[nodiscard]] HRESULT WriteProperties(PropertyBag* bag) override;
  // Never fails: a step that fails is skipped (see the doc page).
  [[nodiscard]] HRESULT ReadProperties(const PropertyBag& bag) override;
  // ---- BusNetworkDevice ----
  void SelectDefaultInterface() override;
  bool ShowPropertyFrame() override;
  bool FindChannel(int32_t id, ChannelLocation* where) override;
  void SetChannelInUse(int16_t p, int16_t n, int16_t c, bool in_use) override;
  std::string ChannelName(int16_t p, int16_t n, int16_t c) override;
  void SetChannelName(int16_t p, int16_t n, int16_t c, const std::string& name) override;
  // The document's batch commands go to the control directly.
  void BeginLocalChanges() override { control_->SetLocalParam(); }
  void SendAllParameters() override { control_->SendAllParam(); }
  void CopyChannelSettingsToClipboard(int16_t p, int16_t n, int16_t c) override;
  bool PasteChannelSettingsFromClipboard(int16_t p, int16_t n, int16_t c) override;
  void LoadChannelSettingsFromFile(int16_t p, int16_t n, int16_t c) override;
  void SaveChannelSettingsToFile(int16_t p, int16_t n, int16_t c) override;
  void ShowChannelProperties(const std::string& channels) override;
  void BalanceChannel(int16_t p, int16_t n, int16_t c) override;
  double MeasIntervalEx(int16_t p, int16_t n, int16_t c) override;

  // ---- own members ----
  std::string Description(int16_t p, int16_t n, int16_t c) const;
  // Remembers the text and tells the server of every real change.
  void SetDescription(int16_t p, int16_t n, int16_t c, const std::string& text);
  const std::vector<clsChannelDescription>& Descriptions() const { return descriptions_; }
  NodrexCtrl& NodrexControl() const { return *control_; }
  // The control's selected channel.
  int16_t DevicePort() const { return control_->SelectedPort(); }
  void SetDevicePort(int16_t port) { control_->SetSelectedPort(port); }
  int16_t DeviceAddress() const { return control_->SelectedNode(); }
  void SetDeviceAddress(int16_t node) { control_->SetSelectedNode(node); }
  int16_t DeviceChannel() const { return control_->SelectedChannel(); }
  void SetDeviceChannel(int16_t channel) { control_->SetSelectedChannel(channel); }
  int16_t MaxDevices() const { return control_->NodesPerPort(); }
  int16_t MaxPort() const { return control_->PortCount(); }
  int16_t ChannelCount() const { return control_->ChannelCount(); }
  // Name of the control's selected channel ("" unless it is in use).
  std::string SelectedChannelName() const;
  // Name of a channel: its own, or "Channel_A3.7"; "" when not in use.
  std::string ChannelNameEx(int16_t p, int16_t n, int16_t c) const;
  // Text of the input type; "?" when not in use.
  std::string InputTypeName(int16_t p, int16_t n, int16_t c) const override;
  void CentralBalance() override { control_->CentralBalance(); }
  // A parameter batch of the channel adapters: nested opens collapse into
  // one, a send without an open batch does nothing.
  void SetLocalParam();
  void SendAllParam();
  // The channel's settings record; DISP_E_OVERFLOW when its interval does not
  // fit 16 bits.
  [[nodiscard]] HRESULT Settings(int16_t p, int16_t n, int16_t c,
                                 clsNodrexChannelSettings* out) const;
  // Writes a record into the control in one batch of its own.
  void SetSettings(int16_t p, int16_t n, int16_t c, const clsNodrexChannelSettings& record);

  // The control's events (nodrexCtrl_…).
  void OnBalanceChanged(int16_t p, int16_t n, int16_t c);
  void OnBusScanComplete();
  void OnCommStatusChanges(int16_t status);

 private:
  static std::string DescriptionKey(int16_t p, int16_t n, int16_t c);
  // Calls `f` for every address, port, then node, then channel.
  template <typename F>
  void ForEachAddress(F f) const;
  void ReadOlderRecord(const PropertyBag& bag);

  std::shared_ptr<NodrexCtrl> control_;
  BusnetServices services_;
  std::string name_;
  std::vector<clsChannelDescription> descriptions_;
  bool batch_open_ = false;
  uint32_t event_cookie_ = 0;
};

template <typename F>
void clsNodrexDevice::ForEachAddress(F f) const {
  const int16_t ports = control_->PortCount();
  const int16_t nodes = control_->NodesPerPort();
  const int16_t channels = control_->ChannelsPerNode();
  for (int16_t p = 0; p < ports; ++p) {
    for (int16_t n = 0; n < nodes; ++n) {
      for (int16_t c = 0; c < channels; ++c) f(p, n, c);
    }
  }
}

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_NODREX_DEVICE_H_
