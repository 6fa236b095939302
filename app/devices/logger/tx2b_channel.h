#ifndef MV_APP_DEVICES_LOGGER_TX2B_CHANNEL_H_
#define MV_APP_DEVICES_LOGGER_TX2B_CHANNEL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/logger/card_channel.h"
#include "app/devices/logger/channel_settings.h"
#include "common/server_types.h"
#include "controls/core/control_registry.h"

namespace mv {

// One channel of a bridge-amplifier card (TX2B, 2 channels, or TX4B, 4
// channels) in a logger's slot: a card channel over one card control
// tx2bCtrl, with the balance of the bridge. See CardChannel for what the
// control keeps and how the channel is bound.
class clsTX2BChannel final : public CardChannel {
 public:
  explicit clsTX2BChannel(ControlRegistry& registry = ControlRegistry::Instance());

  // What the control's RBalanceChanged event does: the main window updates
  // the channel's row. Nothing before binding.
  void RBalanceChanged();

  double BalanceValue() const override;
  void SetBalanceValue(double value) override;
  double TareValue() const override { return NoValue; }
  void SetTareValue(double) override {}
  bool BalanceUse() const override;
  void SetBalanceUse(bool use) override;
  bool TareUse() const override { return false; }
  void SetTareUse(bool) override {}
  std::string BalanceUnits() const override;

  void CopySettingsToClipboard() override;
  bool PasteSettingsFromClipboard() override;
  bool CanPasteSettingsFromClipboard() override;
  [[nodiscard]] HRESULT LoadProperties(const PropertyBag& bag) override;
  [[nodiscard]] HRESULT StoreProperties(PropertyBag* bag) override;
  void LoadSettingsFromString(std::string_view prepared, int32_t* missing) override;
  void SaveSettingsToFileNum(std::string* out) override;
  void MeasureSensor() override;
  void ShowPropertyFrame() override;
  void ShowPropertyFrameMulti(const std::vector<std::shared_ptr<clsBasicChannel>>& channels) override;
  int32_t ChannelType() const override { return kChannelTypeCard; }
  std::string InputTypeName() override;

  [[nodiscard]] HRESULT WriteExportLine(std::string* out, bool* header_pending) override;
  // Applies a settings text; *missing counts absent or unusable keys (1
  // for a text of another family).
  [[nodiscard]] HRESULT ApplySettingsText(std::string_view prepared, int32_t* missing);
  // The paste of a clipboard record: its description, its scan interval by
  // the card rule, then every setting in one batch (the name never); the
  // row is updated when range, range-of, range unit or R-balance changed.
  [[nodiscard]] HRESULT ApplySettingsRecord(const clsChannelSettings& record);

 private:
  [[nodiscard]] HRESULT SettingsToRecord(clsChannelSettings* record);
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_TX2B_CHANNEL_H_
