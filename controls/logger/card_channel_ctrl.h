#ifndef MV_CONTROLS_LOGGER_CARD_CHANNEL_CTRL_H_
#define MV_CONTROLS_LOGGER_CARD_CHANNEL_CTRL_H_

#include <memory>
#include <string>
#include <vector>

#include "controls/core/control_args.h"
#include "controls/core/control_object.h"
#include "controls/logger/bus_client.h"
#include "controls/logger/logger_bus.h"

namespace mv {

// The DISPIDs one kind of card-channel control uses for the members both
// kinds share.
struct CardControlLayout {
  std::string name;  // "tx2bCtrl"
  std::string page_id;
  DispId address, slot, channel, type, number, language, channel_name, channel_id;
  // Alternative DISPIDs of settings: {shown as, kept as}.
  std::vector<std::pair<DispId, DispId>> aliases;
  // Members that can only be read.
  std::vector<DispId> read_only;
  // Methods without arguments.
  std::vector<DispId> methods;
};

// A control of one card channel, bound to it by the logger's communication
// type, number and address and the slot and channel (counted from 0). The
// card keeps the settings, the name and the flash copy; while no such card
// answers, the control keeps its own. Setting writes are checked by type
// and range; between begin-batch and end-batch they reach the card
// together. Thread-safe (the bus is).
class CardChannelCtrl : public ControlObject, public BusClient {
 public:
  CardChannelCtrl(Kind kind, const CardControlLayout& layout, std::shared_ptr<LoggerBus> bus)
      : BusClient(kind), layout_(layout), bus_(std::move(bus)) {}

  std::string ControlName() const override { return layout_.name; }
  std::vector<std::string> PropertyPageIds() const override { return {layout_.page_id}; }
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;

 private:
  void RaiseBusEvent(DispId dispid, const ArgumentList& args) override {
    RaiseEvent(dispid, args);
  }
  // The binding field a DISPID sets, if any.
  bool BindingOf(DispId dispid, LoggerBus::CardField* field) const;
  bool Contains(const std::vector<DispId>& list, DispId dispid) const;

  const CardControlLayout& layout_;
  const std::shared_ptr<LoggerBus> bus_;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_CARD_CHANNEL_CTRL_H_
