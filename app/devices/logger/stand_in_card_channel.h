#ifndef MV_APP_DEVICES_LOGGER_STAND_IN_CARD_CHANNEL_H_
#define MV_APP_DEVICES_LOGGER_STAND_IN_CARD_CHANNEL_H_

#include <cstdint>
#include <memory>
#include <string>

#include "app/devices/logger/control_calls.h"
#include "app/document/forwarding_channel.h"
#include "controls/core/control_registry.h"

namespace mv {

// A plain card channel until the card families' own classes take over: it
// binds the card control of its card code (tx2bCtrl or rvcCtrl) to its
// logger's port and address and its slot and channel, so the card's values
// are published, and keeps every other field in the shared storage.
class StandInCardChannel final : public ForwardingChannel {
 public:
  // Null when the card code has no channel class or its control cannot be
  // created.
  static std::shared_ptr<StandInCardChannel> Create(int32_t card_code, ControlRegistry& registry);

  void SetChanNo(int16_t number) override;
  int32_t id() const override;
  void ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t address) override;
  void KillMe() override;
  int32_t ChannelType() const override;

 private:
  StandInCardChannel(int32_t card_code, ControlCalls control)
      : card_code_(card_code), control_(std::move(control)) {}
  void Bind(int32_t comm_type, int32_t comm_number, int32_t address);

  int32_t card_code_;
  ControlCalls control_;
};

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_STAND_IN_CARD_CHANNEL_H_
