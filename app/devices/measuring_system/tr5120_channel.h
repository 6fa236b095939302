#ifndef MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_CHANNEL_H_
#define MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_CHANNEL_H_

#include <memory>
#include <string>
#include <vector>

#include "app/devices/measuring_system/tr5120_parameters.h"
#include "app/document/forwarding_channel.h"
#include "controls/measuring_system/system_config.h"

namespace mv {

class clsTR5120Device;

// The unit text and display exponent of a unit code of the control
// (UnitFromCode): false for a code the table does not list. Code 9 is
// string 1336 ("Ohms"), code 99 the channel's own units text.
bool Tr5120UnitFromCode(int16_t code, const std::string& units_text, std::string* text,
                        int16_t* exponent);

// One channel of a measuring system (clsTR5120Channel, ChannelType 6): an
// adapter that keeps nothing of the hardware. Every member reads or writes
// the system's control at the moment of the call; the name and description
// come from the device; identifier, digits, log state and the like live in
// the private storage object. Made by the device for each request; a
// channel whose device is gone answers neutrally. User-interface thread only.
class clsTR5120Channel final : public ForwardingChannel {
 public:
  // Binds the channel once, right after it is made.
  void SetSource(std::weak_ptr<clsTR5120Device> device, const ChannelAt& at);
  const ChannelAt& at() const { return at_; }
  // channel × 32 + mux: the device's number of this channel.
  int16_t code() const;

  std::string Name() const override;
  // Keeps the default name when `name` is that name (no own name stored).
  void SetName(const std::string& name) override;
  std::string Description() const override;
  void SetDescription(const std::string& text) override;
  std::string Units() const override;
  void SetUnits(const std::string&) override {}
  int16_t DefaultExponent() const override;
  double CurrentValue() const override;
  void SetCurrentValue(double) override {}
  double PeakValueLow() const override;
  void SetPeakValueLow(double value) override;
  double PeakValueHigh() const override;
  void SetPeakValueHigh(double value) override;
  // The balance value reaches the control through parameter 1901 only.
  double BalanceValue() const override;
  void SetBalanceValue(double) override {}
  double TareValue() const override;
  void SetTareValue(double value) override;
  bool BalanceUse() const override;
  void SetBalanceUse(bool use) override;
  bool TareUse() const override;
  void SetTareUse(bool use) override;
  std::string BalanceUnits() const override;
  void SetBalanceUnits(const std::string&) override {}
  std::string TareUnits() const override;
  void SetTareUnits(const std::string&) override {}

  // 0 while the channel has no input type.
  double ScanInterval() const override;
  // Clamps to 0 or 1 ms .. 1e9 ms, writes the control and sets
  // IntervalSetError: 1001 no input type, 1002 adapted, 1003 switched off.
  void PutScanInterval(double interval_ms) override;

  // The record and settings-text members act on the storage object alone.
  [[nodiscard]] HRESULT LoadProperties(const PropertyBag& bag) override;
  [[nodiscard]] HRESULT StoreProperties(PropertyBag* bag) override;
  void LoadSettingsFromString(std::string_view prepared, int32_t* missing) override;
  void LoadSettingsFromFile() override;
  void SaveSettingsToFileNum(std::string* out) override;
  void SaveSettingsToFile() override;

  // The text export row (and the heading while *header_pending).
  void ExportAsText(std::string* out, bool* header_pending) override;
  int32_t GetGroupDescriptions(std::vector<int32_t>* groups) override;
  int32_t ChannelType() const override { return kChannelTypeMeasuring; }
  int32_t GetParameterDescriptions(std::vector<std::string>* descriptions) override;
  int32_t GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                        std::vector<std::string>* texts) override;
  // Opens the device's batch, then writes ids[i] := values[i] in order
  // (ids without a write are skipped). A value outside a 16-bit parameter's
  // range is not written and ends the list there.
  void SetParameters(int32_t count, std::span<const int32_t> ids,
                     std::span<const float> values) override;
  std::string GetListItemName(int32_t parameter_id, int32_t value) override;
  int16_t GetListItems(int32_t parameter_id, std::vector<int16_t>* values,
                       std::vector<std::string>* texts) override;
  // Closes the device's batch.
  void SendParameters() override;

 private:
  std::shared_ptr<clsTR5120Device> Device() const { return device_.lock(); }
  std::vector<ListItem> RangeList() const;

  std::weak_ptr<clsTR5120Device> device_;
  ChannelAt at_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_MEASURING_SYSTEM_TR5120_CHANNEL_H_
