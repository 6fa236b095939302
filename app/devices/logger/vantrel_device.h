#ifndef MV_APP_DEVICES_LOGGER_VANTREL_DEVICE_H_
#define MV_APP_DEVICES_LOGGER_VANTREL_DEVICE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/logger/control_calls.h"
#include "app/devices/logger/logger_services.h"
#include "app/document/document_host.h"
#include "app/document/logger_device.h"
#include "app/document/slot.h"
#include "controls/core/event_source.h"

namespace mv {

// What a logger tells its listeners (the configuration-retrieval dialog):
// the card configuration the control reported and a datalog-settings string
// after it was processed. Either may stay unset.
struct LoggerListener {
  std::function<void(const std::string& slots)> card_in_slots_changed;
  std::function<void(const std::string& settings)> new_datalog_settings;
};

// One logger of the Korvin/Vantrel family (clsVantrelDevice): the model and
// its card slots, the selection on a port and address, its identity
// (connect string, logical number, name), the card rules, the slot
// configuration to and from the device, the connection and firmware
// reports, the commands, the datalog and its retrieval, and the "Device"
// record. Everything the device keeps beyond the model, the slots, the
// address and the stored name lives in its logger control (kd7400Ctrl) and
// is read from it on every request. Made by Create (its control's events
// reach it through a weak reference); owned by the document. User-interface
// thread only: the control raises its events there.
class clsVantrelDevice : public LoggerDevice,
                         public std::enable_shared_from_this<clsVantrelDevice> {
 public:
  // A new Vantrel logger with 13 empty slots. When the control cannot be
  // created the message "Error on KD7400: <number> <text>" is shown (also
  // for an automation client) and null returned with *hr set.
  static std::shared_ptr<clsVantrelDevice> Create(std::shared_ptr<const LoggerServices> services,
                                                  HRESULT* hr = nullptr);
  ~clsVantrelDevice() override;
  clsVantrelDevice(const clsVantrelDevice&) = delete;
  clsVantrelDevice& operator=(const clsVantrelDevice&) = delete;

  // ---- DocumentDevice -------------------------------------------------------
  std::string Name() const override;
  void SetName(const std::string& name) override;
  void KillMe() override;
  void ExportAsText(std::string* out) override;
  void GetAllChannelIDs(std::vector<int32_t>* ids) override;
  int32_t GetChannelByName(const std::string& name) override;

  // ---- identity and selection -------------------------------------------------
  std::string ConnectString() const override;
  int16_t Address() const override { return address_; }
  int32_t CommNumber() const override;
  int32_t CommType() const override;
  void SelectDeviceEx(int32_t comm_type, int32_t comm_number, int16_t address,
                      bool request_configuration) override;
  void ChangeAddress(int32_t comm_type, int32_t comm_number, int16_t address) override;
  int16_t LogicalNumber() const override;
  void SetLogicalNumber(int16_t number) override;
  // gSourceID + LogicalNumber × 4096.
  int32_t id() const;
  // The control's port list (Part of the add-logger dialog's format).
  std::string AvailablePorts() const;

  // ---- model and slots --------------------------------------------------------
  void SetDeviceType(int32_t type) override;
  int32_t DeviceType() const { return device_type_; }
  int16_t MaxSlotCount() const { return max_slots_; }
  int16_t slotCount() const override { return slot_count_; }
  std::shared_ptr<clsSlot> Slots(int16_t index) const override;
  void SetSlots(int16_t index, std::shared_ptr<clsSlot> slot) override;
  ChannelPtr NewCardChannel(int32_t card_code) override;
  bool IsCardAllowed(int32_t card, int16_t slot_number) const override;
  void SetSlotConfiguration() override;
  // Reads the cards from the device and sends them back; false (after
  // message 1099 unless embedded) when the device's text cannot be used.
  bool GetActualSlotConfiguration() override;
  void SendProcessorCard() override;
  int16_t ProcessorCard() const;
  bool HasRealtimeClock() const override { return ProcessorCard() == 1; }

  // ---- connection ---------------------------------------------------------------
  bool Connected() const override { return connected_; }
  void SetConnected(bool connected) { connected_ = connected; }
  const std::string& LastFirmwareVersion() const { return last_firmware_; }

  // ---- commands -------------------------------------------------------------------
  void BalanceChannels(const std::string& positions) override;
  void DynamicBalanceChannels(const std::string& positions) override;
  void CalibrateChannels(const std::string& positions) override;
  void CentralBalance() override;
  void CentralCalibrate() override;
  void CentralDynamicBalance() override;
  void StoreAllChannelsInFlash() override;
  void LoadAllChannelFromFlash() override;
  int16_t PeakActive() const override;
  void SetPeakActive(int16_t mode) override;
  void ResetPeakValues() override;
  int16_t DatalogFilter() const;
  void SetDatalogFilter(int16_t filter);
  void SynchronizeTime() override;
  void ShowPropertyFrame() override;

  // ---- datalog and retrieval --------------------------------------------------
  void ProcessDatalogSettingsEvent(const std::string& settings);
  int16_t SetDatalogConfiguration() override;
  bool StartDatalog();
  void StopDatalog() override;
  void AllowDatalogRetrieval() override;
  void UpdateLogGroupStatus() override;
  void StartRetrieveDatalog() override;
  void StopRetrieving();
  bool LogActive() const override { return log_active_; }
  bool HasMeasurementData() const override { return has_measurement_data_; }
  bool MissingLogStartTime() const { return missing_log_start_time_; }
  // When a new firmware version text was last read (FILETIME); 0 after
  // the unsaved-data question.
  int64_t FirmwareReadTime() const { return firmware_read_time_; }

  // ---- record -----------------------------------------------------------------------
  HRESULT StoreProperties(PropertyBag* bag) override;
  HRESULT LoadProperties(const PropertyBag& bag) override;

  // ---- listeners and the control ------------------------------------------------
  uint32_t AddListener(LoggerListener listener);
  void RemoveListener(uint32_t token);
  // The logger control (for its property pages and tests).
  const std::shared_ptr<ControlObject>& control() const { return control_.shared(); }
  const LoggerServices& services() const { return *services_; }

 private:
  explicit clsVantrelDevice(std::shared_ptr<const LoggerServices> services);
  HRESULT Init();

  // The control's events.
  void OnControlEvent(DispId dispid, const ArgumentList& args);
  void OnCommStatus(int16_t status);
  void CheckFirmware();
  void LogStatus(int32_t status_text_id);
  using ListenerEvent = std::function<void(const std::string&)> LoggerListener::*;
  // Calls `event` of every listener that has it, with `text`.
  void RaiseToListeners(ListenerEvent event, const std::string& text);
  void RaiseCardInSlotsChanged(const std::string& slots);
  void RaiseNewDatalogSettings(const std::string& settings);

  void BuildEmptySlots();
  void RecountSlots();
  // Channel of a slot and channel number, or null.
  ChannelPtr ChannelAt(int16_t slot, int16_t channel) const;
  // Parses a datalog-settings string; true when the user asked to save the
  // device's data now.
  bool ParseDatalogSettings(const std::string& settings);
  void BeginRetrieval(int64_t start_time);

  // The main window's services through the document (null: none).
  DocumentHost* Host() const;
  void RefreshContents() const;
  void Message(const std::string& text) const;
  bool AskYesNo(const std::string& text) const;

  std::shared_ptr<const LoggerServices> services_;
  ControlCalls control_;
  uint32_t sink_cookie_ = 0;

  bool connected_ = false;
  int16_t max_slots_ = kMaxLoggerSlots;
  int16_t channels_per_slot_ = kMaxSlotChannels;
  int32_t device_type_ = kLoggerTypeThirteenSlots;
  std::string last_firmware_ = "????";
  int16_t address_ = 0;
  int16_t stored_processor_card_ = -1;
  int16_t slot_count_ = 0;
  std::array<SlotPtr, kMaxLoggerSlots> slots_{};
  std::string stored_name_;
  int64_t firmware_read_time_ = 0;
  bool has_measurement_data_ = false;
  bool log_active_ = false;
  bool missing_log_start_time_ = false;

  uint32_t next_listener_ = 1;
  std::map<uint32_t, LoggerListener> listeners_;
};

using VantrelPtr = std::shared_ptr<clsVantrelDevice>;

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_VANTREL_DEVICE_H_
