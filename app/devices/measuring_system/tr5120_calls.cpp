/*
 * Wraps late-bound calls to the control so that callers get plain typed values. The typed readers
 * and writers build an argument list and pass it to Call, which invokes the control and records
 * failures. Typed then turns the result into the wanted type or its neutral value. The two address
 * lookups read the result and returned arguments themselves.
 */
#include "app/devices/measuring_system/tr5120_calls.h"

#include "platform/safe_array.h"

namespace mv {
namespace {

// The control expects port, address, channel and mux in this order, with further arguments behind
// them.
std::vector<Variant> WithAt(const ChannelAt& at, std::vector<Variant> more = {}) {
  std::vector<Variant> values{Variant(at.port), Variant(at.address), Variant(at.channel),
                              Variant(at.mux)};
  for (Variant& v : more) values.push_back(std::move(v));
  return values;
}

template <typename T, typename Convert>
T Typed(const InvokeResult& r, Convert convert) {
  T out{};
  // A result that does not convert also gives the neutral value, but only Call counts failures, so
  // this case does not raise failures().
  if (FAILED(r.hr) || FAILED((r.value.*convert)(&out))) return T{};
  return out;
}

}  // namespace

// Every call ends up here, which keeps the failure count and the last error in one place.
InvokeResult Tr5120Calls::Call(DispId dispid, std::vector<Variant> values,
                               std::vector<Variant>* out) {
  if (control_ == nullptr) {
    last_error_ = E_POINTER;
    ++failures_;
    last_error_text_ = "the measuring system has no control";
    return InvokeResult{E_POINTER, {}, last_error_text_};
  }
  ArgumentList args;
  for (Variant& v : values) args.push_back({std::move(v), true});
  InvokeResult r = control_->Invoke(dispid, args);
  // A success does not reset the last error. To judge a series of calls, compare failures() before
  // and after it.
  if (FAILED(r.hr)) {
    ++failures_;
    last_error_ = r.hr;
    last_error_text_ = r.error_text;
  }
  // The arguments are handed back after a failed call too, so the caller has to check hr before
  // using them.
  if (out != nullptr) {
    out->clear();
    for (Argument& a : args) out->push_back(std::move(a.value));
  }
  return r;
}

Variant Tr5120Calls::Get(DispId dispid) { return Call(dispid).value; }

int16_t Tr5120Calls::I2(DispId dispid) {
  return Typed<int16_t>(Call(dispid), &Variant::ToInt16);
}

HRESULT Tr5120Calls::Put(DispId dispid, Variant value) {
  return Call(dispid, {std::move(value)}).hr;
}

Variant Tr5120Calls::Get(DispId dispid, const ChannelAt& at) {
  return Call(dispid, WithAt(at)).value;
}

int16_t Tr5120Calls::I2(DispId dispid, const ChannelAt& at) {
  return Typed<int16_t>(Call(dispid, WithAt(at)), &Variant::ToInt16);
}

int32_t Tr5120Calls::I4(DispId dispid, const ChannelAt& at) {
  return Typed<int32_t>(Call(dispid, WithAt(at)), &Variant::ToInt32);
}

float Tr5120Calls::R4(DispId dispid, const ChannelAt& at) {
  return Typed<float>(Call(dispid, WithAt(at)), &Variant::ToFloat);
}

bool Tr5120Calls::Bool(DispId dispid, const ChannelAt& at) {
  return Typed<bool>(Call(dispid, WithAt(at)), &Variant::ToBool);
}

std::string Tr5120Calls::Text(DispId dispid, const ChannelAt& at) {
  return Typed<std::string>(Call(dispid, WithAt(at)), &Variant::ToString);
}

HRESULT Tr5120Calls::Put(DispId dispid, const ChannelAt& at, Variant value) {
  std::vector<Variant> values = WithAt(at);
  values.push_back(std::move(value));
  return Call(dispid, std::move(values)).hr;
}

int16_t Tr5120Calls::ModuleI2(DispId dispid, int16_t port, int16_t address) {
  return Typed<int16_t>(Call(dispid, {Variant(port), Variant(address)}), &Variant::ToInt16);
}

bool Tr5120Calls::ModuleBool(DispId dispid, int16_t port, int16_t address) {
  return Typed<bool>(Call(dispid, {Variant(port), Variant(address)}), &Variant::ToBool);
}

int32_t Tr5120Calls::ModuleI4(DispId dispid, int16_t port, int16_t address) {
  return Typed<int32_t>(Call(dispid, {Variant(port), Variant(address)}), &Variant::ToInt32);
}

std::string Tr5120Calls::ModuleText(DispId dispid, int16_t port, int16_t address) {
  return Typed<std::string>(Call(dispid, {Variant(port), Variant(address)}), &Variant::ToString);
}

std::vector<ChannelAt> Tr5120Calls::ChannelAddressList() {
  const InvokeResult r = Call(tr5120::kChannelAddressList);
  std::vector<ChannelAt> out;
  if (FAILED(r.hr) || !r.value.IsArray()) return out;
  const auto bytes = r.value.Array().Elements<uint8_t>();
  // Four bytes make one channel, and an incomplete rest is dropped: 10 bytes give two channels.
  for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
    out.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
  }
  return out;
}

bool Tr5120Calls::FindChannel(int32_t id, ChannelAt* at) {
  std::vector<Variant> out;
  const InvokeResult r = Call(tr5120::kGetChannelAddress,
                              {Variant(id), Variant(int16_t{0}), Variant(int16_t{0}),
                               Variant(int16_t{0}), Variant(int16_t{0})},
                              &out);
  bool found = false;
  // Five arguments must come back: the id at index 0, then the four address parts. If one of the
  // parts does not convert, the result is false although *at may be partly filled.
  if (FAILED(r.hr) || FAILED(r.value.ToBool(&found)) || !found || out.size() != 5) return false;
  return SUCCEEDED(out[1].ToInt16(&at->port)) && SUCCEEDED(out[2].ToInt16(&at->address)) &&
         SUCCEEDED(out[3].ToInt16(&at->channel)) && SUCCEEDED(out[4].ToInt16(&at->mux));
}

}  // namespace mv
