/*
 * Holds the state common to channels in plain fields and answers the whole clsBasicChannel
 * interface, with empty bodies or neutral results where a command needs a real device. Loading and
 * saving run through static functions that take the channel to work on; the virtual members here
 * pass themselves as that channel. Another channel class can therefore call the same functions
 * with its own object and have its own overrides used.
 */
#ifndef MV_APP_DOCUMENT_BASIC_CHANNEL_STORAGE_H_
#define MV_APP_DOCUMENT_BASIC_CHANNEL_STORAGE_H_

#include <memory>
#include <string>

#include "app/document/basic_channel.h"
#include "common/server_types.h"

namespace mv {

// The storage object for the fields all channels share, and the base
// behaviour a channel class passes its members on to. A new one reads
// Units "-", Digits 5, PostcommaDigits 4, BalanceUnits and TareUnits "?",
// every value field NoValue and ScanInterval 0.
//
// The members that go "through the channel's own interface" (the record,
// the settings text) take that channel as `self`, so a family that owns its
// interval (the virtual channel) sees the interval it really has.
class BasicChannelStorage final : public clsBasicChannel {
 public:
  BasicChannelStorage() = default;

  // Base behaviour on behalf of `self`.
  [[nodiscard]] static HRESULT LoadPropertiesOf(clsBasicChannel& self, const PropertyBag& bag);
  // Writes the description first and stops at the first failure, so a failing bag may already hold
  // one of the two values.
  [[nodiscard]] static HRESULT StorePropertiesOf(clsBasicChannel& self, PropertyBag* bag);
  // Fills in a default for each absent key and reports through `missing` how many were absent: 0,
  // 1 or 2. A caller that does not need the count passes null.
  static void LoadSettingsFromStringOf(clsBasicChannel& self, std::string_view prepared,
                                       int32_t* missing);
  // Writes through `out`, which must not be null; the keys are the ones LoadSettingsFromStringOf
  // reads back.
  static void SaveSettingsToFileNumOf(clsBasicChannel& self, std::string* out);
  // Asks the program's file chooser for a path, then hands the prepared text to the channel's
  // virtual LoadSettingsFromString. Without a chooser, or with an empty path, nothing happens.
  static void LoadSettingsFromFileOf(clsBasicChannel& self);
  // The counterpart for saving: the text comes from the channel's virtual SaveSettingsToFileNum,
  // so a class that overrides it decides what the file holds.
  static void SaveSettingsToFileOf(clsBasicChannel& self);

  std::string Name() const override { return name_; }
  void SetName(const std::string& name) override { name_ = name; }
  std::string Description() const override { return description_; }
  void SetDescription(const std::string& text) override { description_ = text; }
  std::string Units() const override { return units_; }
  void SetUnits(const std::string& units) override { units_ = units; }
  int32_t id() const override { return id_; }
  void SetId(int32_t id) override { id_ = id; }
  int32_t Address() const override { return address_; }
  void SetAddress(int32_t address) override { address_ = address; }
  int16_t DefaultExponent() const override { return default_exponent_; }
  void SetDefaultExponent(int16_t exponent) override { default_exponent_ = exponent; }
  int16_t Digits() const override { return digits_; }
  void SetDigits(int16_t digits) override { digits_ = digits; }
  int16_t PostcommaDigits() const override { return postcomma_digits_; }
  void SetPostcommaDigits(int16_t digits) override { postcomma_digits_ = digits; }
  int16_t ChanNo() const override { return chan_no_; }
  void SetChanNo(int16_t number) override { chan_no_ = number; }
  double CurrentValue() const override { return current_value_; }
  // Stores the value alone; the peak values are separate fields and do not follow it.
  void SetCurrentValue(double value) override { current_value_ = value; }
  double PeakValueLow() const override { return peak_low_; }
  void SetPeakValueLow(double value) override { peak_low_ = value; }
  double PeakValueHigh() const override { return peak_high_; }
  void SetPeakValueHigh(double value) override { peak_high_ = value; }
  double BalanceValue() const override { return balance_value_; }
  void SetBalanceValue(double value) override { balance_value_ = value; }
  double TareValue() const override { return tare_value_; }
  void SetTareValue(double value) override { tare_value_ = value; }
  bool BalanceUse() const override { return balance_use_; }
  // The flag and the balance value are independent: switching the use off keeps the value for
  // later.
  void SetBalanceUse(bool use) override { balance_use_ = use; }
  bool TareUse() const override { return tare_use_; }
  void SetTareUse(bool use) override { tare_use_ = use; }
  std::string BalanceUnits() const override { return balance_units_; }
  void SetBalanceUnits(const std::string& units) override { balance_units_ = units; }
  std::string TareUnits() const override { return tare_units_; }
  void SetTareUnits(const std::string& units) override { tare_units_ = units; }
  // Returns a shared pointer that keeps the slot alive while the caller holds it, or null when no
  // slot was set or the slot is gone. Callers must test it.
  std::shared_ptr<clsSlot> slot() const override { return slot_.lock(); }
  void SetSlot(const std::shared_ptr<clsSlot>& slot) override { slot_ = slot; }
  double LogValue() const override { return log_value_; }
  void SetLogValue(double value) override { log_value_ = value; }
  bool LogValid() const override { return log_valid_; }
  // Validity, value and time of the log entry are set by separate calls, so a writer has to keep
  // the three consistent itself.
  void SetLogValid(bool valid) override { log_valid_ = valid; }
  int64_t LogTime() const override { return log_time_; }
  void SetLogTime(int64_t filetime) override { log_time_ = filetime; }
  int16_t IntervalSetError() const override { return interval_set_error_; }
  void SetIntervalSetError(int16_t state) override { interval_set_error_ = state; }

  double ScanInterval() const override { return scan_interval_; }
  // Stores the interval even during a configuration load, turns values of 0 or below into 0 and
  // resets IntervalSetError.
  void PutScanInterval(double interval_ms) override;
  // Does nothing during a configuration load. Otherwise it stores the value as given and leaves
  // IntervalSetError alone.
  void SetScanInterval(double interval_ms) override;
  void CopySettingsToClipboard() override {}
  void LoadDefaultSettings() override {}
  void UpdateLogicalNumber() override {}
  // Passes this object as the channel, so the values land in the fields below.
  [[nodiscard]] HRESULT LoadProperties(const PropertyBag& bag) override {
    return LoadPropertiesOf(*this, bag);
  }
  void LoadSettingsFromFlash() override {}
  void LoadSettingsFromString(std::string_view prepared, int32_t* missing) override {
    LoadSettingsFromStringOf(*this, prepared, missing);
  }
  void LoadSettingsFromFile() override { LoadSettingsFromFileOf(*this); }
  void MeasureSensor() override {}
  // Always false, which tells the caller that nothing was pasted.
  bool PasteSettingsFromClipboard() override { return false; }
  bool CanPasteSettingsFromClipboard() override { return false; }
  [[nodiscard]] HRESULT StoreProperties(PropertyBag* bag) override {
    return StorePropertiesOf(*this, bag);
  }
  void SaveSettingsToFileNum(std::string* out) override { SaveSettingsToFileNumOf(*this, out); }
  void SaveSettingsToFile() override { SaveSettingsToFileOf(*this); }
  void ShowPropertyFrame() override {}
  void ShowPropertyFrameMulti(const std::vector<std::shared_ptr<clsBasicChannel>>&) override {}
  void StoreSettingsInFlash() override {}
  void ChangeAddress(int32_t, int32_t, int32_t) override {}
  // Lets go of the slot only; the other fields keep their values and slot() returns null from then
  // on.
  void KillMe() override { slot_.reset(); }
  void ExportAsText(std::string*, bool*) override {}
  // The list functions here return 0 and leave the caller's vectors untouched, so a caller must go
  // by the count and not by what the vectors held before.
  int32_t GetGroupDescriptions(std::vector<int32_t>*) override { return 0; }
  int32_t ChannelType() const override { return kChannelTypeNone; }
  int32_t GetParameterDescriptions(std::vector<std::string>*) override { return 0; }
  int32_t GetParameters(std::vector<int32_t>*, std::vector<float>*,
                        std::vector<std::string>*) override {
    return 0;
  }
  void SetParameters(int32_t, std::span<const int32_t>, std::span<const float>) override {}
  std::string GetListItemName(int32_t, int32_t) override { return "?"; }
  int16_t GetListItems(int32_t, std::vector<int16_t>*, std::vector<std::string>*) override {
    return 0;
  }
  void SendParameters() override {}
  void LogNoDataValue(int32_t, int32_t) override {}
  void GetInfoFromDevice() override {}
  std::string InputTypeName() override { return "?"; }

 private:
  std::string name_;
  std::string description_;
  std::string units_ = "-";
  int32_t id_ = 0;
  int32_t address_ = 0;
  int16_t default_exponent_ = 0;
  int16_t digits_ = 5;
  int16_t postcomma_digits_ = 4;
  int16_t chan_no_ = 0;
  double current_value_ = NoValue;
  double peak_low_ = NoValue;
  double peak_high_ = NoValue;
  double balance_value_ = NoValue;
  double tare_value_ = NoValue;
  bool balance_use_ = false;
  bool tare_use_ = false;
  std::string balance_units_ = "?";
  std::string tare_units_ = "?";
  // A weak reference, so a channel does not keep its slot alive and no ownership cycle can arise
  // through this member.
  std::weak_ptr<clsSlot> slot_;
  double log_value_ = NoValue;
  bool log_valid_ = false;
  int64_t log_time_ = 0;
  int16_t interval_set_error_ = 0;
  // Starts at 0, not at kDefaultScanInterval; that default comes in only when settings are loaded
  // without an interval.
  double scan_interval_ = 0;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_BASIC_CHANNEL_STORAGE_H_
