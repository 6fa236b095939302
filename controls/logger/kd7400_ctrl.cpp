/*
 * Maps the logger control's automation calls onto the shared bus. Invoke looks the DISPID up in
 * the method table first and passes what it does not find there to the bus as a property. A method
 * row unpacks its arguments through ControlArgs, calls the bus with the control as the caller, and
 * turns the HRESULT and error text into an InvokeResult. The control's own state here is just the
 * pointer to the bus, so changes to logger behaviour belong there.
 */
#include "controls/logger/kd7400_ctrl.h"

namespace mv {
namespace {

// The answer of a bus call that fails with a text.
InvokeResult Done(HRESULT hr, const std::string& error) {
  // The text is used only for a failing hr; on success whatever the bus left in it is dropped.
  return SUCCEEDED(hr) ? InvokeOk() : InvokeFailed(hr, error);
}

// A logger command without arguments, run on the bus.
template <DispId kCommand>
InvokeResult Command(Kd7400Ctrl& c, ControlArgs&) {
  // The DISPID is a template argument, so each command becomes a function of its own with the same
  // signature as the lambdas in the table, and needs no capture.
  std::string error;
  return Done(c.bus().LoggerCommand(c, kCommand, "", &error), error);
}

// A logger command on a list of channel positions (",0,1,4").
template <DispId kCommand>
InvokeResult ChannelCommand(Kd7400Ctrl& c, ControlArgs& a) {
  std::string list, error;
  // The list is passed on as text; its positions are left for the bus to interpret.
  if (!a.Text(0, &list)) return a.Failure();
  return Done(c.bus().LoggerCommand(c, kCommand, list, &error), error);
}

}  // namespace

std::shared_ptr<Kd7400Ctrl> Kd7400Ctrl::Create(std::shared_ptr<LoggerBus> bus) {
  auto control = std::make_shared<Kd7400Ctrl>(bus);
  // Attaching needs a shared pointer that already exists, because the bus stores a weak one. This
  // is why it cannot be done in the constructor.
  bus->Attach(control);
  return control;
}

// The members the control itself serves; the logger's properties are the
// bus's (see Invoke).
std::span<const Kd7400Ctrl::Member> Kd7400Ctrl::Members() {
  using namespace kd7400;
  using C = Kd7400Ctrl;
  // Each row gives name, DISPID, accepted arguments and handler. The lambdas capture nothing,
  // which lets the whole table be a compile-time constant shared by all controls.
  static constexpr Member kRows[] = {
      {"Select", kSelect, Args(3),
       [](C& c, ControlArgs& a) {
         int32_t type = 0, number = 0;
         int16_t address = 0;
         // The conditions run left to right and stop at the first failure, so the range check sees
         // an address that was really read, and Failure() reports on the argument that stopped the
         // chain.
         if (!a.Int32(0, &type) || !a.Int32(1, &number) || !a.Int16(2, &address) ||
             !a.Check(2, address >= 0 && address <= 255, "address outside 0..255")) {
           return a.Failure();
         }
         c.bus().Select(c, BusKey{type, number, address});
         return InvokeOk();
       }},
      {"ChangePort", kChangePort, Args(2),
       [](C& c, ControlArgs& a) {
         int32_t type = 0, number = 0;
         if (!a.Int32(0, &type) || !a.Int32(1, &number)) return a.Failure();
         c.bus().ChangePort(c, type, number);
         return InvokeOk();
       }},
      {"RequestConfiguration", kRequestConfiguration, Args(0),
       [](C& c, ControlArgs&) {
         c.bus().RequestConfiguration(c);
         return InvokeOk();
       }},
      {"SendCards", kSendCards, Args(1),
       [](C& c, ControlArgs& a) {
         std::string text, error;
         if (!a.Text(0, &text)) return a.Failure();
         return Done(c.bus().SendCards(c, text, &error), error);
       }},
      {"Balance", kBalance, Args(1), ChannelCommand<kBalance>},
      {"DynamicBalance", kDynamicBalance, Args(1), ChannelCommand<kDynamicBalance>},
      {"Calibrate", kCalibrate, Args(1), ChannelCommand<kCalibrate>},
      {"CentralBalance", kCentralBalance, Args(0), Command<kCentralBalance>},
      {"CentralCalibrate", kCentralCalibrate, Args(0), Command<kCentralCalibrate>},
      {"StoreFlash", kStoreFlash, Args(0), Command<kStoreFlash>},
      {"LoadFlash", kLoadFlash, Args(0), Command<kLoadFlash>},
      {"StartDatalog", kStartDatalog, Args(0), Command<kStartDatalog>},
      {"StopDatalog", kStopDatalog, Args(0), Command<kStopDatalog>},
      {"ResetPeaks", kResetPeaks, Args(0), Command<kResetPeaks>},
      {"SetClock", kSetClock, Args(0), Command<kSetClock>},
      // Answers the number of intervals the logger took, or -1.
      {"SetIntervals", kSetIntervals, Args(1),
       [](C& c, ControlArgs& a) {
         std::string list, error;
         if (!a.Text(0, &list)) return a.Failure();
         // Starts at -1, so a call that succeeds without setting a count answers -1.
         int16_t result = -1;
         const HRESULT hr = c.bus().SetIntervals(c, list, &result, &error);
         return SUCCEEDED(hr) ? InvokeOk(Variant(result)) : InvokeFailed(hr, error);
       }},
      {"AllowRetrieval", kAllowRetrieval, Args(1),
       [](C& c, ControlArgs& a) {
         bool allow = false;
         if (!a.Bool(0, &allow)) return a.Failure();
         c.bus().AllowRetrieval(c, allow);
         return InvokeOk();
       }},
      {"RetrieveStart", kRetrieveStart, kWriteOnly,
       [](C& c, ControlArgs& a) {
         // Being write-only, this row takes the new value as argument 0, as a method would.
         FileTime start = 0;
         if (!a.Time(0, &start)) return a.Failure();
         c.bus().SetRetrieveStart(c, start);
         return InvokeOk();
       }},
      // Both arguments are out arguments: the first and last time retrieved.
      {"RetrievedRange", kRetrievedRange, Args(2),
       [](C& c, ControlArgs& a) {
         // Both start at 0, which is what the caller receives if the bus leaves them unset.
         FileTime first = 0, last = 0;
         c.bus().RetrievedRange(c, &first, &last);
         a.Put(0, Variant::Currency(static_cast<int64_t>(first)));
         a.Put(1, Variant::Currency(static_cast<int64_t>(last)));
         return InvokeOk();
       }},
      {"SetAnalogOutput", kSetAnalogOutput, Args(6),
       [](C& c, ControlArgs& a) {
         int16_t output = 0;
         AnalogOutput v;
         std::string error;
         // All six arguments are read before the bus is called, so a bad one leaves the output's
         // settings untouched.
         if (!a.Int16(0, &output) || !a.Int16(1, &v.input) || !a.Float(2, &v.scale_in1) ||
             !a.Float(3, &v.scale_out1) || !a.Float(4, &v.scale_in2) ||
             !a.Float(5, &v.scale_out2)) {
           return a.Failure();
         }
         return Done(c.bus().SetAnalogOutput(c, output, v, &error), error);
       }},
      // The output's number goes in; its five settings come back.
      {"GetAnalogOutput", kGetAnalogOutput, Args(6),
       [](C& c, ControlArgs& a) {
         int16_t output = 0;
         AnalogOutput v;
         std::string error;
         if (!a.Int16(0, &output)) return a.Failure();
         const HRESULT hr = c.bus().GetAnalogOutput(c, output, &v, &error);
         // Leaves before the Put calls, so the caller's variables keep their values when the
         // output cannot be read.
         if (FAILED(hr)) return InvokeFailed(hr, error);
         a.Put(1, Variant(v.input));
         a.Put(2, Variant(v.scale_in1));
         a.Put(3, Variant(v.scale_out1));
         a.Put(4, Variant(v.scale_in2));
         a.Put(5, Variant(v.scale_out2));
         return InvokeOk();
       }},
  };
  return kRows;
}

HRESULT Kd7400Ctrl::GetIdOfName(const std::string& name, DispId* dispid) const {
  return MemberIdOfName(Members(), name, dispid);
}

InvokeResult Kd7400Ctrl::Invoke(DispId dispid, ArgumentList& args) {
  // Methods take precedence: a DISPID that has a row never reaches the bus as a property.
  if (const Member* member = FindMember(Members(), dispid)) {
    return InvokeMember(*member, *this, args);
  }
  return InvokeProperty(dispid, args);
}

InvokeResult Kd7400Ctrl::InvokeProperty(DispId dispid, ArgumentList& args) {
  ControlArgs a(args);
  std::string error;
  if (a.IsGet()) {
    Variant value;
    const HRESULT hr = bus_->LoggerGet(*this, dispid, &value);
    // The error text is built here, since this is where the control's name is known.
    if (hr == DISP_E_MEMBERNOTFOUND) return UnknownMember(ControlName(), dispid);
    return InvokeOk(std::move(value));
  }
  // Whatever is not a read must carry exactly one argument, the new value.
  if (!a.Expect(1)) return a.Failure();
  const HRESULT hr = bus_->LoggerPut(*this, dispid, args[0].value, &error);
  // A refused write can mean an unknown DISPID or a property that can only be read. Reading it
  // back tells them apart: if the read fails the same way the member is unknown, otherwise the
  // bus's own hr and text are reported.
  if (hr == DISP_E_MEMBERNOTFOUND) {
    Variant ignored;
    if (bus_->LoggerGet(*this, dispid, &ignored) == DISP_E_MEMBERNOTFOUND) {
      return UnknownMember(ControlName(), dispid);
    }
  }
  return Done(hr, error);
}

}  // namespace mv
