#ifndef MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_DEVICE_H_
#define MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_DEVICE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/measuring_system/tr5120_calls.h"
#include "app/devices/measuring_system/tr5120_channel_settings.h"
#include "app/document/adapter_devices.h"
#include "controls/core/event_source.h"

namespace mv {

class clsSettings;

// One modular measuring system of the configuration (clsTR5120Device,
// device kind 6). Everything the hardware knows lives in its control
// TR5120Ctrl; the device adds the system's name, the remembered channel
// descriptions (pushed to the data-sharing server), the display texts of
// modules and channels, the connection and synchronisation state with its
// status-log lines, parameter batches, and the record, export and settings
// files of doc/measuring_system.md. Channel objects are adapters made on
// request (clsTR5120Channel). Create with std::make_shared: adapters keep a
// weak reference. User-interface thread only; the control raises its events
// on that thread.
class clsTR5120Device final : public MeasuringSystemDevice,
                              public std::enable_shared_from_this<clsTR5120Device> {
 public:
  // `document` (not owned, may be null in tests of the device alone) must
  // outlive the device. A null `control` is a system whose control could
  // not be made: its members give neutral results. The control is activated
  // and told the interface language.
  clsTR5120Device(clsSettings* document, std::shared_ptr<ControlObject> control);
  ~clsTR5120Device() override;
  clsTR5120Device(const clsTR5120Device&) = delete;
  clsTR5120Device& operator=(const clsTR5120Device&) = delete;

  // --- public fields ---
  int16_t nConnectStatus = 0;  // 0 disconnected, 1 missing values, 2 OK
  // The device tree's connection state: nConnectStatus, on the same scale.
  int16_t ConnectState() const override { return nConnectStatus; }
  bool bSyncLost = false;
  bool bWantBufferRetrievalConfirmation = false;

  // --- DocumentDevice ---
  // The stored name, or string 1300 ("Corvalo 2600") while it is empty.
  std::string Name() const override;
  // Empties the name, then stores the document's MakeUniqueName of a
  // non-empty text.
  void SetName(const std::string& name) override;
  void KillMe() override;
  void ExportAsText(std::string* out) override;
  void GetAllChannelIDs(std::vector<int32_t>* ids) override;
  int32_t GetChannelByName(const std::string& name) override;

  // --- AdapterDevice ---
  ChannelPtr GetChannelByID(int32_t id) override;
  int32_t TotalChannelCount() override;
  [[nodiscard]] HRESULT WriteProperties(PropertyBag* bag) override;
  [[nodiscard]] HRESULT ReadProperties(const PropertyBag& bag) override;

  // --- MeasuringSystemDevice ---
  void SelectDefaultInterface() override;
  bool ShowPropertyFrame() override;
  bool FindChannel(int32_t id, ChannelLocation* where) override;
  std::string ChannelName(int16_t port, int16_t address, int16_t channel, int16_t mux) override;
  void SetChannelName(int16_t port, int16_t address, int16_t channel, int16_t mux,
                      const std::string& name) override;
  // The control's batch members directly, whatever the device's own flag.
  void BeginLocalChanges() override;
  void SendAllParameters() override;
  void RetrieveBufferedData(bool accept) override;
  void RemoveCard(int16_t location) override;
  void ChannelInUseEx(int16_t port, int16_t address, int16_t code, bool in_use) override;
  void CopyChannelSettingsToClipboard(int16_t port, int16_t address, int16_t code) override;
  bool PasteChannelSettingsFromClipboard(int16_t port, int16_t address, int16_t code) override;
  void LoadChannelSettingsFromFile(int16_t port, int16_t address, int16_t code) override;
  void SaveChannelSettingsToFile(int16_t port, int16_t address, int16_t code) override;
  void ShowChannelProperties(const std::string& channels) override;
  // Mode 0 balances, 1 tares; any other mode sends nothing and gives 0.
  int16_t BalanceChannels(const std::vector<int16_t>& ports, const std::vector<int16_t>& addresses,
                          const std::vector<int16_t>& codes, int16_t mode) override;
  bool IsChannelWritable(int32_t id) override;
  void SetChannelOutput(int32_t id, double value) override;
  bool MeasBufferRequestWaiting() const override { return bWantBufferRetrievalConfirmation; }
  void SetMeasBufferRequestWaiting(bool waiting) override {
    bWantBufferRetrievalConfirmation = waiting;
  }
  int16_t DriverNumber() override;
  double MeasIntervalEx(int16_t port, int16_t address, int16_t code) override;
  int16_t MeasurementTypeEx(int16_t port, int16_t address, int16_t code) override;

  // --- its own members ---
  // Opens (closes) one parameter batch on the control unless one is open
  // (none is open): nested calls of several adapters make one batch.
  void SetLocalParam();
  void SendAllParam();
  std::string Description(int16_t port, int16_t address, int16_t code) const;
  // Remembers the text and sends it to the server when it changed; an
  // empty text for a channel without a record does nothing.
  void SetDescription(int16_t port, int16_t address, int16_t code, const std::string& text);
  const std::shared_ptr<ControlObject>& TR5120Control() const { return calls_.control(); }
  // The control's selection cursor, forwarded unchanged.
  int16_t DevicePort() { return calls_.I2(tr5120::kDevicePort); }
  void SetDevicePort(int16_t port) { (void)calls_.Put(tr5120::kDevicePort, Variant(port)); }
  int16_t DeviceAddress() { return calls_.I2(tr5120::kDeviceAddress); }
  void SetDeviceAddress(int16_t address) {
    (void)calls_.Put(tr5120::kDeviceAddress, Variant(address));
  }
  int16_t DeviceChannel() { return calls_.I2(tr5120::kDeviceChannel); }
  void SetDeviceChannel(int16_t channel) {
    (void)calls_.Put(tr5120::kDeviceChannel, Variant(channel));
  }
  int16_t MaxDevices();
  int16_t MaxPort();
  int16_t ChannelCount();
  // "" without a control or for a channel not in use; the control's name,
  // else string 1199 & "_" & port letter & address & "." & connection.
  std::string ChannelNameEx(int16_t port, int16_t address, int16_t channel, int16_t mux);
  // "3", "3.2" by the module's code; "?" when unknown or not in use.
  std::string ChannelConnection(int16_t port, int16_t address, int16_t channel, int16_t mux) override;
  // Name & " (" & module kind & ")".
  std::string DeviceCardName(int16_t port, int16_t address, int16_t channel, int16_t mux) override;
  // The item of string 1311 for the channel's input type; "?" when unknown.
  std::string InputTypeName(int16_t port, int16_t address, int16_t channel,
                            int16_t mux) override;
  int16_t CardCommState(int16_t module_number) override;
  int16_t CardSlotNumber(int16_t port, int16_t address) override;
  // The control's ModuleText and ModuleSerial at (port, address).
  std::string ModuleOwnText(int16_t port, int16_t address) override;
  int32_t ModuleSerial(int16_t port, int16_t address) override;
  // Mode 0: the control's central balance and its result; else 0.
  int16_t CentralBalance(int16_t mode) override;
  void CentralCalibrate() override {}
  clsTR5120ChannelSettings Settings(int16_t port, int16_t address, int16_t code);
  void SetSettings(int16_t port, int16_t address, int16_t code,
                   const clsTR5120ChannelSettings& settings);
  // The failure of the last control call that failed (S_OK when none).
  HRESULT last_error() const { return calls_.last_error(); }
  Tr5120Calls& calls() { return calls_; }

 private:
  struct DescriptionRecord {
    int16_t port = 0;
    int16_t address = 0;
    int16_t code = 0;
    std::string value;
  };

  HRESULT OnEvent(DispId dispid, const ArgumentList& args);
  void OnCommStatus(int32_t status);
  DescriptionRecord* FindDescription(int16_t port, int16_t address, int16_t code);
  std::vector<int32_t> IdsOfModule(int16_t port, int16_t address);
  void DeleteChannels(const std::vector<int32_t>& ids);
  int16_t OwnIndex() const;
  void Refresh() const;
  void ShowMessage(int32_t text_id) const;

  clsSettings* document_;
  Tr5120Calls calls_;
  std::shared_ptr<FunctionEventSink> sink_;
  uint32_t cookie_ = 0;
  std::string name_;
  std::vector<DescriptionRecord> descriptions_;  // in the order they were made
  bool batch_open_ = false;
};

// The clipboard of measuring-system channel settings: the record copied
// last (kind 4 in the program's clipboard kind).
inline constexpr int32_t kTr5120ClipboardKind = 4;
clsTR5120ChannelSettings& Tr5120SettingsClipboard();

}  // namespace mv

#endif  // MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_DEVICE_H_
