#ifndef MV_APP_DOCUMENT_BASIC_CHANNEL_H_
#define MV_APP_DOCUMENT_BASIC_CHANNEL_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hresult.h"
#include "platform/property_bag.h"

namespace mv {

class clsSlot;

// Channel types (ChannelType). The storage object itself answers 0.
inline constexpr int32_t kChannelTypeNone = 0;
inline constexpr int32_t kChannelTypeCard = 1;        // clsTX2BChannel
inline constexpr int32_t kChannelTypeAnalogCard = 2;  // clsRVCChannel
inline constexpr int32_t kChannelTypeBusNetwork = 3;  // clsKBusChannel
inline constexpr int32_t kChannelTypeGantner = 4;     // clsIsmChannel, clsEGateChannel
inline constexpr int32_t kChannelTypeVirtual = 5;     // clsVirtualChannel
inline constexpr int32_t kChannelTypeMeasuring = 6;   // clsTR5120Channel

// Scan interval that the "Channel" record and channel-settings texts leave
// out, and the one a missing key means.
inline constexpr double kDefaultScanInterval = 1000.0;

// The interface every channel class of the main program implements. Views,
// the document and the devices handle channels only through it; they hold
// channels by shared_ptr, so a channel handed out never dangles. Each
// channel class keeps the shared fields in a private BasicChannelStorage and
// passes on what its family does not answer itself (ForwardingChannel does
// that for every member). User-interface thread only.
//
// Naming: a field is read by its name and written by Set<name>. The scan
// interval is the exception: PutScanInterval is the property write (clamps,
// clears IntervalSetError) and SetScanInterval takes an interval the device
// reported.
class clsBasicChannel {
 public:
  virtual ~clsBasicChannel() = default;

  // --- common fields ---
  virtual std::string Name() const = 0;
  virtual void SetName(const std::string& name) = 0;
  virtual std::string Description() const = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual std::string Units() const = 0;
  virtual void SetUnits(const std::string& units) = 0;
  // The ChannelID (-1 marks a channel without one).
  virtual int32_t id() const = 0;
  virtual void SetId(int32_t id) = 0;
  virtual int32_t Address() const = 0;
  virtual void SetAddress(int32_t address) = 0;
  virtual int16_t DefaultExponent() const = 0;
  virtual void SetDefaultExponent(int16_t exponent) = 0;
  virtual int16_t Digits() const = 0;
  virtual void SetDigits(int16_t digits) = 0;
  virtual int16_t PostcommaDigits() const = 0;
  virtual void SetPostcommaDigits(int16_t digits) = 0;
  virtual int16_t ChanNo() const = 0;
  virtual void SetChanNo(int16_t number) = 0;
  virtual double CurrentValue() const = 0;
  virtual void SetCurrentValue(double value) = 0;
  virtual double PeakValueLow() const = 0;
  virtual void SetPeakValueLow(double value) = 0;
  virtual double PeakValueHigh() const = 0;
  virtual void SetPeakValueHigh(double value) = 0;
  virtual double BalanceValue() const = 0;
  virtual void SetBalanceValue(double value) = 0;
  virtual double TareValue() const = 0;
  virtual void SetTareValue(double value) = 0;
  virtual bool BalanceUse() const = 0;
  virtual void SetBalanceUse(bool use) = 0;
  virtual bool TareUse() const = 0;
  virtual void SetTareUse(bool use) = 0;
  virtual std::string BalanceUnits() const = 0;
  virtual void SetBalanceUnits(const std::string& units) = 0;
  virtual std::string TareUnits() const = 0;
  virtual void SetTareUnits(const std::string& units) = 0;
  // The owning card slot of a card channel; null for other families and
  // after KillMe. The slot is not kept alive by its channels.
  virtual std::shared_ptr<clsSlot> slot() const = 0;
  virtual void SetSlot(const std::shared_ptr<clsSlot>& slot) = 0;
  virtual double LogValue() const = 0;
  virtual void SetLogValue(double value) = 0;
  virtual bool LogValid() const = 0;
  virtual void SetLogValid(bool valid) = 0;
  // A time stamp in CURRENCY form: the FILETIME's 64 bits.
  virtual int64_t LogTime() const = 0;
  virtual void SetLogTime(int64_t filetime) = 0;
  virtual int16_t IntervalSetError() const = 0;
  virtual void SetIntervalSetError(int16_t state) = 0;

  // --- members ---
  // Scan interval in milliseconds.
  virtual double ScanInterval() const = 0;
  // Sets the interval (values <= 0 as 0) and clears IntervalSetError.
  virtual void PutScanInterval(double interval_ms) = 0;
  // Takes an interval the device reported: stored unclamped when the
  // document is not loading a configuration and it differs.
  virtual void SetScanInterval(double interval_ms) = 0;
  virtual void CopySettingsToClipboard() = 0;
  virtual void LoadDefaultSettings() = 0;
  virtual void UpdateLogicalNumber() = 0;
  // Reads the "Channel" record. A failure is reported to the loader.
  [[nodiscard]] virtual HRESULT LoadProperties(const PropertyBag& bag) = 0;
  virtual void LoadSettingsFromFlash() = 0;
  // Applies a key = value text prepared by PrepareKeyValueText; *missing
  // (may be null) receives the number of keys not found.
  virtual void LoadSettingsFromString(std::string_view prepared, int32_t* missing) = 0;
  // Asks for a channel-settings file and applies it; cancel and errors end
  // silently.
  virtual void LoadSettingsFromFile() = 0;
  virtual void MeasureSensor() = 0;
  virtual bool PasteSettingsFromClipboard() = 0;
  virtual bool CanPasteSettingsFromClipboard() = 0;
  // Writes the "Channel" record (after the "Section" key the document wrote).
  [[nodiscard]] virtual HRESULT StoreProperties(PropertyBag* bag) = 0;
  // Appends the channel's key = value lines to *out.
  virtual void SaveSettingsToFileNum(std::string* out) = 0;
  virtual void SaveSettingsToFile() = 0;
  virtual void ShowPropertyFrame() = 0;
  // Property pages for several channels of one kind (the caller's group,
  // this channel being its last).
  virtual void ShowPropertyFrameMulti(
      const std::vector<std::shared_ptr<clsBasicChannel>>& channels) = 0;
  virtual void StoreSettingsInFlash() = 0;
  virtual void ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t address) = 0;
  // Drops back references before the channel is dropped.
  virtual void KillMe() = 0;
  // Appends the channel's line(s) of the text export; the first channel of a
  // kind writes the column header first and clears *header_pending.
  virtual void ExportAsText(std::string* out, bool* header_pending) = 0;
  virtual int32_t GetGroupDescriptions(std::vector<int32_t>* groups) = 0;
  virtual int32_t ChannelType() const = 0;
  virtual int32_t GetParameterDescriptions(std::vector<std::string>* descriptions) = 0;
  virtual int32_t GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                std::vector<std::string>* texts) = 0;
  // Gives the channel the values of the parameters ids[0..count-1] (list
  // parameters by their numeric value); positions beyond either span are
  // not there. What a family does with an id it does not have is its own.
  virtual void SetParameters(int32_t count, std::span<const int32_t> ids,
                             std::span<const float> values) = 0;
  virtual std::string GetListItemName(int32_t parameter_id, int32_t value) = 0;
  virtual int16_t GetListItems(int32_t parameter_id, std::vector<int16_t>* values,
                               std::vector<std::string>* texts) = 0;
  virtual void SendParameters() = 0;
  virtual void LogNoDataValue(int32_t a, int32_t b) = 0;
  virtual void GetInfoFromDevice() = 0;
  virtual std::string InputTypeName() = 0;
};

using ChannelPtr = std::shared_ptr<clsBasicChannel>;

}  // namespace mv

#endif  // MV_APP_DOCUMENT_BASIC_CHANNEL_H_
