/*
 * Keeps a card control pointed at the port, address, slot and channel of the channel that owns it.
 * Create picks the control by card code; SetChanNo and ChangeAddress both go through Bind, which
 * writes the location to the control. The base class is called first in each override, and KillMe
 * ends the binding by dropping the control.
 */
#include "app/devices/logger/stand_in_card_channel.h"

#include "app/document/logger_device.h"
#include "app/document/slot.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

struct Binding {
  DispId address, slot, channel, type, number, id;
};

// Codes other than kCardTX4V get the tx2b ids, which fits because Create admits just kCardTX2B and
// kCardTX4B besides it.
Binding BindingOf(int32_t card_code) {
  if (card_code == kCardTX4V) {
    return {rvc::kAddress, rvc::kSlot, rvc::kChannel, rvc::kCommType, rvc::kCommNumber,
            rvc::kChannelId};
  }
  return {tx2b::kAddress, tx2b::kSlot,       tx2b::kChannel,
          tx2b::kCommType, tx2b::kCommNumber, tx2b::kChannelId};
}

}  // namespace

std::shared_ptr<StandInCardChannel> StandInCardChannel::Create(int32_t card_code,
                                                               ControlRegistry& registry) {
  const char* prog_id = nullptr;
  if (card_code == kCardTX2B || card_code == kCardTX4B) prog_id = kTx2bProgId;
  if (card_code == kCardTX4V) prog_id = kRvcProgId;
  if (prog_id == nullptr) return nullptr;
  std::shared_ptr<ControlObject> control;
  if (FAILED(registry.Create(prog_id, &control))) return nullptr;
  return std::shared_ptr<StandInCardChannel>(
      new StandInCardChannel(card_code, ControlCalls(std::move(control))));
}

void StandInCardChannel::SetChanNo(int16_t number) {
  // Must come before Bind, which reads the number back through ChanNo().
  ForwardingChannel::SetChanNo(number);
  const auto owner = slot();
  // Without a slot or its device there is no port or address to bind to yet; the number is still
  // kept.
  if (owner && owner->device != nullptr) {
    const LoggerDevice& logger = *owner->device;
    Bind(logger.CommType(), logger.CommNumber(), logger.Address());
  }
}

// Slot and channel numbers count from 1 here and from 0 in the control: slot 3, channel 1 is
// written as 2 and 0.
void StandInCardChannel::Bind(int32_t comm_type, int32_t comm_number, int32_t address) {
  const auto owner = slot();
  if (!owner || !control_) return;
  const Binding b = BindingOf(card_code_);
  (void)control_.Put(b.type, Variant(comm_type));
  (void)control_.Put(b.number, Variant(comm_number));
  (void)control_.Put(b.address, Variant(static_cast<int16_t>(address)));
  (void)control_.Put(b.slot, Variant(static_cast<int16_t>(owner->SlotNo - 1)));
  (void)control_.Put(b.channel, Variant(static_cast<int16_t>(ChanNo() - 1)));
}

// Gives -1 when the control cannot supply its id.
int32_t StandInCardChannel::id() const {
  return control_.Int32Or(BindingOf(card_code_).id, -1);
}

void StandInCardChannel::ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t address) {
  ForwardingChannel::ChangeAddress(comm_type, comm_number, address);
  // Uses the new values passed in, not those the logger reports.
  Bind(comm_type, comm_number, address);
}

void StandInCardChannel::KillMe() {
  ForwardingChannel::KillMe();
  // With an empty control, later Bind calls return early.
  control_ = ControlCalls();
}

int32_t StandInCardChannel::ChannelType() const {
  return card_code_ == kCardTX4V ? kChannelTypeAnalogCard : kChannelTypeCard;
}

}  // namespace mv
