/*
 * Presents simulated bus hardware of three modules and six channels, one of them an output, as a
 * control called by member name or dispatch id. Create builds the control and attaches it to the
 * simulation that polls it. Calls pass through the Members table, whose rows check the arguments
 * and hand over to methods that mostly belong to the shared base class. What this class adds is
 * its hardware list, the sampling interval in milliseconds and the channel description.
 */
#include "controls/busnet/gantner_ism_bridge.h"

#include "controls/busnet/module_member_rows.h"

namespace mv {

std::shared_ptr<GantnerIsmBridge> GantnerIsmBridge::Create(
    std::shared_ptr<BusnetSimulation> simulation) {
  auto control = std::make_shared<GantnerIsmBridge>(simulation);
  // Done here and not in the constructor, because the simulation keeps a weak pointer and that
  // needs an existing shared_ptr.
  simulation->Attach(control);
  return control;
}

// Describes the modules and channels that the base class starts with. The module number of a
// channel must be one of those listed in `modules`. `output` defaults to false, so only the last
// channel has to state it.
ModuleBlueprint GantnerIsmBridge::Hardware() {
  ModuleBlueprint hardware;
  hardware.modules = {{1, "ISM 101 (address 1)", 2}, {2, "e.bloxx A4 (address 2)", 2},
                      {3, "ISM 413 (address 3)", 2}};
  auto channel = [](int16_t module, const char* name, const char* units, const char* type,
                    double full_scale, bool output = false) {
    ModuleChannel c;
    c.module = module;
    c.name = name;
    c.units = units;
    c.type_name = type;
    c.full_scale = full_scale;
    c.output = output;
    // An output has no sampling interval and gets 0; measuring channels start at 100 ms, ten
    // samples a second.
    c.interval_ms = output ? 0 : 100;
    return c;
  };
  hardware.channels = {channel(1, "Force_1", "kN", "Bridge", 50),
                       channel(1, "Force_2", "kN", "Bridge", 50),
                       channel(2, "Temp_1", "°C", "Thermocouple", 120),
                       channel(2, "Temp_2", "°C", "Thermocouple", 120),
                       channel(2, "Volt_1", "V", "Voltage", 10),
                       channel(3, "Valve", "V", "Analog output", 10, true)};
  return hardware;
}

GantnerIsmBridge::GantnerIsmBridge(std::shared_ptr<BusnetSimulation> simulation)
    : ModuleNetworkCtrl(std::move(simulation), BusnetKind::kIsm, Hardware(), 1500) {}

// Negative intervals become 0, so -5 is stored as 0. This matters for direct callers, since the
// ChnInterval row refuses a negative value before it gets here.
void GantnerIsmBridge::SetChnInterval(int16_t index, int32_t interval_ms) {
  (void)EditChannel(index, [interval_ms](ModuleChannel& c) { c.interval_ms = std::max(0, interval_ms); });
}

void GantnerIsmBridge::SetChnDescription(int16_t index, const std::string& text) {
  (void)EditChannel(index, [&text](ModuleChannel& c) { c.description = text; });
}

std::span<const GantnerIsmBridge::Member> GantnerIsmBridge::Members() {
  using C = GantnerIsmBridge;
  using namespace module_rows;
  // The ids belong to this control alone and cannot be carried over from EGateCtrl: 0x60030040 is
  // IsChannelWritable here and IsChannelMeasuring there. Args(1) rows take one argument, Args(1,
  // 2) rows also accept a new value as the second. ChnName is therefore read-only in this table,
  // while ChnDescription can be written.
  static constexpr Member kRows[] = {
      {"ConnectState", 0x68030025, kReadOnly, ConnectStateRow<C>},
      {"ChnCount", 0x68030022, kReadOnly,
       [](C& c, ControlArgs&) { return InvokeOk(Variant(c.ChnCount())); }},
      {"ModuleState", 0x68030009, Args(1),
       [](C& c, ControlArgs& a) {
         int16_t module = 0;
         if (!a.Int16(0, &module)) return a.Failure();
         return InvokeOk(Variant(c.ModuleState(module)));
       }},
      {"ChnTypeName", 0x68030013, Args(1), Field<C, &ModuleChannel::type_name>},
      {"ChnValue", 0x68030015, Args(1), Value<C>},
      {"ChnModule", 0x68030016, Args(1), Field<C, &ModuleChannel::module>},
      {"ModuleCaption", 0x68030017, Args(1), Caption<C>},
      {"ChnDescription", 0x68030019, Args(1, 2), TextField<C, &ModuleChannel::description>},
      {"ChnUnits", 0x6803001C, Args(1), Field<C, &ModuleChannel::units>},
      {"ChnName", 0x6803001D, Args(1), Field<C, &ModuleChannel::name>},
      {"ChnInterval", 0x6803001E, Args(1, 2),
       [](C& c, ControlArgs& a) {
         int16_t index = 0;
         if (!Index(c, a, &index)) return a.Failure();
         // The number of arguments tells a read from a write: the index alone reads, the index and
         // an interval write.
         if (a.size() == 1) return InvokeOk(Variant(c.ChnInterval(index)));
         int32_t interval = 0;
         // The sign is tested only once the number has been read. Either failure leaves through
         // a.Failure() before the channel is touched, so a script that passes -1 gets an error and
         // not a silent 0.
         if (!a.Int32(1, &interval) || !a.Check(1, interval >= 0, "a negative interval")) {
           return a.Failure();
         }
         c.SetChnInterval(index, interval);
         return InvokeOk();
       }},
      {"ChnID", 0x6803001F, Args(1), Field<C, &ModuleChannel::id>},
      {"ChnPostcommaDigits", 0x6803007D, Args(1), Field<C, &ModuleChannel::postcomma_digits>},
      {"ChnDigits", 0x6803007E, Args(1), Field<C, &ModuleChannel::digits>},
      {"WindowCancelled", 0x40030006, kReadOnly, WindowCancelledRow<C>},
      {"SelectedModule", 0x40030007, kWriteOnly,
       [](C& c, ControlArgs& a) {
         int32_t module = 0;
         if (!a.Int32(0, &module)) return a.Failure();
         c.SetSelectedModule(module);
         return InvokeOk();
       }},
      {"SelectedChannel", 0x40030008, kWriteOnly, SelectedChannelRow<C>},
      {"RemoveModule", 0x6003002C, Args(1),
       [](C& c, ControlArgs& a) {
         int32_t module = 0;
         if (!a.Int32(0, &module)) return a.Failure();
         // The caller gets an empty success whatever RemoveModule did.
         c.RemoveModule(module);
         return InvokeOk();
       }},
      {"ChannelIndex", 0x6003003F, Args(1), IndexOf<C>},
      {"IsChannelWritable", 0x60030040, Args(1), Ask<C, &ModuleNetworkCtrl::IsChannelWritable>},
      {"IsChannelMeasuring", 0x60030041, Args(1), Ask<C, &ModuleNetworkCtrl::IsChannelMeasuring>},
      {"SetChannelOutput", 0x60030042, Args(2), Output<C>},
      {"ChannelTara", 0x60030043, Args(1),
       [](C& c, ControlArgs& a) {
         // Takes a channel id, as the balance rows do, and not the channel index that ChnValue or
         // ChnInterval expect. The ChannelIndex and ChnID rows translate between the two.
         int32_t id = 0;
         if (!a.Int32(0, &id)) return a.Failure();
         return InvokeOk(Variant(c.ChannelTara(id)));
       }},
      {"RequestBusscan", 0x60030046, Args(0), RequestBusscanRow<C>},
      {"ShowNetworkWindow", 0x60030047, Args(1), ShowWindowRow<C, &C::ShowNetworkWindow>},
      {"HasPropertyWindowOpen", 0x6003004A, Args(0), HasPropertyWindowOpenRow<C>},
      {"ChannelBalance", 0x60030063, Args(2),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         int16_t mode = 0;
         // Both arguments must be readable before anything is balanced; the id comes first, the
         // mode second. The Variant then carries the answer of BalanceChannel, so a refused
         // balance is a normal result and not a failed call.
         if (!a.Int32(0, &id) || !a.Int16(1, &mode)) return a.Failure();
         return InvokeOk(Variant(c.BalanceChannel(id, mode)));
       }},
      {"CanBalanceChannel", 0x60030097, Args(2),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         int16_t mode = 0;
         if (!a.Int32(0, &id) || !a.Int16(1, &mode)) return a.Failure();
         return InvokeOk(Variant(c.CanBalanceChannel(id, mode)));
       }},
      {"IsGettingConfiguration", 0x600300B0, Args(0), IsGettingConfigurationRow<C>},
  };
  return kRows;
}

// Looks in the table that Invoke runs from, so a new row becomes reachable by name and by id at
// once.
HRESULT GantnerIsmBridge::GetIdOfName(const std::string& name, DispId* dispid) const {
  return MemberIdOfName(Members(), name, dispid);
}

InvokeResult GantnerIsmBridge::Invoke(DispId dispid, ArgumentList& args) {
  return InvokeMemberOf(Members(), *this, dispid, args);
}

}  // namespace mv
