#ifndef MV_CONTROLS_BUSNET_MODULE_MEMBER_ROWS_H_
#define MV_CONTROLS_BUSNET_MODULE_MEMBER_ROWS_H_

// Bodies of the automation rows the Gantner wrappers share: channel
// properties by index (index to read, index and value to write) and
// commands by channel id.
#include <string>

#include "controls/busnet/module_network_ctrl.h"
#include "controls/core/control_member.h"

namespace mv::module_rows {

// Reads argument 0 as a channel index of `c`.
template <typename C>
bool Index(C& c, ControlArgs& a, int16_t* index) {
  return a.Int16(0, index) &&
         a.Check(0, *index >= 1 && *index <= c.ChnCount(), "the channel index is outside 1..ChnCount");
}

template <typename C, auto kField>
InvokeResult Field(C& c, ControlArgs& a) {
  int16_t index = 0;
  if (!Index(c, a, &index)) return a.Failure();
  return InvokeOk(Variant(c.Channel(index).*kField));
}

// A text of the channel that hosts may also write (index, text).
template <typename C, auto kField>
InvokeResult TextField(C& c, ControlArgs& a) {
  int16_t index = 0;
  if (!Index(c, a, &index)) return a.Failure();
  if (a.size() == 1) return InvokeOk(Variant(c.Channel(index).*kField));
  std::string text;
  if (!a.Text(1, &text) || !a.Check(1, text.size() <= 255, "the text is longer than 255")) {
    return a.Failure();
  }
  (void)c.EditChannel(index, [&text](ModuleChannel& ch) { ch.*kField = text; });
  return InvokeOk();
}

template <typename C>
InvokeResult Value(C& c, ControlArgs& a) {
  int16_t index = 0;
  if (!Index(c, a, &index)) return a.Failure();
  return InvokeOk(Variant(c.ChnValue(index)));
}

template <typename C>
InvokeResult Caption(C& c, ControlArgs& a) {
  int16_t index = 0;
  if (!Index(c, a, &index)) return a.Failure();
  return InvokeOk(Variant(c.ModuleCaption(index)));
}

template <typename C>
InvokeResult IndexOf(C& c, ControlArgs& a) {
  int32_t id = 0;
  if (!a.Int32(0, &id)) return a.Failure();
  return InvokeOk(Variant(c.ChannelIndex(id)));
}

// A yes/no question about one channel id.
template <typename C, bool (ModuleNetworkCtrl::*kAsk)(int32_t) const>
InvokeResult Ask(C& c, ControlArgs& a) {
  int32_t id = 0;
  if (!a.Int32(0, &id)) return a.Failure();
  return InvokeOk(Variant((c.*kAsk)(id)));
}

template <typename C>
InvokeResult Output(C& c, ControlArgs& a) {
  int32_t id = 0;
  double value = 0;
  if (!a.Int32(0, &id) || !a.Double(1, &value)) return a.Failure();
  return InvokeOk(Variant(c.SetChannelOutput(id, value)));
}

}  // namespace mv::module_rows

#endif  // MV_CONTROLS_BUSNET_MODULE_MEMBER_ROWS_H_
