#ifndef MV_APP_DEVICES_LOGGER_TX4V_CHANNEL_H_
#define MV_APP_DEVICES_LOGGER_TX4V_CHANNEL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/devices/logger/card_channel.h"
#include "app/devices/logger/channel_settings.h"
#include "common/server_types.h"
#include "controls/core/control_registry.h"

namespace mv {

// One channel of an analog-input card (TX4V, 4 channels) in a logger's
// slot: a card channel over one card control rvcCtrl, with the tare of the
// input. The control also keeps the tare; binding lets it read the
// channel's information. See CardChannel for the rest.
class clsRVCChannel final : public CardChannel {
 public:
  explicit clsRVCChannel(ControlRegistry& registry = ControlRegistry::Instance());

  double BalanceValue() const override { return NoValue; }
  void SetBalanceValue(double) override {}
  double TareValue() const override;
  void SetTareValue(double value) override;
  bool BalanceUse() const override { return false; }
  void SetBalanceUse(bool) override {}
  bool TareUse() const override;
  void SetTareUse(bool use) override;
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
  int32_t ChannelType() const override { return kChannelTypeAnalogCard; }
  std::string InputTypeName() override;

  [[nodiscard]] HRESULT WriteExportLine(std::string* out, bool* header_pending) override;
  // Applies a settings text; *missing counts absent keys, plus one when the
  // card refuses the card settings (1 for a text of another family). The
  // name is applied only when `apply_name` is set.
  [[nodiscard]] HRESULT ApplySettingsText(std::string_view prepared, int32_t* missing,
                                          bool apply_name = true);
  // The settings text the clipboard carries (CR-separated key lines).
  [[nodiscard]] HRESULT ClipboardText(std::string* text);
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_TX4V_CHANNEL_H_
