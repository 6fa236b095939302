/*
 * Implements the control's member dispatch, its bus scan and its property windows. Invoke looks in
 * Members first and then in the table of channel settings. Methods whose names end in Locked
 * expect the caller to hold mutex_; events they produce are collected and raised after the lock is
 * released, so a receiver can call the control again. A scan brings config_ in line with the rack
 * the bus reports and keeps the settings of modules that are unchanged.
 */
#include "controls/measuring_system/tr5120_ctrl.h"

#include <algorithm>
#include <cmath>

#include "controls/core/property_frame_opener.h"
#include "controls/measuring_system/system_config_codec.h"
#include "controls/measuring_system/tr5120_channel_view.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "controls/measuring_system/tr5120_system_view.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

using namespace tr5120;

// The same types to which UnitCodeOf gives the unit m/m.
bool IsStrain(int16_t type) { return (type >= 5 && type <= 9) || type == 18; }

// Expects the address in arguments 0 to 3 and stops at the first one that cannot be read; the
// caller then returns a.Failure().
bool ReadAt(ControlArgs& a, ChannelAt* at) {
  return a.Int16(0, &at->port) && a.Int16(1, &at->address) && a.Int16(2, &at->channel) &&
         a.Int16(3, &at->mux);
}

Variant Bytes(const std::vector<uint8_t>& bytes) {
  return Variant(SafeArray::FromVector(VT_UI1, bytes));
}

// Fits the VT_I2 settings only; the interval can reach 1e9 and is read as int32_t instead.
int16_t I2Of(const SettingValues& values, DispId dispid) {
  return static_cast<int16_t>(SettingNumber(values, dispid));
}

// Port 1, address 3 gives "B3", the form that ConfirmCardLocations parses.
std::string PlaceText(ModuleAt at) {
  return std::string(1, static_cast<char>('A' + at.port)) + std::to_string(at.address);
}

}  // namespace

std::shared_ptr<Tr5120Ctrl> Tr5120Ctrl::Create(std::shared_ptr<ModularBus> bus) {
  auto control = std::make_shared<Tr5120Ctrl>(bus);
  // ShowPropertyPage gets its shared pointer for the views from self_, so it is set before the bus
  // learns of the control.
  control->self_ = control;
  bus->Attach(control);
  return control;
}

// Packs an address into bit fields: the top byte of `source`, bit 23 set, the driver place from
// bit 18, the port at bit 16, the address from bit 8, the channel from bit 5 and the sub-channel
// in the low five bits. With source 0, driver 2, port 1, address 3, channel 2 and mux 5 the result
// is 0x00850345. Each part is masked to its field, so larger values wrap: driver numbers 1 and 5
// share place 0.
int32_t Tr5120Ctrl::ChannelIdOf(uint32_t source, int16_t driver_number, const ChannelAt& at) {
  const uint32_t place = driver_number > 0 ? static_cast<uint32_t>(driver_number - 1) & 3u : 0u;
  return static_cast<int32_t>((source & 0xFF000000u) | 0x00800000u | (place << 18) |
                              (static_cast<uint32_t>(at.port & 1) << 16) |
                              (static_cast<uint32_t>(at.address & 15) << 8) |
                              (static_cast<uint32_t>(at.channel & 7) << 5) |
                              static_cast<uint32_t>(at.mux & 31));
}

SystemConfig Tr5120Ctrl::Config() const {
  // The copy is made under the lock, so the caller can read it at leisure without seeing later
  // changes.
  Lock lock(mutex_);
  return config_;
}

int Tr5120Ctrl::local_param_calls() const {
  Lock lock(mutex_);
  return local_param_calls_;
}

int Tr5120Ctrl::send_all_calls() const {
  Lock lock(mutex_);
  return send_all_calls_;
}

bool Tr5120Ctrl::ScanBus(const std::vector<int16_t>& used, int16_t preferred) {
  Events events;
  bool found = false;
  {
    Lock lock(mutex_);
    found = ScanLocked(used, preferred, &events);
  }
  RaiseAll(events);
  return found;
}

void Tr5120Ctrl::RaiseAll(const Events& events) {
  for (const auto& [dispid, args] : events) RaiseEvent(dispid, args);
}

// The pointer leads into config_.channels: use it only while the lock is held and before its
// module is removed or replaced.
ChannelConfig* Tr5120Ctrl::ChannelLocked(const ChannelAt& at) {
  const auto it = config_.channels.find(at);
  return it == config_.channels.end() ? nullptr : &it->second;
}

int32_t Tr5120Ctrl::IdLocked(const ChannelAt& at) const {
  // Computed on each call, because the identifier changes with the publisher and the driver
  // number. Without a publisher the source part is 0.
  const auto publisher = bus_->publisher();
  return ChannelIdOf(publisher != nullptr ? publisher->source_id() : 0, config_.driver_number, at);
}

// Picks a system, then adapts config_ to its rack. A `preferred` number is taken or the scan
// fails; otherwise the present system is kept if it is free and on the bus, else the first free
// one is chosen. A false return leaves config_ unchanged.
bool Tr5120Ctrl::ScanLocked(const std::vector<int16_t>& used, int16_t preferred,
                            Events* events) {
  const auto is_used = [&](int16_t d) { return std::find(used.begin(), used.end(), d) != used.end(); };
  int16_t chosen = 0;
  SimRack rack;
  if (preferred != 0) {
    if (is_used(preferred) || !bus_->Inspect(preferred, &rack)) return false;
    chosen = preferred;
  } else if (config_.driver_number > 0 && !is_used(config_.driver_number) &&
      bus_->Inspect(config_.driver_number, &rack)) {
    chosen = config_.driver_number;
  } else {
    for (int16_t d : bus_->DriverNumbers()) {
      if (!is_used(d) && bus_->Inspect(d, &rack)) {
        chosen = d;
        break;
      }
    }
  }
  if (chosen == 0) return false;
  if (chosen != config_.driver_number) {
    // Settings belong to one system, so nothing carries over to another, even where both have the
    // same module at the same place.
    config_ = SystemConfig{};
    config_.driver_number = chosen;
    last_status_ = -1;
  }
  // The places are collected first because RemoveModule erases from the map this loop walks, which
  // would invalidate its iterator.
  std::vector<ModuleAt> gone;
  for (const auto& [at, module] : config_.modules) {
    if (!rack.modules.contains(at)) gone.push_back(at);
  }
  for (const ModuleAt& at : gone) RemoveModule(&config_, at);
  for (const auto& [at, module] : rack.modules) {
    const auto it = config_.modules.find(at);
    // The same code and type count as the same module: its channels keep their settings and only
    // the slot is updated. A difference in either gives fresh channels.
    if (it != config_.modules.end() && it->second.code == module.code &&
        it->second.type == module.type) {
      it->second.slot = module.slot;
      continue;
    }
    PutModule(&config_, at, {module.code, module.type, module.slot});
  }
  // Queued after each successful scan, changed or not; a rack of three modules reports "3
  // modules".
  events->push_back({kEventBusScanComplete,
                     {{Variant(std::to_string(rack.modules.size()) + " modules"), false}}});
  return true;
}

// Compares the configuration with the rack and returns "0" if they agree or the system cannot be
// inspected, else "1" and the differing places, such as "1A3;B0". A module that only changed its
// slot is not listed.
std::string Tr5120Ctrl::CardLocationsLocked() const {
  SimRack rack;
  if (!bus_->Inspect(config_.driver_number, &rack)) return "0";
  std::string moved;
  for (const auto& [at, module] : config_.modules) {
    const auto it = rack.modules.find(at);
    if (it != rack.modules.end() && it->second.code == module.code && it->second.type == module.type) {
      continue;
    }
    moved += (moved.empty() ? "" : ";") + PlaceText(at);
  }
  // The first loop covers the places in the configuration, this one those found only in the rack,
  // so no place is listed twice.
  for (const auto& [at, module] : rack.modules) {
    if (!config_.modules.contains(at)) moved += (moved.empty() ? "" : ";") + PlaceText(at);
  }
  return moved.empty() ? "0" : "1" + moved;
}

// Adds up the values per second of the channels in use: an interval of 10 adds 100, one of 1000
// adds 1. Channels with interval 0 or without an input type add nothing. The event is queued only
// when the sum is above the capacity, not when it is equal.
void Tr5120Ctrl::CheckOverloadLocked(Events* events) {
  SimRack rack;
  if (!bus_->Inspect(config_.driver_number, &rack)) return;
  double per_second = 0;
  for (const auto& [at, ch] : config_.channels) {
    const int32_t interval = static_cast<int32_t>(SettingNumber(ch.values, kMeasInterval));
    if (ch.in_use && interval > 0 && I2Of(ch.values, kMeasType) != kMeasNone) {
      per_second += 1000.0 / interval;
    }
  }
  if (per_second > rack.capacity_per_second) events->push_back({kEventBusOverload, {}});
}

float Tr5120Ctrl::ValueAt(const SimRack& rack, const ChannelAt& at, const ChannelConfig& ch,
                          FileTime t) const {
  const double f = rack.SignalOf(at).At(t);
  const int16_t type = I2Of(ch.values, kMeasType);
  // Each range step divides by ten, and codes outside 0 to 3 are clamped. With range 2 a signal of
  // 0.5 gives 0.5 * 10 * 0.01 = 0.05. Only the last branch below uses this factor.
  const double range_scale = std::pow(10.0, -std::clamp<int>(I2Of(ch.values, kRange), 0, 3));
  // The branches group the types much as UnitCodeOf does; a type moved in one place has to move in
  // the other, or its value no longer fits its unit.
  double v = 0;
  if (type == kMeasDigitalIn) {
    // The input reads as 1 only above 0.1; a signal of exactly 0.1 or less, negative ones
    // included, reads as 0.
    v = f > 0.1 ? 1 : 0;
  } else if (IsStrain(type)) {
    v = f * 1e-3;
  } else if (type == 20 || type == 21 || type == 37 || type == 38 || type == 50) {
    v = f * 0.1;
  } else if (type == 4 || (type >= 10 && type <= 17)) {
    // Centred on 20, so a signal between -1 and 1 gives 15 to 25.
    v = 20 + 5 * f;
  } else if (type == 2) {
    v = f * 0.02;
  } else if (type == 3) {
    v = 50 + 50 * f;
  } else if (type == 19) {
    v = 120 + f;
  } else {
    v = f * 10 * range_scale;
  }
  return static_cast<float>(v);
}

// ---- dispatch ----------------------------------------------------------------

namespace {

using C = Tr5120Ctrl;

InvokeResult Small(int16_t value) { return InvokeOk(Variant(value)); }

}  // namespace

// The DISPID is a template argument, so each row of the member table can name a function of its
// own without capturing anything. The events are raised once ChannelProperty has returned.
template <DispId kDispId>
InvokeResult Tr5120Ctrl::ChannelMember(Tr5120Ctrl& c, ControlArgs& a) {
  Events events;
  InvokeResult r = c.ChannelProperty(kDispId, a, &events);
  c.RaiseAll(events);
  return r;
}

template <DispId kDispId>
InvokeResult Tr5120Ctrl::ModuleMember(Tr5120Ctrl& c, ControlArgs& a) {
  return c.ModuleProperty(kDispId, a);
}

template <DispId kDispId>
InvokeResult Tr5120Ctrl::BalanceMember(Tr5120Ctrl& c, ControlArgs& a) {
  Events events;
  InvokeResult r = c.BalanceList(kDispId, a, &events);
  c.RaiseAll(events);
  return r;
}

// GetIdOfName searches these rows by name and Invoke by DISPID, so a row added here becomes
// reachable both ways.
std::span<const Tr5120Ctrl::Member> Tr5120Ctrl::Members() {
  static constexpr Member kRows[] = {
      {"DevicePort", kDevicePort, kProperty,
       [](C& c, ControlArgs& a) { return c.Cursor(&c.device_port_, a); }},
      {"BusSpeed", kBusSpeed, kReadOnly,
       [](C&, ControlArgs&) { return InvokeOk(Variant(int32_t{1000000})); }},
      {"MaxDevices", kMaxDevices, kReadOnly, [](C&, ControlArgs&) { return Small(kTr5120Addresses); }},
      {"DeviceAddress", kDeviceAddress, kProperty,
       [](C& c, ControlArgs& a) { return c.Cursor(&c.device_address_, a); }},
      {"DeviceChannel", kDeviceChannel, kProperty,
       [](C& c, ControlArgs& a) { return c.Cursor(&c.device_channel_, a); }},
      {"ChannelCount", kChannelCount, kReadOnly,
       [](C& c, ControlArgs&) {
         Lock lock(c.mutex_);
         // Counts the channels in use, not all those the modules have.
         const auto n = std::count_if(c.config_.channels.begin(), c.config_.channels.end(),
                                      [](const auto& e) { return e.second.in_use; });
         return Small(static_cast<int16_t>(n));
       }},
      {"DriverNumber", kDriverNumber, kReadOnly,
       [](C& c, ControlArgs&) {
         Lock lock(c.mutex_);
         return Small(c.config_.driver_number);
       }},
      {"LanguageID", kLanguageId, kProperty,
       [](C& c, ControlArgs& a) {
         Lock lock(c.mutex_);
         if (a.IsGet()) return InvokeOk(Variant(c.language_));
         if (!a.Int32(0, &c.language_)) return a.Failure();
         return InvokeOk();
       }},
      {"MaxPort", kMaxPort, kReadOnly, [](C&, ControlArgs&) { return Small(kTr5120Ports); }},
      {"CentralBalance", kCentralBalance, Args(0), BalanceMember<kCentralBalance>},
      {"BalanceChannels", kBalanceChannels, Args(1), BalanceMember<kBalanceChannels>},
      {"SetLocalParam", kSetLocalParam, Args(0),
       [](C& c, ControlArgs&) {
         Lock lock(c.mutex_);
         // Stays set until SendAllParam is called; a second call before that changes only the
         // counter.
         c.in_batch_ = true;
         ++c.local_param_calls_;
         return InvokeOk();
       }},
      {"SendAllParam", kSendAllParam, Args(0),
       [](C& c, ControlArgs&) {
         Events events;
         {
           Lock lock(c.mutex_);
           // Ends the batch begun by SetLocalParam. The bus load is then checked once, against the
           // settings as they stand now.
           c.in_batch_ = false;
           ++c.send_all_calls_;
           c.CheckOverloadLocked(&events);
         }
         c.RaiseAll(events);
         return InvokeOk();
       }},
      // The identifier goes in; true and the four address parts come back
      // for a channel of this system in use.
      {"GetChannelAddress", kGetChannelAddress, Args(5),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         if (!a.Int32(0, &id)) return a.Failure();
         Lock lock(c.mutex_);
         // Identifiers are not stored, so each channel in use has its own computed and compared
         // until one matches. If none does, the four address arguments are left as they were.
         for (const auto& [at, ch] : c.config_.channels) {
           if (!ch.in_use || c.IdLocked(at) != id) continue;
           a.Put(1, Variant(at.port));
           a.Put(2, Variant(at.address));
           a.Put(3, Variant(at.channel));
           a.Put(4, Variant(at.mux));
           return InvokeOk(Variant(true));
         }
         return InvokeOk(Variant(false));
       }},
      {"SelectDefaultInterface", kSelectDefaultInterface, Args(0),
       [](C& c, ControlArgs&) {
         Lock lock(c.mutex_);
         c.interface_selected_ = true;
         return InvokeOk();
       }},
      {"ShowPropertyPage", kShowPropertyPage, Args(2), [](C& c, ControlArgs& a) {
         std::string title, target;
         if (!a.Text(0, &title) || !a.Text(1, &target)) return a.Failure();
         return c.ShowPropertyPage(title, target);
       }},
      {"ChannelInUse", kChannelInUse, Args(4, 5), ChannelMember<kChannelInUse>},
      {"Value", kValue, Args(4), ChannelMember<kValue>},
      {"DatashareAddress", kDatashareAddress, Args(4), ChannelMember<kDatashareAddress>},
      {"Activated", kActivated, kProperty,
       [](C& c, ControlArgs& a) {
         Lock lock(c.mutex_);
         if (a.IsGet()) return InvokeOk(Variant(c.activated_));
         if (!a.Bool(0, &c.activated_)) return a.Failure();
         return InvokeOk();
       }},
      {"LinFactor", kLinFactor, Args(5, 6), ChannelMember<kLinFactor>},
      {"SetControlData", kSetControlData, Args(1),
       [](C& c, ControlArgs& a) { return c.SetControlData(a.Value(0)); }},
      {"GetControlData", kGetControlData, kReadOnly,
       [](C& c, ControlArgs&) {
         // Encoding under the lock keeps the modules and channels in the array consistent with
         // each other.
         Lock lock(c.mutex_);
         return InvokeOk(Bytes(EncodeControlData(c.config_)));
       }},
      {"GetTrip", kGetTrip, Args(10), ChannelMember<kGetTrip>},
      {"SettingsText", kSettingsText, Args(4, 5), ChannelMember<kSettingsText>},
      {"DialogCancelled", kDialogCancelled, kReadOnly,
       [](C& c, ControlArgs&) {
         Lock lock(c.mutex_);
         return InvokeOk(Variant(c.dialog_cancelled_));
       }},
      {"ChannelAddressList", kChannelAddressList, kReadOnly,
       [](C& c, ControlArgs&) {
         Lock lock(c.mutex_);
         // Four bytes per channel in use, in address order and without a count: channels (0,3,2,0)
         // and (1,0,1,5) give 0,3,2,0,1,0,1,5. The length divided by four is the number of
         // channels.
         std::vector<uint8_t> list;
         for (const auto& [at, ch] : c.config_.channels) {
           if (!ch.in_use) continue;
           for (int16_t part : {at.port, at.address, at.channel, at.mux}) {
             list.push_back(static_cast<uint8_t>(part));
           }
         }
         return InvokeOk(Bytes(list));
       }},
      {"ModuleText", kModuleText, Args(2), ModuleMember<kModuleText>},
      {"ModuleSerial", kModuleSerial, Args(2), ModuleMember<kModuleSerial>},
      {"ModulePresent", kModulePresent, Args(2, 3), ModuleMember<kModulePresent>},
      {"TareChannels", kTareChannels, Args(1), BalanceMember<kTareChannels>},
      {"CheckCardLocations", kCheckCardLocations, Args(0),
       [](C& c, ControlArgs&) {
         // The text is taken out of the locked scope so that the event is raised without the lock.
         // The caller gets the result only through that event.
         std::string text;
         {
           Lock lock(c.mutex_);
           text = c.CardLocationsLocked();
         }
         c.RaiseEvent(kEventCheckCardLocationsComplete, {{Variant(text), false}});
         return InvokeOk();
       }},
      {"ConfirmCardLocations", kConfirmCardLocations, Args(1),
       [](C& c, ControlArgs& a) {
         std::string text;
         if (!a.Text(0, &text)) return a.Failure();
         c.ConfirmCardLocations(text);
         return InvokeOk();
       }},
      {"MaxChannels", kMaxChannels, kReadOnly, [](C&, ControlArgs&) { return Small(kTr5120Channels); }},
      {"MaxMux", kMaxMux, kReadOnly, [](C&, ControlArgs&) { return Small(kTr5120Mux); }},
      {"CardSlotNumber", kCardSlotNumber, Args(2), ModuleMember<kCardSlotNumber>},
      {"GetScaling", kGetScaling, Args(8), ChannelMember<kGetScaling>},
      {"SetScaling", kSetScaling, Args(8), ChannelMember<kSetScaling>},
      {"ModuleType", kModuleType, Args(2), ModuleMember<kModuleType>},
      {"ModuleCode", kModuleCode, Args(2), ModuleMember<kModuleCode>},
      {"SetOutput", kSetOutput, Args(5),
       [](C& c, ControlArgs& a) {
         ChannelAt at;
         float value = 0;
         if (!ReadAt(a, &at) || !a.Float(4, &value)) return a.Failure();
         Lock lock(c.mutex_);
         ChannelConfig* ch = c.ChannelLocked(at);
         // The null test must come first, since an address without a channel yields no settings to
         // look at.
         if (ch == nullptr || !ch->in_use || I2Of(ch->values, kMeasType) != kMeasDigitalOut) {
           return InvokeFailed(E_INVALIDARG, "the channel is no output in use");
         }
         // Outputs are on or off: 0.3 and -1 both store 1.
         c.outputs_[at] = value != 0 ? 1.0f : 0.0f;
         return InvokeOk();
       }},
      {"ModuleState", kModuleState, Args(2), ModuleMember<kModuleState>},
      // True retrieves the values held while the cable was off (published
      // on the next poll), false drops them.
      {"RetrieveBufferedData", kRetrieveBufferedData, Args(1),
       [](C& c, ControlArgs& a) {
         bool accept = false;
         if (!a.Bool(0, &accept)) return a.Failure();
         Lock lock(c.mutex_);
         // Appended, so values retrieved earlier and still waiting are kept. Either answer then
         // empties the buffer and resets the announcement flag.
         if (accept) c.retrieved_.insert(c.retrieved_.end(), c.buffer_.begin(), c.buffer_.end());
         c.buffer_.clear();
         c.buffer_announced_ = false;
         return InvokeOk();
       }},
  };
  return kRows;
}

HRESULT Tr5120Ctrl::GetIdOfName(const std::string& name, DispId* dispid) const {
  if (SUCCEEDED(MemberIdOfName(Members(), name, dispid))) return S_OK;
  // Reached only when no member has the name; setting names must match exactly, upper and lower
  // case included.
  for (const PropertySpec& spec : ChannelSettingsTable()) {
    if (name == spec.name) {
      *dispid = spec.dispid;
      return S_OK;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

InvokeResult Tr5120Ctrl::Invoke(DispId dispid, ArgumentList& args) {
  if (const Member* member = FindMember(Members(), dispid)) {
    return InvokeMember(*member, *this, args);
  }
  // The channel settings of ChannelSettingsTable(): read with the four
  // address parts, written with the value after them.
  if (FindProperty(ChannelSettingsTable(), dispid) == nullptr) {
    return UnknownMember(ControlName(), dispid);
  }
  ControlArgs a(args);
  // Settings have no row in Members to state their argument count, so it is checked here.
  if (!a.ExpectBetween(4, 5)) return a.Failure();
  Events events;
  InvokeResult r = ChannelProperty(dispid, a, &events);
  RaiseAll(events);
  return r;
}

// `field` must be a member guarded by mutex_. The new value goes through a local variable, so an
// argument that cannot be read leaves the field as it was.
InvokeResult Tr5120Ctrl::Cursor(int16_t* field, ControlArgs& a) {
  Lock lock(mutex_);
  if (a.IsGet()) return Small(*field);
  int16_t v = 0;
  if (!a.Int16(0, &v)) return a.Failure();
  *field = v;
  return InvokeOk();
}

InvokeResult Tr5120Ctrl::ShowPropertyPage(const std::string& title, const std::string& target) {
  // The window runs without the lock: it calls the control itself.
  bool confirmed = true;
  // A page set on the bus takes precedence over the built-in windows and receives the target as it
  // is. Without one, '!' opens the system window, other targets open the channel pages, and an
  // empty target opens nothing and counts as confirmed.
  if (const Tr5120PropertyPage page = bus_->property_page()) {
    confirmed = page(*this, title, target);
  } else if (!target.empty() && target[0] != '!') {
    // A module ("*A3") or a list of channels ("0,3,2,0,…"): the program's
    // property frame over one view per channel.
    std::vector<std::shared_ptr<ControlObject>> views;
    const auto control = self_.lock();
    for (const ChannelAt& at : ChannelsOfTarget(target)) {
      // Each view shares ownership of the control, so the control lives at least as long as its
      // views.
      if (control != nullptr) views.push_back(std::make_shared<Tr5120ChannelView>(control, at));
    }
    OpenPropertyFrame(title, views);
  } else if (!target.empty() && target[0] == '!') {
    std::vector<int16_t> used;
    const std::string rest = target.substr(1);
    for (size_t start = 0; start < rest.size();) {
      // The last number has no comma after it; min turns the npos of find into the end of the
      // text. "!2,5" gives 2 and 5, and parts that are not numbers are skipped.
      const size_t end = std::min(rest.find(',', start), rest.size());
      int16_t number = 0;
      if (ParseNumber(rest.substr(start, end - start), &number)) used.push_back(number);
      start = end + 1;
    }
    confirmed = ShowSystemWindow(title, used);
  }
  Lock lock(mutex_);
  // Stored after the window has closed, and kept for DialogCancelled until the next call.
  dialog_cancelled_ = !confirmed;
  return InvokeOk();
}

bool Tr5120Ctrl::ShowSystemWindow(const std::string& title, const std::vector<int16_t>& used) {
  const auto control = self_.lock();
  const FrameAnswer answer =
      control != nullptr
          ? OpenPropertyFrame(title, {std::make_shared<Tr5120SystemView>(control, used)})
          : FrameAnswer::kNotShown;
  switch (answer) {
    case FrameAnswer::kCancelled: return false;
    // OK binds the system the window showed (a choice it saved is bound
    // already); without a window the stand-in scans and confirms.
    case FrameAnswer::kConfirmed:
    // Without a preferred number the scan tries the present system first, so a choice saved by the
    // page stays bound unless it is in `used`. The result is false when no free system is found.
    case FrameAnswer::kNotShown: return ScanBus(used);
  }
  return false;
}

// Returns only channels that exist and are in use; a target that cannot be parsed gives an empty
// list.
std::vector<ChannelAt> Tr5120Ctrl::ChannelsOfTarget(const std::string& target) const {
  std::vector<ChannelAt> out;
  Lock lock(mutex_);
  // Needs the star, the port letter and at least one digit. A bare "*A" falls through to the list
  // below, where it is no number and yields nothing.
  if (target.size() >= 3 && target[0] == '*' && (target[1] == 'A' || target[1] == 'B')) {
    int16_t address = 0;
    if (!ParseNumber(target.substr(2), &address)) return out;
    for (const auto& [at, ch] : config_.channels) {
      if (ch.in_use && at.port == target[1] - 'A' && at.address == address) out.push_back(at);
    }
    return out;
  }
  std::vector<int16_t> numbers;
  for (size_t start = 0; start < target.size();) {
    const size_t end = std::min(target.find(',', start), target.size());
    int16_t n = 0;
    // One bad number drops the whole list, because the groups of four after it could no longer be
    // told apart.
    if (!ParseNumber(target.substr(start, end - start), &n)) return {};
    numbers.push_back(n);
    start = end + 1;
  }
  // An incomplete last group is ignored: six numbers give at most one channel. The order of the
  // text is kept, and a channel named twice is returned twice.
  for (size_t i = 0; i + 3 < numbers.size(); i += 4) {
    const ChannelAt at{numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3]};
    const auto it = config_.channels.find(at);
    if (it != config_.channels.end() && it->second.in_use) out.push_back(at);
  }
  return out;
}

// Accepts places in the form CardLocationsLocked produces, so "1A3;B0" updates port 0, address 3
// and port 1, address 0. Places not named in the text keep their modules and settings.
void Tr5120Ctrl::ConfirmCardLocations(const std::string& text) {
  Lock lock(mutex_);
  SimRack rack;
  // A text of "0" has nothing to confirm, and without a rack there is nothing to copy from.
  if (text.size() < 2 || text[0] != '1' || !bus_->Inspect(config_.driver_number, &rack)) return;
  for (size_t start = 1; start < text.size();) {
    const size_t end = std::min(text.find(';', start), text.size());
    const std::string place = text.substr(start, end - start);
    int16_t address = 0;
    // ParseNumber gives no negative numbers, so the upper bound is enough. A part that fails is
    // skipped and the rest still applies.
    if (place.size() >= 2 && (place[0] == 'A' || place[0] == 'B') &&
        ParseNumber(place.substr(1), &address) && address < kTr5120Addresses) {
      const ModuleAt at{static_cast<int16_t>(place[0] - 'A'), address};
      const auto it = rack.modules.find(at);
      // The rack as it is now decides, not its state when the text was made: an empty place loses
      // its module, an occupied one gets the module found there with fresh channel settings.
      if (it == rack.modules.end()) {
        RemoveModule(&config_, at);
      } else {
        PutModule(&config_, at, {it->second.code, it->second.type, it->second.slot});
      }
    }
    start = end + 1;
  }
}

bool Tr5120Ctrl::ParseNumber(const std::string& text, int16_t* out) {
  // Decimal digits only, at most 32767.
  if (text.empty() || text.size() > 5) return false;
  // At most five digits get this far, so the value stays below 100000 and cannot overflow the int
  // before the range test. "007" gives 7, while "32768", "-1" and an empty text are refused.
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 32767) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

}  // namespace mv
