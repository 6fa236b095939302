#ifndef MV_APP_DOCUMENT_LOGGER_DEVICE_H_
#define MV_APP_DOCUMENT_LOGGER_DEVICE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "app/document/document_device.h"

namespace mv {

class clsSlot;

// Logger device types (DeviceType): 2 card slots ("Korvin" records) or 13.
inline constexpr int32_t kLoggerTypeTwoSlots = 0;
inline constexpr int32_t kLoggerTypeThirteenSlots = 1;
inline constexpr int32_t kMaxLoggerSlots = 13;

// What the document needs of a logger (clsVantrelDevice). A logger owns its
// card slots and through them their card channels.
class LoggerDevice : public DocumentDevice {
 public:
  // "C" type "_" number "_" address; "C-1_0_..." when not connected.
  virtual std::string ConnectString() const = 0;
  virtual int16_t Address() const = 0;
  virtual int32_t CommNumber() const = 0;
  virtual int32_t CommType() const = 0;
  // Sets address and communication settings and passes them to the
  // channels of its slots.
  virtual void SelectDeviceEx(int32_t comm_type, int32_t comm_number, int16_t address,
                              bool flag) = 0;
  virtual void ChangeAddress(int32_t comm_type, int32_t comm_number, int16_t address) = 0;
  // 0..255: the base of its card channels' identifiers (× 4096).
  virtual int16_t LogicalNumber() const = 0;
  // Stores the number; for a value other than -1 every card channel
  // updates its identifier.
  virtual void SetLogicalNumber(int16_t number) = 0;
  // kLoggerTypeTwoSlots or kLoggerTypeThirteenSlots; resets the slots.
  virtual void SetDeviceType(int32_t type) = 0;
  // 2 or 13.
  virtual int16_t slotCount() const = 0;
  // The slot at 1..slotCount, or null (also for any other index).
  virtual std::shared_ptr<clsSlot> Slots(int16_t index) const = 0;
  // Stores a slot object at 1..13; other indexes are ignored.
  virtual void SetSlots(int16_t index, std::shared_ptr<clsSlot> slot) = 0;
  // A new channel object of the card class for `card_code` (0 and 1: the
  // amplifier card channel, 2: the analog-input card channel), or null.
  virtual ChannelPtr NewCardChannel(int32_t card_code) = 0;
  // Sends the slot count and every slot's card code to the hardware.
  virtual void SetSlotConfiguration() = 0;
  virtual void SendProcessorCard() = 0;
  // Sends every channel's scan interval to the device: negative when the
  // device took the list, else the position (slot - 1) * 4 + (channel - 1)
  // of the channel whose interval it refused.
  virtual int16_t SetDatalogConfiguration() = 0;
  // Writes or reads the keys of its "Device" record ("Type" = "Vantrel").
  [[nodiscard]] virtual HRESULT StoreProperties(PropertyBag* bag) = 0;
  [[nodiscard]] virtual HRESULT LoadProperties(const PropertyBag& bag) = 0;

  // Commands and states used by the channel commands and logging control.
  virtual void ShowPropertyFrame() = 0;
  virtual void BalanceChannels(const std::string& positions) = 0;
  virtual void DynamicBalanceChannels(const std::string& positions) = 0;
  virtual void CalibrateChannels(const std::string& positions) = 0;
  virtual void ResetPeakValues() = 0;
  virtual bool LogActive() const = 0;
  virtual bool HasMeasurementData() const = 0;
  virtual bool Connected() const = 0;
  virtual void StopDatalog() = 0;
  virtual void AllowDatalogRetrieval() = 0;
  virtual void UpdateLogGroupStatus() = 0;

  // The logger menu's commands of the device tree. A logger that does not
  // offer one keeps the default body, which does nothing (or answers no).
  virtual int16_t PeakActive() const { return 0; }
  virtual void SetPeakActive(int16_t /*active*/) {}
  virtual bool HasRealtimeClock() const { return false; }
  virtual void SynchronizeTime() {}
  virtual void CentralBalance() {}
  virtual void CentralDynamicBalance() {}
  virtual void CentralCalibrate() {}
  // Reads the slots' cards from the device; true when it could.
  virtual bool GetActualSlotConfiguration() { return false; }
  virtual void LoadAllChannelFromFlash() {}
  virtual void StoreAllChannelsInFlash() {}
  virtual void StartRetrieveDatalog() {}
  // Whether the card of `card_code` may sit in slot `slot`.
  virtual bool IsCardAllowed(int32_t /*card_code*/, int16_t /*slot*/) const { return true; }
};

using LoggerPtr = std::shared_ptr<LoggerDevice>;

}  // namespace mv

#endif  // MV_APP_DOCUMENT_LOGGER_DEVICE_H_
