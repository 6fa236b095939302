#ifndef MV_APP_DEVICES_LOGGER_TX2B_CHANNEL_H_
#define MV_APP_DEVICES_LOGGER_TX2B_CHANNEL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/logger/channel_settings.h"
#include "app/document/forwarding_channel.h"
#include "common/server_types.h"
#include "controls/core/control_client.h"
#include "controls/core/control_registry.h"

namespace mv {

// One channel of a bridge-amplifier card (TX2B, 2 channels, or TX4B, 4
// channels) in a logger's slot: the channel interface over one card control
// tx2bCtrl. The control keeps the name, the identifier, the logger's address
// and connection and every card setting, and publishes the values; this
// class reads them from it on every request and keeps only the common fields
// in its storage object. Members that need the control answer a neutral
// value (id -1, "", 0) before the channel is bound; members returning an
// HRESULT pass the control's failure on. User-interface thread only; the
// control raises its events there.
//
// Bound when its slot writes `slot` and then ChanNo: the control is created
// once (language gLanguageID) and told the channel, slot, logger address and
// connection on every write of ChanNo.
class clsTX2BChannel final : public ForwardingChannel {
 public:
  explicit clsTX2BChannel(ControlRegistry& registry = ControlRegistry::Instance());
  ~clsTX2BChannel() override;

  // "C" type "_" number "_" address read from the control: the key of the
  // logger the card sits in; "" before binding.
  std::string ConnectString() const;
  // What the control's RBalanceChanged event does: the main window updates
  // the channel's row. Nothing before binding.
  void RBalanceChanged();
  // The card control, or null before binding and after KillMe.
  std::shared_ptr<ControlObject> control() const { return control_.object(); }
  // The text of the control's last failure (for messages).
  const std::string& ControlErrorText() const { return control_.error_text(); }

  std::string Name() const override;
  void SetName(const std::string& name) override;
  void SetDescription(const std::string& text) override;
  std::string Units() const override;
  void SetUnits(const std::string&) override {}
  int32_t id() const override;
  void SetId(int32_t) override {}
  int32_t Address() const override;
  void SetAddress(int32_t address) override;
  int16_t DefaultExponent() const override;
  void SetDefaultExponent(int16_t) override {}
  void SetChanNo(int16_t number) override;
  double BalanceValue() const override;
  void SetBalanceValue(double value) override;
  double TareValue() const override { return NoValue; }
  void SetTareValue(double) override {}
  bool BalanceUse() const override;
  void SetBalanceUse(bool use) override;
  bool TareUse() const override { return false; }
  void SetTareUse(bool) override {}
  std::string BalanceUnits() const override;
  void SetBalanceUnits(const std::string&) override {}
  std::string TareUnits() const override { return BalanceUnits(); }
  void SetTareUnits(const std::string&) override {}

  // The scan-interval write of a card channel (WriteCardScanInterval).
  void PutScanInterval(double interval_ms) override;
  void CopySettingsToClipboard() override;
  bool PasteSettingsFromClipboard() override;
  bool CanPasteSettingsFromClipboard() override;
  void LoadDefaultSettings() override;
  void UpdateLogicalNumber() override {}
  [[nodiscard]] HRESULT LoadProperties(const PropertyBag& bag) override;
  [[nodiscard]] HRESULT StoreProperties(PropertyBag* bag) override;
  void LoadSettingsFromFlash() override;
  void LoadSettingsFromString(std::string_view prepared, int32_t* missing) override;
  void LoadSettingsFromFile() override;
  void SaveSettingsToFileNum(std::string* out) override;
  void MeasureSensor() override;
  void ShowPropertyFrame() override;
  void ShowPropertyFrameMulti(const std::vector<std::shared_ptr<clsBasicChannel>>& channels) override;
  void StoreSettingsInFlash() override;
  void ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t address) override;
  void KillMe() override;
  void ExportAsText(std::string* out, bool* header_pending) override;
  int32_t GetGroupDescriptions(std::vector<int32_t>* groups) override;
  int32_t ChannelType() const override { return kChannelTypeCard; }
  int32_t GetParameterDescriptions(std::vector<std::string>* descriptions) override;
  int32_t GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                        std::vector<std::string>* texts) override;
  void SetParameters(int32_t count, std::span<const int32_t> ids,
                     std::span<const float> values) override;
  void SendParameters() override {}
  void LogNoDataValue(int32_t, int32_t) override {}
  void GetInfoFromDevice() override;
  std::string InputTypeName() override;

  // The same members with the control's failure passed on.
  [[nodiscard]] HRESULT ReadParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                       std::vector<std::string>* texts, int32_t* count);
  [[nodiscard]] HRESULT WriteParameters(int32_t count, std::span<const int32_t> ids,
                                        std::span<const float> values);
  [[nodiscard]] HRESULT WriteExportLine(std::string* out, bool* header_pending);
  // Applies a settings text; *missing counts absent or unusable keys (1
  // for a text of another family).
  [[nodiscard]] HRESULT ApplySettingsText(std::string_view prepared, int32_t* missing);
  // The paste of a clipboard record: its description, its scan interval by
  // the card rule, then every setting in one batch (the name never); the
  // row is updated when range, range-of, range unit or R-balance changed.
  [[nodiscard]] HRESULT ApplySettingsRecord(const clsChannelSettings& record);

 private:
  void OnControlEvent(DispId dispid, const ArgumentList& args);
  // The control's name ("" before binding) without the card's default.
  std::string StoredName() const;
  [[nodiscard]] HRESULT SettingsToRecord(clsChannelSettings* record);
  // Creates the control when there is none, then tells it channel, slot,
  // logger address and connection.
  [[nodiscard]] HRESULT Bind();

  ControlRegistry& registry_;
  mutable ControlClient control_;
  // The maximum value and unit the display exponent was computed from.
  mutable double last_maximum_ = NoValue;
  mutable std::string last_unit_;
  mutable int16_t exponent_ = kAutomaticExponent;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_TX2B_CHANNEL_H_
