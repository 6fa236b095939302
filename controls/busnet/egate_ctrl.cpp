/*
 * Presents a simulated controller with two modules and five channels as a control that is called
 * by member name or dispatch id. Create builds it and attaches it to the simulation, whose Poll
 * then moves it. GetIdOfName turns a name into an id and Invoke runs the matching row of the
 * Members table, which reads the arguments and calls the ordinary methods. Channel data is changed
 * through the base class's EditChannel, while the control's own texts and numbers sit behind the
 * inherited mutex_.
 */
#include "controls/busnet/egate_ctrl.h"

#include <cmath>

#include "controls/busnet/module_member_rows.h"

namespace mv {

std::shared_ptr<EGateCtrl> EGateCtrl::Create(std::shared_ptr<BusnetSimulation> simulation) {
  auto control = std::make_shared<EGateCtrl>(simulation);
  // Attaching needs a shared_ptr to the finished object, which the constructor cannot supply. A
  // control made without Create is therefore not polled unless its maker attaches it. The
  // simulation must not be null.
  simulation->Attach(control);
  return control;
}

// The fixed set of modules and channels handed to the base class. A channel names its module by
// number, so the numbers in both lists must match; 0 stands for the controller itself and has no
// module entry. The controller's channel has to stay first, because callers expect it at index 1.
ModuleBlueprint EGateCtrl::Hardware() {
  ModuleBlueprint hardware;
  hardware.modules = {{1, "Q.bloxx A101 (UART 1)", 2}, {2, "Q.bloxx A107 (UART 2)", 2}};
  auto channel = [](int16_t module, const char* name, const char* units, const char* type,
                    double full_scale) {
    ModuleChannel c;
    c.module = module;
    c.name = name;
    c.units = units;
    c.type_name = type;
    c.full_scale = full_scale;
    // At 10 Hz, PeriodMs gives 1000 / 10 = 100 ms between samples.
    c.rate_hz = 10;
    return c;
  };
  hardware.channels = {channel(0, "Controller_Temp", "°C", "System", 60),
                       channel(1, "Strain_1", "µm/m", "Bridge", 2000),
                       channel(1, "Strain_2", "µm/m", "Bridge", 2000),
                       channel(2, "Pressure", "bar", "Voltage", 250),
                       channel(2, "Flow", "l/min", "Current", 40)};
  return hardware;
}

EGateCtrl::EGateCtrl(std::shared_ptr<BusnetSimulation> simulation)
    : ModuleNetworkCtrl(std::move(simulation), BusnetKind::kEGate, Hardware(), 2000) {
  // The base class is complete by now, so its mutex can be taken; ident_ is then set under the
  // same rule as everywhere else.
  MutexLock<Mutex> lock(mutex_);
  ident_ = "192.168.100.10";
}

// Writes a getter and a setter for one guarded text. The getter returns a copy made under the
// lock, so no caller keeps a reference into data that another thread may change.
#define MV_EGATE_TEXT(Get, Set, field)          \
  std::string EGateCtrl::Get() const {          \
    MutexLock<Mutex> lock(mutex_);              \
    return field;                               \
  }                                             \
  void EGateCtrl::Set(const std::string& text) { \
    MutexLock<Mutex> lock(mutex_);              \
    field = text;                               \
  }
MV_EGATE_TEXT(ControllerType, SetControllerType, controller_type_)
MV_EGATE_TEXT(Location, SetLocation, location_)
MV_EGATE_TEXT(ControllerIdent, SetControllerIdent, ident_)
#undef MV_EGATE_TEXT

std::string EGateCtrl::TextSetting(int position) const {
  MutexLock<Mutex> lock(mutex_);
  // Positions outside 0 to 3 read as an empty text, and the setter ignores them.
  return position >= 0 && position < 4 ? texts_[static_cast<size_t>(position)] : "";
}

void EGateCtrl::SetTextSetting(int position, const std::string& text) {
  MutexLock<Mutex> lock(mutex_);
  if (position >= 0 && position < 4) texts_[static_cast<size_t>(position)] = text;
}

int16_t EGateCtrl::DeviceNumber() const {
  MutexLock<Mutex> lock(mutex_);
  return device_number_;
}

void EGateCtrl::SetDeviceNumber(int16_t number) {
  MutexLock<Mutex> lock(mutex_);
  device_number_ = number;
}

// The function given to EditChannel holds `name` by reference, so it must run before this call
// returns. The result is dropped, so the caller does not learn whether the channel was changed.
// The two setters below drop it too.
void EGateCtrl::SetChnName(int16_t index, const std::string& name) {
  (void)EditChannel(index, [&name](ModuleChannel& c) { c.name = name; });
}

void EGateCtrl::SetChnDescription(int16_t index, const std::string& text) {
  (void)EditChannel(index, [&text](ModuleChannel& c) { c.description = text; });
}

void EGateCtrl::SetChnRate(int16_t index, float rate_hz) {
  // NaN, infinity, zero and negative rates all become 0, for which PeriodMs returns 0 instead of
  // dividing. A rate of 50 Hz gives a period of 20 ms.
  const float rate = std::isfinite(rate_hz) && rate_hz > 0 ? rate_hz : 0;
  (void)EditChannel(index, [rate](ModuleChannel& c) { c.rate_hz = rate; });
}

// Only counts the call. The channel edits themselves were already made by SetChnName,
// SetChnDescription and SetChnRate.
void EGateCtrl::ApplyChannelSettings() {
  MutexLock<Mutex> lock(mutex_);
  ++applied_;
}

int32_t EGateCtrl::AppliedSettings() const {
  MutexLock<Mutex> lock(mutex_);
  return applied_;
}

// A refused channel does not stop the others: with three ids of which the second fails, the result
// is 2. An id listed twice is balanced twice and can count twice.
int32_t EGateCtrl::BalanceChannels(const std::vector<int32_t>& ids, int16_t mode) {
  int32_t done = 0;
  for (const int32_t id : ids) done += BalanceChannel(id, mode) ? 1 : 0;
  return done;
}

// All or nothing, unlike BalanceChannels: a single unsuitable channel gives false, and so does an
// empty list.
bool EGateCtrl::CanBalanceChannels(const std::vector<int32_t>& ids, int16_t mode) const {
  for (const int32_t id : ids) {
    if (!CanBalanceChannel(id, mode)) return false;
  }
  return !ids.empty();
}

std::span<const EGateCtrl::Member> EGateCtrl::Members() {
  using C = EGateCtrl;
  using namespace module_rows;
  // Each row holds a name, its dispatch id, the accepted form of call and the handler. Callers
  // depend on names and ids, so both must stay as they are, and an id may occur only once in the
  // table. The lambdas capture nothing and get the control as an argument, which lets one constant
  // table serve every instance.
  static constexpr Member kRows[] = {
      {"ChnTypeName", 0x68030000, Args(1), Field<C, &ModuleChannel::type_name>},
      {"ChnValue", 0x68030002, Args(1),
       [](C& c, ControlArgs& a) {
         int16_t index = 0;
         if (!Index(c, a, &index)) return a.Failure();
         // The cast decides the type that the caller finds in the Variant: a float, not a double.
         return InvokeOk(Variant(static_cast<float>(c.ChnValue(index))));
       }},
      {"ModuleCaption", 0x68030004, Args(1), Caption<C>},
      {"ChnRate", 0x68030006, Args(1, 2),
       [](C& c, ControlArgs& a) {
         int16_t index = 0;
         if (!Index(c, a, &index)) return a.Failure();
         // One argument reads the rate, a second one sets it. An unusable rate is not refused
         // here; SetChnRate turns it into 0.
         if (a.size() == 1) return InvokeOk(Variant(c.ChnRate(index)));
         float rate = 0;
         if (!a.Float(1, &rate)) return a.Failure();
         c.SetChnRate(index, rate);
         return InvokeOk();
       }},
      {"ChnModule", 0x68030007, Args(1), Field<C, &ModuleChannel::module>},
      {"ChnDescription", 0x68030008, Args(1, 2), TextField<C, &ModuleChannel::description>},
      {"ChnUnits", 0x6803000D, Args(1), Field<C, &ModuleChannel::units>},
      {"ChnID", 0x6803000E, Args(1), Field<C, &ModuleChannel::id>},
      {"ChnName", 0x6803000F, Args(1, 2), TextField<C, &ModuleChannel::name>},
      {"ControllerType", 0x6803001A, kReadOnly,
       [](C& c, ControlArgs&) { return InvokeOk(Variant(c.ControllerType())); }},
      {"TextSetting1", 0x6803001B, kProperty, TextSettingRow<0>},
      {"TextSetting2", 0x6803001C, kProperty, TextSettingRow<1>},
      {"TextSetting3", 0x6803001D, kProperty, TextSettingRow<2>},
      {"TextSetting4", 0x6803001E, kProperty, TextSettingRow<3>},
      {"ControllerIdent", 0x6803001F, kReadOnly,
       [](C& c, ControlArgs&) { return InvokeOk(Variant(c.ControllerIdent())); }},
      {"ChnCount", 0x68030020, kReadOnly,
       [](C& c, ControlArgs&) { return InvokeOk(Variant(static_cast<int32_t>(c.ChnCount()))); }},
      {"ConnectState", 0x68030021, kReadOnly, ConnectStateRow<C>},
      {"ChnPostcommaDigits", 0x6803006E, Args(1), Field<C, &ModuleChannel::postcomma_digits>},
      {"ChnDigits", 0x6803006F, Args(1), Field<C, &ModuleChannel::digits>},
      {"Location", 0x680300A4, kReadOnly,
       [](C& c, ControlArgs&) { return InvokeOk(Variant(c.Location())); }},
      {"ScanProgress", 0x680300B5, kReadOnly,
       [](C& c, ControlArgs&) { return InvokeOk(Variant(c.ScanProgress())); }},
      {"WindowCancelled", 0x40030001, kReadOnly, WindowCancelledRow<C>},
      {"DeviceNumber", 0x40030012, kWriteOnly,
       [](C& c, ControlArgs& a) {
         int16_t number = 0;
         if (!a.Int16(0, &number)) return a.Failure();
         c.SetDeviceNumber(number);
         return InvokeOk();
       }},
      {"SelectedChannel", 0x40030018, kWriteOnly, SelectedChannelRow<C>},
      {"HasPropertyWindowOpen", 0x60030022, Args(0), HasPropertyWindowOpenRow<C>},
      {"ApplyChannelSettings", 0x60030024, Args(0),
       [](C& c, ControlArgs&) {
         c.ApplyChannelSettings();
         return InvokeOk();
       }},
      {"ShowControllerWindow", 0x60030026, Args(1), ShowWindowRow<C, &C::ShowControllerWindow>},
      {"RequestBusscan", 0x6003002D, Args(0), RequestBusscanRow<C>},
      {"IsChannelWritable", 0x6003003A, Args(1), Ask<C, &ModuleNetworkCtrl::IsChannelWritable>},
      {"SetChannelOutput", 0x6003003B, Args(2), Output<C>},
      {"ChannelIndex", 0x6003003C, Args(1), IndexOf<C>},
      {"IsChannelMeasuring", 0x60030040, Args(1), Ask<C, &ModuleNetworkCtrl::IsChannelMeasuring>},
      {"IsGettingConfiguration", 0x600300A0, Args(0), IsGettingConfigurationRow<C>},
  };
  return kRows;
}

// Uses the same table as Invoke, so an id found here is one that Invoke knows.
HRESULT EGateCtrl::GetIdOfName(const std::string& name, DispId* dispid) const {
  return MemberIdOfName(Members(), name, dispid);
}

InvokeResult EGateCtrl::Invoke(DispId dispid, ArgumentList& args) {
  return InvokeMemberOf(Members(), *this, dispid, args);
}

}  // namespace mv
