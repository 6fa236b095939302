#include "controls/logger/kd7400_ctrl.h"

namespace mv {

std::shared_ptr<Kd7400Ctrl> Kd7400Ctrl::Create(std::shared_ptr<LoggerBus> bus) {
  auto control = std::make_shared<Kd7400Ctrl>(bus);
  bus->Attach(control);
  return control;
}

InvokeResult Kd7400Ctrl::Invoke(DispId dispid, ArgumentList& args) {
  using namespace kd7400;
  ControlArgs a(args);
  std::string error;
  const auto done = [&](HRESULT hr) {
    return SUCCEEDED(hr) ? InvokeOk() : InvokeFailed(hr, error);
  };
  switch (dispid) {
    case kSelect: {
      int32_t type = 0, number = 0;
      int16_t address = 0;
      if (!a.Expect(3) || !a.Int32(0, &type) || !a.Int32(1, &number) || !a.Int16(2, &address) ||
          !a.Check(2, address >= 0 && address <= 255, "address outside 0..255")) {
        return a.Failure();
      }
      bus_->Select(*this, BusKey{type, number, address});
      return InvokeOk();
    }
    case kChangePort: {
      int32_t type = 0, number = 0;
      if (!a.Expect(2) || !a.Int32(0, &type) || !a.Int32(1, &number)) return a.Failure();
      bus_->ChangePort(*this, type, number);
      return InvokeOk();
    }
    case kRequestConfiguration:
      if (!a.Expect(0)) return a.Failure();
      bus_->RequestConfiguration(*this);
      return InvokeOk();
    case kSendCards: {
      std::string text;
      if (!a.Expect(1) || !a.Text(0, &text)) return a.Failure();
      return done(bus_->SendCards(*this, text, &error));
    }
    case kBalance:
    case kDynamicBalance:
    case kCalibrate: {
      std::string list;
      if (!a.Expect(1) || !a.Text(0, &list)) return a.Failure();
      return done(bus_->LoggerCommand(*this, dispid, list, &error));
    }
    case kCentralBalance:
    case kCentralCalibrate:
    case kStoreFlash:
    case kLoadFlash:
    case kStartDatalog:
    case kStopDatalog:
    case kResetPeaks:
    case kSetClock:
      if (!a.Expect(0)) return a.Failure();
      return done(bus_->LoggerCommand(*this, dispid, "", &error));
    case kSetIntervals: {
      std::string list;
      if (!a.Expect(1) || !a.Text(0, &list)) return a.Failure();
      int16_t result = -1;
      const HRESULT hr = bus_->SetIntervals(*this, list, &result, &error);
      return SUCCEEDED(hr) ? InvokeOk(Variant(result)) : InvokeFailed(hr, error);
    }
    case kAllowRetrieval: {
      bool allow = false;
      if (!a.Expect(1) || !a.Bool(0, &allow)) return a.Failure();
      bus_->AllowRetrieval(*this, allow);
      return InvokeOk();
    }
    case kRetrieveStart: {
      FileTime start = 0;
      if (a.IsGet()) return InvokeFailed(DISP_E_MEMBERNOTFOUND, "the retrieval start can only be written");
      if (!a.Expect(1) || !a.Time(0, &start)) return a.Failure();
      bus_->SetRetrieveStart(*this, start);
      return InvokeOk();
    }
    case kRetrievedRange: {
      if (!a.Expect(2)) return a.Failure();
      FileTime first = 0, last = 0;
      bus_->RetrievedRange(*this, &first, &last);
      a.Put(0, Variant::Currency(static_cast<int64_t>(first)));
      a.Put(1, Variant::Currency(static_cast<int64_t>(last)));
      return InvokeOk();
    }
    case kSetAnalogOutput: {
      int16_t output = 0;
      AnalogOutput v;
      if (!a.Expect(6) || !a.Int16(0, &output) || !a.Int16(1, &v.input) ||
          !a.Float(2, &v.scale_in1) || !a.Float(3, &v.scale_out1) || !a.Float(4, &v.scale_in2) ||
          !a.Float(5, &v.scale_out2)) {
        return a.Failure();
      }
      return done(bus_->SetAnalogOutput(*this, output, v, &error));
    }
    case kGetAnalogOutput: {
      int16_t output = 0;
      if (!a.Expect(6) || !a.Int16(0, &output)) return a.Failure();
      AnalogOutput v;
      const HRESULT hr = bus_->GetAnalogOutput(*this, output, &v, &error);
      if (FAILED(hr)) return InvokeFailed(hr, error);
      a.Put(1, Variant(v.input));
      a.Put(2, Variant(v.scale_in1));
      a.Put(3, Variant(v.scale_out1));
      a.Put(4, Variant(v.scale_in2));
      a.Put(5, Variant(v.scale_out2));
      return InvokeOk();
    }
    default:
      break;
  }
  // Properties: read without arguments, written with one.
  if (a.IsGet()) {
    Variant value;
    const HRESULT hr = bus_->LoggerGet(*this, dispid, &value);
    if (hr == DISP_E_MEMBERNOTFOUND) return UnknownMember(ControlName(), dispid);
    return InvokeOk(std::move(value));
  }
  if (!a.Expect(1)) return a.Failure();
  const HRESULT hr = bus_->LoggerPut(*this, dispid, args[0].value, &error);
  if (hr == DISP_E_MEMBERNOTFOUND) {
    Variant ignored;
    if (bus_->LoggerGet(*this, dispid, &ignored) == DISP_E_MEMBERNOTFOUND) {
      return UnknownMember(ControlName(), dispid);
    }
  }
  return done(hr);
}

}  // namespace mv
