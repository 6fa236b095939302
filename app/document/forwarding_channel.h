/*
 * Delegates a channel's members to a storage object held by value, so a family class writes only
 * the members it answers differently. An ordinary call runs on base_ as a plain
 * BasicChannelStorage: when that object calls its own members, it does not see the family's
 * overrides. The record, settings-text and settings-file members instead hand *this to static
 * helpers of BasicChannelStorage, whose virtual calls come back to this channel and do reach the
 * overrides. Overrides get at the stored state through base().
 */
#ifndef MV_APP_DOCUMENT_FORWARDING_CHANNEL_H_
#define MV_APP_DOCUMENT_FORWARDING_CHANNEL_H_

#include <memory>
#include <string>
#include <vector>

#include "app/document/basic_channel.h"
#include "app/document/basic_channel_storage.h"

namespace mv {

// A channel class that holds its private storage object and passes every
// member on to it; a family derives from it and overrides what it answers
// itself. The record and settings-text members run the base behaviour on
// this channel, so they read and write the interval through the family's
// own members.
class ForwardingChannel : public clsBasicChannel {
 public:
  // The two sides of a property are forwarded independently. A family that overrides Name() but
  // not SetName() would store a new name in base_ while readers still get the family's answer, so
  // override both when the value lives elsewhere.
  std::string Name() const override { return base_.Name(); }
  void SetName(const std::string& name) override { base_.SetName(name); }
  std::string Description() const override { return base_.Description(); }
  void SetDescription(const std::string& text) override { base_.SetDescription(text); }
  std::string Units() const override { return base_.Units(); }
  void SetUnits(const std::string& units) override { base_.SetUnits(units); }
  int32_t id() const override { return base_.id(); }
  void SetId(int32_t id) override { base_.SetId(id); }
  int32_t Address() const override { return base_.Address(); }
  void SetAddress(int32_t address) override { base_.SetAddress(address); }
  int16_t DefaultExponent() const override { return base_.DefaultExponent(); }
  void SetDefaultExponent(int16_t exponent) override { base_.SetDefaultExponent(exponent); }
  int16_t Digits() const override { return base_.Digits(); }
  void SetDigits(int16_t digits) override { base_.SetDigits(digits); }
  int16_t PostcommaDigits() const override { return base_.PostcommaDigits(); }
  void SetPostcommaDigits(int16_t digits) override { base_.SetPostcommaDigits(digits); }
  int16_t ChanNo() const override { return base_.ChanNo(); }
  void SetChanNo(int16_t number) override { base_.SetChanNo(number); }
  double CurrentValue() const override { return base_.CurrentValue(); }
  void SetCurrentValue(double value) override { base_.SetCurrentValue(value); }
  double PeakValueLow() const override { return base_.PeakValueLow(); }
  void SetPeakValueLow(double value) override { base_.SetPeakValueLow(value); }
  double PeakValueHigh() const override { return base_.PeakValueHigh(); }
  void SetPeakValueHigh(double value) override { base_.SetPeakValueHigh(value); }
  double BalanceValue() const override { return base_.BalanceValue(); }
  void SetBalanceValue(double value) override { base_.SetBalanceValue(value); }
  double TareValue() const override { return base_.TareValue(); }
  void SetTareValue(double value) override { base_.SetTareValue(value); }
  bool BalanceUse() const override { return base_.BalanceUse(); }
  void SetBalanceUse(bool use) override { base_.SetBalanceUse(use); }
  bool TareUse() const override { return base_.TareUse(); }
  void SetTareUse(bool use) override { base_.SetTareUse(use); }
  std::string BalanceUnits() const override { return base_.BalanceUnits(); }
  void SetBalanceUnits(const std::string& units) override { base_.SetBalanceUnits(units); }
  std::string TareUnits() const override { return base_.TareUnits(); }
  void SetTareUnits(const std::string& units) override { base_.SetTareUnits(units); }
  std::shared_ptr<clsSlot> slot() const override { return base_.slot(); }
  void SetSlot(const std::shared_ptr<clsSlot>& slot) override { base_.SetSlot(slot); }
  double LogValue() const override { return base_.LogValue(); }
  void SetLogValue(double value) override { base_.SetLogValue(value); }
  bool LogValid() const override { return base_.LogValid(); }
  void SetLogValid(bool valid) override { base_.SetLogValid(valid); }
  int64_t LogTime() const override { return base_.LogTime(); }
  void SetLogTime(int64_t filetime) override { base_.SetLogTime(filetime); }
  int16_t IntervalSetError() const override { return base_.IntervalSetError(); }
  void SetIntervalSetError(int16_t state) override { base_.SetIntervalSetError(state); }
  // A family that keeps its interval outside base_ has to override the getter and both setters;
  // one left out would go on working with the copy in base_, and the loaders and writers below
  // could then disagree with it.
  double ScanInterval() const override { return base_.ScanInterval(); }
  void PutScanInterval(double interval_ms) override { base_.PutScanInterval(interval_ms); }
  void SetScanInterval(double interval_ms) override { base_.SetScanInterval(interval_ms); }
  // Copying runs on base_, as do PasteSettingsFromClipboard and CanPasteSettingsFromClipboard, so
  // a family with settings of its own needs to look at these three together.
  void CopySettingsToClipboard() override { base_.CopySettingsToClipboard(); }
  void LoadDefaultSettings() override { base_.LoadDefaultSettings(); }
  void UpdateLogicalNumber() override { base_.UpdateLogicalNumber(); }
  [[nodiscard]] HRESULT LoadProperties(const PropertyBag& bag) override {
    // Passing *this is what matters here: base_.LoadProperties(bag) would fill the storage object
    // directly and bypass an overridden interval setter.
    return BasicChannelStorage::LoadPropertiesOf(*this, bag);
  }
  void LoadSettingsFromFlash() override { base_.LoadSettingsFromFlash(); }
  void LoadSettingsFromString(std::string_view prepared, int32_t* missing) override {
    // Runs on *this for the same reason as LoadProperties.
    BasicChannelStorage::LoadSettingsFromStringOf(*this, prepared, missing);
  }
  void LoadSettingsFromFile() override { BasicChannelStorage::LoadSettingsFromFileOf(*this); }
  void MeasureSensor() override { base_.MeasureSensor(); }
  bool PasteSettingsFromClipboard() override { return base_.PasteSettingsFromClipboard(); }
  bool CanPasteSettingsFromClipboard() override { return base_.CanPasteSettingsFromClipboard(); }
  [[nodiscard]] HRESULT StoreProperties(PropertyBag* bag) override {
    // Has to work on the same object as LoadProperties. If one used *this and the other base_, a
    // family's own interval would not survive storing and loading.
    return BasicChannelStorage::StorePropertiesOf(*this, bag);
  }
  void SaveSettingsToFileNum(std::string* out) override {
    // The writing side of LoadSettingsFromString, and on *this like it, so the text carries the
    // values the family's getters answer.
    BasicChannelStorage::SaveSettingsToFileNumOf(*this, out);
  }
  void SaveSettingsToFile() override { BasicChannelStorage::SaveSettingsToFileOf(*this); }
  void ShowPropertyFrame() override { base_.ShowPropertyFrame(); }
  void ShowPropertyFrameMulti(
      const std::vector<std::shared_ptr<clsBasicChannel>>& channels) override {
    // The list is handed on as given: its entries are complete channels with their overrides,
    // while the object that runs the call is base_ and not this channel.
    base_.ShowPropertyFrameMulti(channels);
  }
  void StoreSettingsInFlash() override { base_.StoreSettingsInFlash(); }
  void ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t address) override {
    base_.ChangeAddress(comm_type, comm_number, address);
  }
  // An override replaces this call altogether, so a family that releases something of its own must
  // still call base().KillMe() for the storage object's part.
  void KillMe() override { base_.KillMe(); }
  void ExportAsText(std::string* out, bool* header_pending) override {
    // The text is produced by base_, so an overridden getter such as Units() does not by itself
    // change what is exported; a family that needs that overrides this member too.
    base_.ExportAsText(out, header_pending);
  }
  int32_t GetGroupDescriptions(std::vector<int32_t>* groups) override {
    return base_.GetGroupDescriptions(groups);
  }
  // Callers get the storage object's answer until a family overrides this, and base_ itself goes
  // on using its own answer even then.
  int32_t ChannelType() const override { return base_.ChannelType(); }
  int32_t GetParameterDescriptions(std::vector<std::string>* descriptions) override {
    return base_.GetParameterDescriptions(descriptions);
  }
  int32_t GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                        std::vector<std::string>* texts) override {
    return base_.GetParameters(ids, values, texts);
  }
  void SetParameters(int32_t count, std::span<const int32_t> ids,
                     std::span<const float> values) override {
    // The spans only view the caller's arrays, which must stay alive during the call. The count is
    // passed on as given and is not compared with the span lengths here.
    base_.SetParameters(count, ids, values);
  }
  std::string GetListItemName(int32_t parameter_id, int32_t value) override {
    return base_.GetListItemName(parameter_id, value);
  }
  int16_t GetListItems(int32_t parameter_id, std::vector<int16_t>* values,
                       std::vector<std::string>* texts) override {
    return base_.GetListItems(parameter_id, values, texts);
  }
  void SendParameters() override { base_.SendParameters(); }
  void LogNoDataValue(int32_t a, int32_t b) override { base_.LogNoDataValue(a, b); }
  void GetInfoFromDevice() override { base_.GetInfoFromDevice(); }
  std::string InputTypeName() override { return base_.InputTypeName(); }

 protected:
  // For overrides that extend the stored behaviour instead of replacing it. The reference points
  // into this channel and must not outlive it; the const form serves the const getters.
  BasicChannelStorage& base() { return base_; }
  const BasicChannelStorage& base() const { return base_; }

 private:
  // Held by value, so it is created and destroyed with the channel, is never null and belongs to
  // this one channel; that is why no forwarder checks for it.
  BasicChannelStorage base_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_FORWARDING_CHANNEL_H_
