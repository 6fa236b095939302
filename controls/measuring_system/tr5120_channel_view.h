#ifndef MV_CONTROLS_MEASURING_SYSTEM_TR5120_CHANNEL_VIEW_H_
#define MV_CONTROLS_MEASURING_SYSTEM_TR5120_CHANNEL_VIEW_H_

#include <memory>
#include <string>
#include <vector>

#include "controls/core/control_object.h"
#include "controls/measuring_system/system_config.h"

namespace mv {

// One channel of a TR5120Ctrl seen as a control of its own, so that the
// property frame's pages edit it like any control: a property read or
// written here is the control's channel-indexed property at the channel's
// four address parts. Its page is "tr5120.channel". Thread-safe as the
// control is.
class Tr5120ChannelView final : public ControlObject {
 public:
  inline static const char kPageId[] = "tr5120.channel";

  Tr5120ChannelView(std::shared_ptr<ControlObject> control, const ChannelAt& at)
      : control_(std::move(control)), at_(at) {}

  std::string ControlName() const override { return "TR5120Ctrl channel"; }
  std::vector<std::string> PropertyPageIds() const override { return {kPageId}; }
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;
  const ChannelAt& at() const { return at_; }

 private:
  std::shared_ptr<ControlObject> control_;
  ChannelAt at_;
};

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_TR5120_CHANNEL_VIEW_H_
