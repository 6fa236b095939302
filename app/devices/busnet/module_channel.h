#ifndef MV_APP_DEVICES_BUSNET_MODULE_CHANNEL_H_
#define MV_APP_DEVICES_BUSNET_MODULE_CHANNEL_H_

#include <cstdint>
#include <memory>
#include <string>

#include "app/document/document_device.h"
#include "app/document/forwarding_channel.h"
#include "controls/busnet/egate_ctrl.h"
#include "controls/busnet/gantner_ism_bridge.h"

namespace mv {

// One channel of the Gantner module network or of an e.gate as every other
// part of the program sees it (clsIsmChannel, clsEGateChannel). It keeps no
// copy of the channel: each control-backed member looks the index up afresh
// from the id, so an adapter that outlives a bus scan still finds its
// channel, or falls back to its base when the channel is gone. Names, units
// and digits change only in the control's own channel window. Made by the
// device for every GetChannelByID. User-interface thread only.
class ModuleChannelAdapter : public ForwardingChannel {
 public:
  // Binds the adapter; the device calls it once, right after creating it.
  void SetSource(std::shared_ptr<ModuleNetworkCtrl> control,
                 std::shared_ptr<DocumentDevice> device, int32_t id);

  double CurrentValue() const override;
  void SetCurrentValue(double) override {}
  std::string Name() const override;
  void SetName(const std::string&) override {}
  std::string Description() const override;
  void SetDescription(const std::string& text) override;
  std::string Units() const override;
  void SetUnits(const std::string&) override {}
  std::string BalanceUnits() const override;
  void SetBalanceUnits(const std::string&) override {}
  std::string TareUnits() const override;
  void SetTareUnits(const std::string&) override {}
  int16_t Digits() const override;
  void SetDigits(int16_t) override {}
  int16_t PostcommaDigits() const override;
  int16_t DefaultExponent() const override { return 0; }
  void SetDefaultExponent(int16_t) override {}
  double BalanceValue() const override;
  void SetBalanceValue(double) override {}
  double TareValue() const override;
  void SetTareValue(double) override {}
  bool BalanceUse() const override { return false; }
  void SetBalanceUse(bool) override {}
  bool TareUse() const override { return false; }
  void SetTareUse(bool) override {}
  int32_t ChannelType() const override { return kChannelTypeGantner; }
  // The control's type text of the channel (the channel table's "Channel
  // Type"); the base's for a channel the control no longer has.
  std::string InputTypeName() override;
  void SendParameters() override {}
  // The record and settings-file members keep to the base storage: what
  // they load lasts as long as the adapter and never reaches the control.
  [[nodiscard]] HRESULT LoadProperties(const PropertyBag& bag) override {
    return base().LoadProperties(bag);
  }
  void LoadSettingsFromString(std::string_view prepared, int32_t* missing) override {
    base().LoadSettingsFromString(prepared, missing);
  }
  void LoadSettingsFromFile() override { base().LoadSettingsFromFile(); }
  [[nodiscard]] HRESULT StoreProperties(PropertyBag* bag) override {
    return base().StoreProperties(bag);
  }
  void SaveSettingsToFileNum(std::string* out) override { base().SaveSettingsToFileNum(out); }
  void SaveSettingsToFile() override { base().SaveSettingsToFile(); }

 protected:
  // The control's index of this channel, negative when it has none.
  int16_t Index() const;
  const std::shared_ptr<ModuleNetworkCtrl>& control() const { return control_; }

 private:
  std::shared_ptr<ModuleNetworkCtrl> control_;
  std::shared_ptr<DocumentDevice> device_;
};

// A channel of the Gantner module network: intervals in milliseconds.
class clsIsmChannel final : public ModuleChannelAdapter {
 public:
  double ScanInterval() const override;
  // Below 10 ms (or not a number) writes 0; otherwise the whole number,
  // halves to the even one.
  void PutScanInterval(double interval_ms) override;
};

// A channel of an e.gate: the controller keeps a rate in Hz.
class clsEGateChannel final : public ModuleChannelAdapter {
 public:
  double CurrentValue() const override;
  // 1000 / rate, 0 for a rate of 0 or less.
  double ScanInterval() const override;
  // Not above 0.1 ms (or not a number) writes the rate 0, otherwise
  // 1000 / interval in single precision.
  void PutScanInterval(double interval_ms) override;
};

// The module of channel `id` of a module network's control and that
// module's caption: 0 and "" when there is no control or no such channel.
int16_t ModuleOfChannel(const ModuleNetworkCtrl* control, int32_t id);
std::string ModuleCaptionOfChannel(const ModuleNetworkCtrl* control, int32_t id);

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_MODULE_CHANNEL_H_
