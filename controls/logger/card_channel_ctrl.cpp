/*
 * Routes each DISPID of a card control to the matching LoggerBus call, using the layout table to
 * tell methods, binding fields, language and settings apart. Methods are tried first, then aliases
 * are resolved, and then reads and writes part ways. The bus holds the state; this class checks
 * the arguments and turns results into InvokeResults.
 */
#include "controls/logger/card_channel_ctrl.h"

#include <algorithm>

namespace mv {

bool CardChannelCtrl::Contains(const std::vector<DispId>& list, DispId dispid) const {
  return std::find(list.begin(), list.end(), dispid) != list.end();
}

// When false is returned, `*field` is left unset, so callers may read it only after true.
bool CardChannelCtrl::BindingOf(DispId dispid, LoggerBus::CardField* field) const {
  using F = LoggerBus::CardField;
  if (dispid == layout_.address) *field = F::kAddress;
  else if (dispid == layout_.slot) *field = F::kSlot;
  else if (dispid == layout_.channel) *field = F::kChannel;
  else if (dispid == layout_.type) *field = F::kType;
  else if (dispid == layout_.number) *field = F::kNumber;
  else return false;
  return true;
}

InvokeResult CardChannelCtrl::Invoke(DispId dispid, ArgumentList& args) {
  ControlArgs a(args);
  std::string error;
  if (Contains(layout_.methods, dispid)) {
    if (!a.Expect(0)) return a.Failure();
    const HRESULT hr = bus_->CardCommand(*this, dispid, &error);
    return SUCCEEDED(hr) ? InvokeOk() : InvokeFailed(hr, error);
  }
  // One replacement at most, so aliases do not chain. Everything after this sees the kept DISPID,
  // including the read-only check, so `read_only` has to list kept numbers.
  for (const auto& [shown, kept] : layout_.aliases) {
    if (dispid == shown) {
      dispid = kept;
      break;
    }
  }
  LoggerBus::CardField field;
  const bool binding = BindingOf(dispid, &field);
  if (a.IsGet()) {
    if (binding) {
      const int32_t v = bus_->CardBinding(*this, field);
      // The address, slot and channel read as 16-bit numbers.
      if (field == LoggerBus::CardField::kType || field == LoggerBus::CardField::kNumber) {
        return InvokeOk(Variant(v));
      }
      return InvokeOk(Variant(static_cast<int16_t>(v)));
    }
    // The language can be written but not read, so a get is answered as an unknown member.
    if (dispid == layout_.language) return UnknownMember(ControlName(), dispid);
    Variant value;
    const HRESULT hr = bus_->CardGet(*this, dispid, &value);
    if (hr == DISP_E_MEMBERNOTFOUND) return UnknownMember(ControlName(), dispid);
    return SUCCEEDED(hr) ? InvokeOk(std::move(value)) : InvokeFailed(hr, "read failed");
  }
  if (!a.Expect(1)) return a.Failure();
  if (binding) {
    int32_t v = 0;
    if (!a.Int32(0, &v)) return a.Failure();
    const HRESULT hr = bus_->SetCardBinding(*this, field, v, &error);
    return SUCCEEDED(hr) ? InvokeOk() : InvokeFailed(hr, error);
  }
  if (dispid == layout_.language) {
    int32_t v = 0;
    if (!a.Int32(0, &v)) return a.Failure();
    bus_->SetLanguage(*this, v);
    return InvokeOk();
  }
  // Stops these writes before they reach the bus and names the reason, where an unknown DISPID
  // gets the UnknownMember answer below.
  if (Contains(layout_.read_only, dispid) || dispid == layout_.channel_id) {
    return InvokeFailed(DISP_E_MEMBERNOTFOUND,
                        ControlName() + ": DISPID " + std::to_string(dispid) + " is read-only");
  }
  // The value is passed on unconverted, because the expected type depends on the setting and is
  // not known here.
  const HRESULT hr = bus_->CardPut(*this, dispid, args[0].value, &error);
  if (hr == DISP_E_MEMBERNOTFOUND) return UnknownMember(ControlName(), dispid);
  return SUCCEEDED(hr) ? InvokeOk() : InvokeFailed(hr, error);
}

}  // namespace mv
