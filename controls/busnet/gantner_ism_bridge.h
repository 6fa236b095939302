#ifndef MV_CONTROLS_BUSNET_GANTNER_ISM_BRIDGE_H_
#define MV_CONTROLS_BUSNET_GANTNER_ISM_BRIDGE_H_

#include <memory>
#include <span>
#include <string>

#include "controls/busnet/module_network_ctrl.h"
#include "controls/core/control_member.h"

namespace mv {

inline constexpr char kGantnerIsmBridgeProgId[] = "VX_IsmBridge.GantnerIsmBridge";

// The Gantner module network's wrapper control GantnerIsmBridge over a
// simulated bus of ISM and e.bloxx modules: channel intervals in ms, a bus
// scan that reports BusyChanged at its start and end, and the network,
// module and channel windows. Its record key is "IsmBridgeData".
class GantnerIsmBridge final : public ModuleNetworkCtrl {
 public:
  using Member = ControlMember<GantnerIsmBridge>;
  static std::shared_ptr<GantnerIsmBridge> Create(std::shared_ptr<BusnetSimulation> simulation);
  // The modules a bus scan finds.
  static ModuleBlueprint Hardware();
  GantnerIsmBridge(std::shared_ptr<BusnetSimulation> simulation);

  std::string ControlName() const override { return "GantnerIsmBridge"; }
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;
  HRESULT GetIdOfName(const std::string& name, DispId* dispid) const override;

  // The property windows for the device's name; true when accepted.
  bool ShowNetworkWindow(const std::string& title) { return ShowWindow(Window::kNetwork, title); }
  bool ShowModuleWindow(const std::string& title) { return ShowWindow(Window::kModule, title); }
  bool ShowChannelWindow(const std::string& title) { return ShowWindow(Window::kChannel, title); }
  int32_t ChnInterval(int16_t index) const { return Channel(index).interval_ms; }
  void SetChnInterval(int16_t index, int32_t interval_ms);
  void SetChnDescription(int16_t index, const std::string& text);
  bool ChannelStopBalance(int32_t id, int16_t mode) const { return CanBalanceChannel(id, mode); }
  bool ChannelTara(int32_t id) { return BalanceChannel(id, 1); }

 protected:
  double PeriodMs(const ModuleChannel& channel) const override { return channel.interval_ms; }
  std::string DataKey() const override { return "IsmBridgeData"; }
  bool ReportsBusy() const override { return true; }

 private:
  static std::span<const Member> Members();
};

}  // namespace mv

#endif  // MV_CONTROLS_BUSNET_GANTNER_ISM_BRIDGE_H_
