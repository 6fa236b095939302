#ifndef MV_CONTROLS_BUSNET_EGATE_CTRL_H_
#define MV_CONTROLS_BUSNET_EGATE_CTRL_H_

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "controls/busnet/module_network_ctrl.h"
#include "controls/core/control_member.h"

namespace mv {

inline constexpr char kEGateCtrlProgId[] = "VX_EGateCtrl.EGateCtrl";

// The e.gate's wrapper control EGateCtrl over one simulated controller and
// its modules: sample rates in Hz, the controller's type, location and
// identifying text, a configuration read with a progress text, names and
// descriptions written through ApplyChannelSettings, and balancing of
// several channels at once. Channel index 1 is the controller's own
// channel (module 0). Its record key is "EGateData".
class EGateCtrl final : public ModuleNetworkCtrl {
 public:
  using Member = ControlMember<EGateCtrl>;
  static std::shared_ptr<EGateCtrl> Create(std::shared_ptr<BusnetSimulation> simulation);
  static ModuleBlueprint Hardware();
  explicit EGateCtrl(std::shared_ptr<BusnetSimulation> simulation);

  std::string ControlName() const override { return "EGateCtrl"; }
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;
  HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override;

  std::string ControllerType() const;
  std::string Location() const;
  std::string ControllerIdent() const;
  void SetControllerType(const std::string& text);
  void SetLocation(const std::string& text);
  void SetControllerIdent(const std::string& text);
  // The four text settings (0x6803001B..0x6803001E), by position 0..3.
  std::string TextSetting(int position) const;
  void SetTextSetting(int position, const std::string& text);
  int16_t DeviceNumber() const;
  void SetDeviceNumber(int16_t number);

  bool ShowControllerWindow(const std::string& title) { return ShowWindow(Window::kNetwork, title); }
  bool ShowChannelWindow(const std::string& title) { return ShowWindow(Window::kChannel, title); }
  float ChnRate(int16_t index) const { return Channel(index).rate_hz; }
  // Name, description and rate of a channel; ApplyChannelSettings sends
  // them to the controller.
  void SetChnName(int16_t index, const std::string& name);
  void SetChnDescription(int16_t index, const std::string& text);
  void SetChnRate(int16_t index, float rate_hz);
  void ApplyChannelSettings();
  int32_t AppliedSettings() const;  // how often ApplyChannelSettings ran
  int32_t BalanceChannels(const std::vector<int32_t>& ids, int16_t mode);
  bool CanBalanceChannels(const std::vector<int32_t>& ids, int16_t mode) const;

 protected:
  double PeriodMs(const ModuleChannel& channel) const override {
    return channel.rate_hz > 0 ? 1000.0 / channel.rate_hz : 0;
  }
  std::string DataKey() const override { return "EGateData"; }

 private:
  static std::span<const Member> Members();
  template <int kPosition>
  static InvokeResult TextSettingRow(EGateCtrl& c, ControlArgs& a) {
    if (a.IsGet()) return InvokeOk(Variant(c.TextSetting(kPosition)));
    std::string text;
    if (!a.Text(0, &text)) return a.Failure();
    c.SetTextSetting(kPosition, text);
    return InvokeOk();
  }

  std::string controller_type_ GUARDED_BY(mutex_) = "e.gate (Ethernet)";
  std::string location_ GUARDED_BY(mutex_) = "UNDEF";
  std::string ident_ GUARDED_BY(mutex_);
  std::array<std::string, 4> texts_ GUARDED_BY(mutex_);
  int16_t device_number_ GUARDED_BY(mutex_) = 0;
  int32_t applied_ GUARDED_BY(mutex_) = 0;
};

}  // namespace mv

#endif  // MV_CONTROLS_BUSNET_EGATE_CTRL_H_
