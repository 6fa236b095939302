#ifndef MV_APP_DEVICES_BUSNET_KBUS_CHANNEL_H_
#define MV_APP_DEVICES_BUSNET_KBUS_CHANNEL_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/document/forwarding_channel.h"
#include "controls/busnet/nodrex_ctrl.h"

namespace mv {

class clsNodrexDevice;

// A units code of the bus network decoded: its text and default exponent.
struct DecodedUnits {
  std::string text;
  int16_t exponent = 0;
};
DecodedUnits DecodeUnits(int16_t code, const std::string& units_text);

// One channel of a bus network as every other part of the program sees it
// (clsKBusChannel): each member reads or writes the network's control at
// the channel's address at the moment of the call, or the device, or the
// base storage. Made by the device for every GetChannelByID. User-interface
// thread only.
class clsKBusChannel final : public ForwardingChannel {
 public:
  // Binds the adapter; the device calls it once, then sets the id.
  void SetSource(std::shared_ptr<NodrexCtrl> control, std::shared_ptr<clsNodrexDevice> device,
                 int16_t port, int16_t node, int16_t channel);

  std::string Name() const override;
  // Giving the channel its default name removes its own name.
  void SetName(const std::string& name) override;
  std::string Description() const override;
  void SetDescription(const std::string& text) override;
  std::string Units() const override;
  void SetUnits(const std::string&) override {}
  int16_t DefaultExponent() const override;
  double CurrentValue() const override;
  void SetCurrentValue(double) override {}
  double BalanceValue() const override;
  void SetBalanceValue(double) override {}
  double TareValue() const override;
  void SetTareValue(double value) override;
  bool BalanceUse() const override;
  void SetBalanceUse(bool use) override;
  bool TareUse() const override { return false; }
  void SetTareUse(bool use) override;
  std::string BalanceUnits() const override;
  void SetBalanceUnits(const std::string&) override {}
  std::string TareUnits() const override { return Units(); }
  void SetTareUnits(const std::string&) override {}

  // The control's interval, 0 while the channel is not active.
  double ScanInterval() const override;
  // 0 or less makes the channel inactive; else 10 ms to 1000000000 ms,
  // rounded, and active.
  void PutScanInterval(double interval_ms) override;

  int32_t GetGroupDescriptions(std::vector<int32_t>* groups) override;
  int32_t ChannelType() const override;
  int32_t GetParameterDescriptions(std::vector<std::string>* descriptions) override;
  int32_t GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                        std::vector<std::string>* texts) override;
  // Opens the device's parameter batch and applies the first `count`
  // values; the batch stays open until SendParameters.
  void SetParameters(int32_t count, std::span<const int32_t> ids,
                     std::span<const float> values) override;
  std::string GetListItemName(int32_t parameter_id, int32_t value) override;
  int16_t GetListItems(int32_t parameter_id, std::vector<int16_t>* values,
                       std::vector<std::string>* texts) override;
  void SendParameters() override;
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

  int16_t port() const { return port_; }
  int16_t node() const { return node_; }
  int16_t channel() const { return channel_; }

 private:
  NodrexChannelState State() const { return control_->State(port_, node_, channel_); }

  std::shared_ptr<NodrexCtrl> control_;
  std::shared_ptr<clsNodrexDevice> device_;
  int16_t port_ = 0;
  int16_t node_ = 0;
  int16_t channel_ = 0;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_BUSNET_KBUS_CHANNEL_H_
