// nodrexCtrl's automation members, one row each, for hosts that call it
// late-bound. The indexed channel properties take (port, node, channel) to
// read and a fourth argument to write.
#include <type_traits>

#include "controls/busnet/nodrex_ctrl.h"
#include "controls/core/control_member.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

using C = NodrexCtrl;
using Member = ControlMember<NodrexCtrl>;

// DISPIDs of the two members hosts bind by name only.
constexpr DispId kTareUseEx = 2001, kCalcTareValueEx = 2002;

// Reads the address of arguments 0..2 and checks it lies in the network.
bool Address(C& c, ControlArgs& a, int16_t* p, int16_t* n, int16_t* ch) {
  // The && chain stops at the first argument that does not convert, so the range test only sees
  // values that were really read. The limits come from the control at the time of the call: with 2
  // ports, port 1 passes and port 2 fails. A range failure is recorded against argument 0
  // whichever of the three is off, so its text says "argument 1".
  return a.Int16(0, p) && a.Int16(1, n) && a.Int16(2, ch) &&
         a.Check(0, *p >= 0 && *p < c.PortCount() && *n >= 0 && *n < c.NodesPerPort() &&
                        *ch >= 0 && *ch < c.ChannelsPerNode(),
                 "the address is outside the network");
}

// Reads argument `i` as the type of a channel field, checked as the control
// holds it.
template <typename T>
bool Read(ControlArgs& a, size_t i, T* out) {
  // The field's type picks the branch at compile time, so fields of one type share one range. A
  // new int16_t or int32_t field gets the limits below without further code.
  if constexpr (std::is_same_v<T, bool>) {
    return a.Bool(i, out);
  } else if constexpr (std::is_same_v<T, int16_t>) {
    // The range is inclusive: 99 passes, while 100 and -1 fail with E_INVALIDARG. The value is
    // already in `out` by then, so a caller must not use it after a false return.
    return a.Int16(i, out) && a.Check(i, *out >= 0 && *out <= 99, "the code is outside 0..99");
  } else if constexpr (std::is_same_v<T, int32_t>) {
    return a.Int32(i, out) &&
           a.Check(i, *out >= 0 && *out <= 1000000000, "the interval is outside 0..1000000000");
  } else if constexpr (std::is_same_v<T, float>) {
    return a.Float(i, out);
  } else {
    // Any other type lands here and has to be a std::string for this to compile. The limit counts
    // bytes, not characters.
    return a.Text(i, out) && a.Check(i, out->size() <= 255, "the text is longer than 255");
  }
}

// A channel field read with 3 arguments and written with 4.
template <auto kField>
InvokeResult Field(C& c, ControlArgs& a) {
  int16_t p = 0, n = 0, ch = 0;
  // State and Edit below rely on this check for indexes that lie in the network.
  if (!Address(c, a, &p, &n, &ch)) return a.Failure();
  // The rows that use Field admit 3 or 4 arguments, so a call that does not return here carries a
  // value to write.
  if (a.size() == 3) return InvokeOk(Variant(c.State(p, n, ch).*kField));
  // The value's type is derived from the member pointer with reference and const stripped, and it
  // then selects the branch of Read. A row therefore names only the field.
  std::remove_cvref_t<decltype(std::declval<NodrexChannelState>().*kField)> value{};
  // The value is converted into a local before Edit runs, so a refused argument leaves the channel
  // as it was.
  if (!Read(a, 3, &value)) return a.Failure();
  (void)c.Edit(p, n, ch, [&value](NodrexChannelState& s) { s.*kField = value; });
  return InvokeOk();
}

// A field that is only written (4 arguments).
template <auto kField>
InvokeResult WriteField(C& c, ControlArgs& a) {
  // A row with Args(3, 4) lets a three-argument read past the count check, and this is where it is
  // refused. Under Args(4) the binding has refused it already.
  if (a.size() != 4) return InvokeFailed(DISP_E_BADPARAMCOUNT, "the member is only written");
  return Field<kField>(c, a);
}

// A field that is only read (3 arguments).
template <auto kField>
InvokeResult ReadField(C& c, ControlArgs& a) {
  // Under a row with Args(3) a write already fails in the binding. This test matters for a row
  // that would admit a fourth argument.
  if (a.size() != 3) return InvokeFailed(DISP_E_MEMBERNOTFOUND, "the member is only read");
  return Field<kField>(c, a);
}

// The setter is a template argument, not a captured value, so each instantiation is a plain
// function whose address fits a row's body pointer.
template <void (C::*kSet)(int16_t)>
InvokeResult SetInt16(C& c, ControlArgs& a) {
  int16_t v = 0;
  if (!a.Int16(0, &v)) return a.Failure();
  (c.*kSet)(v);
  return InvokeOk();
}

// kProperty admits no argument or one, so a call that is not a read has exactly the argument
// SetInt16 converts.
template <int16_t (C::*kGet)() const, void (C::*kSet)(int16_t)>
InvokeResult Int16Property(C& c, ControlArgs& a) {
  if (a.IsGet()) return InvokeOk(Variant((c.*kGet)()));
  return SetInt16<kSet>(c, a);
}

// T must match the getter's declared return type, because that type is part of the member
// pointer's type. It also decides which kind of Variant the host receives.
template <typename T, T (C::*kGet)() const>
InvokeResult Get(C& c, ControlArgs&) {
  return InvokeOk(Variant((c.*kGet)()));
}

// For methods without arguments or result. They return void, so the answer is a success with an
// empty value.
template <void (C::*kRun)()>
InvokeResult Run(C& c, ControlArgs&) {
  (c.*kRun)();
  return InvokeOk();
}

// The lookups scan the rows in order and take the first match, so a repeated DISPID or name would
// hide the later row. Hosts call by these numbers, so a member has to keep its DISPID. The lambdas
// must stay without captures, or they would not convert to the body pointer.
std::span<const Member> Members() {
  static constexpr Member kRows[] = {
      {"SelectedPort", 2, kProperty, Int16Property<&C::SelectedPort, &C::SetSelectedPort>},
      {"BusSpeed", 5, kReadOnly, Get<int32_t, &C::BusSpeed>},
      {"NodesPerPort", 7, kReadOnly, Get<int16_t, &C::NodesPerPort>},
      {"ChannelsPerNode", 8, kReadOnly, Get<int16_t, &C::ChannelsPerNode>},
      {"SelectedNode", 10, kProperty, Int16Property<&C::SelectedNode, &C::SetSelectedNode>},
      {"SelectedChannel", 11, kProperty,
       Int16Property<&C::SelectedChannel, &C::SetSelectedChannel>},
      {"ChannelCount", 12, kReadOnly, Get<int16_t, &C::ChannelCount>},
      {"SelectedInUse", 13, kReadOnly, Get<bool, &C::SelectedInUse>},
      {"LogFileName", 21, kWriteOnly,
       [](C& c, ControlArgs& a) {
         std::string name;
         if (!a.Text(0, &name)) return a.Failure();
         c.SetLogFileName(name);
         return InvokeOk();
       }},
      {"LogFileFieldSep", 22, kWriteOnly, SetInt16<&C::SetLogFileFieldSep>},
      {"LogFileMaxLen", 23, kWriteOnly,
       [](C& c, ControlArgs& a) {
         int32_t v = 0;
         if (!a.Int32(0, &v)) return a.Failure();
         c.SetLogFileMaxLen(v);
         return InvokeOk();
       }},
      {"LogFileOverwrite", 24, kWriteOnly, SetInt16<&C::SetLogFileOverwrite>},
      {"LogActive", 25, kWriteOnly,
       [](C& c, ControlArgs& a) {
         bool v = false;
         if (!a.Bool(0, &v)) return a.Failure();
         c.SetLogActive(v);
         return InvokeOk();
       }},
      {"SelectedName", 29, kReadOnly, Get<std::string, &C::SelectedName>},
      {"Language", 30, kWriteOnly,
       [](C& c, ControlArgs& a) {
         int32_t v = 0;
         if (!a.Int32(0, &v)) return a.Failure();
         c.SetLanguage(v);
         return InvokeOk();
       }},
      {"PortCount", 33, kReadOnly, Get<int16_t, &C::PortCount>},
      {"SetHardware", 39, Args(4),
       [](C& c, ControlArgs& a) {
         int16_t interface_type = 0;
         int32_t board = 0, settings = 0, speed = 0;
         // The || chain ends at the first bad argument, and SetHardware runs only when all four
         // have converted. A speed of 0 converts but is refused with E_INVALIDARG as argument 4.
         if (!a.Int16(0, &interface_type) || !a.Int32(1, &board) || !a.Int32(2, &settings) ||
             !a.Int32(3, &speed) || !a.Check(3, speed > 0, "the bus speed must be positive")) {
           return a.Failure();
         }
         c.SetHardware(interface_type, board, settings, speed);
         return InvokeOk();
       }},
      {"CentralBalance", 42, Args(0), Run<&C::CentralBalance>},
      {"BalanceChannels", 43, Args(1),
       [](C& c, ControlArgs& a) {
         std::string list;
         if (!a.Text(0, &list)) return a.Failure();
         c.BalanceChannels(list);
         return InvokeOk();
       }},
      {"SetLocalParam", 44, Args(0), Run<&C::SetLocalParam>},
      {"SendAllParam", 45, Args(0), Run<&C::SendAllParam>},
      {"SetTrip", 47, Args(8),
       [](C& c, ControlArgs& a) {
         int16_t p = 0, n = 0, ch = 0, trip = 0;
         NodrexTrip value;
         // The trip is gathered in a local first, so a failure in a late argument, such as the
         // name, does not leave a half-written trip in the control.
         if (!Address(c, a, &p, &n, &ch) || !a.Int16(3, &trip) ||
             !a.Check(3, trip >= 0 && trip <= 3, "the trip is outside 0..3") ||
             !a.Int16(4, &value.type) || !a.Float(5, &value.level) ||
             !a.Float(6, &value.hysteresis) || !a.Text(7, &value.name)) {
           return a.Failure();
         }
         c.SetTrip(p, n, ch, trip, value);
         return InvokeOk();
       }},
      {"GetTrip", 48, Args(8),
       [](C& c, ControlArgs& a) {
         int16_t p = 0, n = 0, ch = 0, trip = 0;
         // Only arguments 0 to 3 are read. Places 4 to 7 are there to receive results, so what the
         // caller passed in them is not converted, but they must exist for the count of 8 to fit.
         if (!Address(c, a, &p, &n, &ch) || !a.Int16(3, &trip) ||
             !a.Check(3, trip >= 0 && trip <= 3, "the trip is outside 0..3")) {
           return a.Failure();
         }
         const NodrexTrip value = c.GetTrip(p, n, ch, trip);
         // The results go back through the caller's own argument list, and the call's return value
         // stays empty.
         a.Put(4, Variant(value.type));
         a.Put(5, Variant(value.level));
         a.Put(6, Variant(value.hysteresis));
         a.Put(7, Variant(value.name));
         return InvokeOk();
       }},
      {"FindChannel", 49, Args(4),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         if (!a.Int32(0, &id)) return a.Failure();
         int16_t p = 0, n = 0, ch = 0;
         const bool found = c.FindChannel(id, &p, &n, &ch);
         // An unknown id is a successful call that answers false. The three out arguments then
         // keep what the caller passed, so a host has to test the answer before using them.
         if (found) {
           a.Put(1, Variant(p));
           a.Put(2, Variant(n));
           a.Put(3, Variant(ch));
         }
         return InvokeOk(Variant(found));
       }},
      {"SelectDefaultInterface", 50, Args(0), Run<&C::SelectDefaultInterface>},
      {"ShowPropertyWindow", 51, Args(2),
       [](C& c, ControlArgs& a) {
         std::string title, channels;
         if (!a.Text(0, &title) || !a.Text(1, &channels)) return a.Failure();
         c.ShowPropertyWindow(title, channels);
         return InvokeOk();
       }},
      {"InUse", 52, Args(3, 4), Field<&NodrexChannelState::in_use>},
      {"Active", 53, Args(3, 4), Field<&NodrexChannelState::active>},
      {"MeasType", 54, Args(3, 4), Field<&NodrexChannelState::meas_type>},
      {"Gain", 55, Args(3, 4), Field<&NodrexChannelState::gain>},
      {"Value", 57, Args(3),
       [](C& c, ControlArgs& a) {
         int16_t p = 0, n = 0, ch = 0;
         // Goes through the control's Value method, not a field of the channel state, so Field
         // cannot serve this row.
         if (!Address(c, a, &p, &n, &ch)) return a.Failure();
         return InvokeOk(Variant(c.Value(p, n, ch)));
       }},
      {"Units", 58, Args(3, 4), Field<&NodrexChannelState::units>},
      {"Name", 60, Args(3, 4), Field<&NodrexChannelState::name>},
      {"Bridge", 61, Args(3, 4), Field<&NodrexChannelState::bridge>},
      {"KFac", 62, Args(3, 4), Field<&NodrexChannelState::kfac>},
      {"ChanID", 63, Args(3),
       [](C& c, ControlArgs& a) {
         int16_t p = 0, n = 0, ch = 0;
         if (!Address(c, a, &p, &n, &ch)) return a.Failure();
         return InvokeOk(Variant(c.ChanID(p, n, ch)));
       }},
      {"BalV", 64, Args(3, 4), WriteField<&NodrexChannelState::bal_v>},
      {"BUse", 65, Args(3, 4), Field<&NodrexChannelState::buse>},
      {"BalValue", 1002, Args(3, 4), Field<&NodrexChannelState::bal_value>},
      {"Enabled", 1003, kWriteOnly,
       [](C& c, ControlArgs& a) {
         bool v = false;
         if (!a.Bool(0, &v)) return a.Failure();
         c.SetEnabled(v);
         return InvokeOk();
       }},
      {"OperatingMode", 1005, kProperty,
       [](C& c, ControlArgs& a) {
         // Written out here because the new mode is converted as int32_t, while Int16Property
         // would limit it to 16 bits.
         if (a.IsGet()) return InvokeOk(Variant(c.OperatingMode()));
         int32_t v = 0;
         if (!a.Int32(0, &v)) return a.Failure();
         c.SetOperatingMode(v);
         return InvokeOk();
       }},
      {"DevType", 1010, Args(3, 4), Field<&NodrexChannelState::dev_type>},
      {"UnitsTx", 1012, Args(3, 4), Field<&NodrexChannelState::units_tx>},
      {"Lin", 1014, Args(4, 5),
       [](C& c, ControlArgs& a) {
         // The coefficient index comes before the value, so the counts are one higher than for the
         // other channel properties. Arguments (0, 2, 1, 1) read lin[1] of port 0, node 2, channel
         // 1, and a fifth argument writes it.
         int16_t p = 0, n = 0, ch = 0, index = 0;
         if (!Address(c, a, &p, &n, &ch) || !a.Int16(3, &index) ||
             !a.Check(3, index == 0 || index == 1, "the coefficient is 0 or 1")) {
           return a.Failure();
         }
         // The cast comes after the check for 0 or 1, so a negative index cannot turn into a huge
         // unsigned one.
         const auto at = static_cast<size_t>(index);
         if (a.size() == 4) return InvokeOk(Variant(c.State(p, n, ch).lin[at]));
         float v = 0;
         if (!a.Float(4, &v)) return a.Failure();
         (void)c.Edit(p, n, ch, [at, v](NodrexChannelState& s) { s.lin[at] = v; });
         return InvokeOk();
       }},
      {"BalUnits", 1016, Args(3), ReadField<&NodrexChannelState::bal_units>},
      {"GetControlData", 1018, Args(0),
       [](C& c, ControlArgs&) {
         // The data goes out as a SAFEARRAY of VT_UI1, which automation hosts see as an array of
         // bytes.
         return InvokeOk(Variant(SafeArray::FromVector(VT_UI1, c.GetControlData())));
       }},
      {"SettingsText", 1021, Args(3, 4),
       [](C& c, ControlArgs& a) {
         int16_t p = 0, n = 0, ch = 0;
         if (!Address(c, a, &p, &n, &ch)) return a.Failure();
         if (a.size() == 3) return InvokeOk(Variant(c.SettingsText(p, n, ch)));
         std::string text;
         if (!a.Text(3, &text)) return a.Failure();
         // Text that converts can still be refused by the control. Its HRESULT is passed on
         // unchanged, with a fixed text beside it.
         const HRESULT hr = c.SetSettingsText(p, n, ch, text);
         return SUCCEEDED(hr) ? InvokeOk() : InvokeFailed(hr, "the settings text is refused");
       }},
      {"Cancelled", 1022, kReadOnly, Get<bool, &C::Cancelled>},
      {"Interval", 1024, Args(3, 4), Field<&NodrexChannelState::interval_ms>},
      {"TareUseEx", kTareUseEx, Args(4), WriteField<&NodrexChannelState::tare_use>},
      {"CalcTareValueEx", kCalcTareValueEx, Args(4),
       [](C& c, ControlArgs& a) {
         int16_t p = 0, n = 0, ch = 0;
         double v = 0;
         // Read has no branch for double, which would fall into the text branch and not compile,
         // so the value is converted here and stored with its own Edit.
         if (!Address(c, a, &p, &n, &ch) || !a.Double(3, &v)) return a.Failure();
         (void)c.Edit(p, n, ch, [v](NodrexChannelState& s) { s.tare_value = v; });
         return InvokeOk();
       }},
  };
  // The span only points at the rows. They are static, so it stays valid after the return.
  return kRows;
}

}  // namespace

// The name must match a row exactly, including case. For an unknown name `dispid` is left
// unwritten.
HRESULT NodrexCtrl::GetIdOfName(const std::string& name, DispId* dispid) const {
  return MemberIdOfName(Members(), name, dispid);
}

// The row is found first, then the argument count is checked, and only then does the body convert
// arguments and touch the control.
InvokeResult NodrexCtrl::Invoke(DispId dispid, ArgumentList& args) {
  return InvokeMemberOf(Members(), *this, dispid, args);
}

}  // namespace mv
