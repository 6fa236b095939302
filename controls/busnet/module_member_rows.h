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

// The state and commands both wrappers answer alike.
template <typename C>
InvokeResult ConnectStateRow(C& c, ControlArgs&) {
  return InvokeOk(Variant(c.ConnectState()));
}

template <typename C>
InvokeResult WindowCancelledRow(C& c, ControlArgs&) {
  return InvokeOk(Variant(c.WindowCancelled()));
}

template <typename C>
InvokeResult HasPropertyWindowOpenRow(C& c, ControlArgs&) {
  return InvokeOk(Variant(c.HasPropertyWindowOpen()));
}

template <typename C>
InvokeResult IsGettingConfigurationRow(C& c, ControlArgs&) {
  return InvokeOk(Variant(c.IsGettingConfiguration()));
}

template <typename C>
InvokeResult SelectedChannelRow(C& c, ControlArgs& a) {
  int32_t id = 0;
  if (!a.Int32(0, &id)) return a.Failure();
  c.SetSelectedChannel(id);
  return InvokeOk();
}

template <typename C>
InvokeResult RequestBusscanRow(C& c, ControlArgs&) {
  c.RequestBusscan();
  return InvokeOk();
}

// Opens a property window (title); whether it was cancelled is read with
// WindowCancelled.
template <typename C, bool (C::*kShow)(const std::string&)>
InvokeResult ShowWindowRow(C& c, ControlArgs& a) {
  std::string title;
  if (!a.Text(0, &title)) return a.Failure();
  (void)(c.*kShow)(title);
  return InvokeOk();
}

}  // namespace mv::module_rows

#endif  // MV_CONTROLS_BUSNET_MODULE_MEMBER_ROWS_H_
