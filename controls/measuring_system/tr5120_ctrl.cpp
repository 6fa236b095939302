#include "controls/measuring_system/tr5120_ctrl.h"

#include <algorithm>
#include <cmath>

#include "controls/measuring_system/system_config_codec.h"
#include "controls/measuring_system/tr5120_ids.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

using namespace tr5120;

bool IsStrain(int16_t type) { return (type >= 5 && type <= 9) || type == 18; }

bool ReadAt(ControlArgs& a, ChannelAt* at) {
  return a.Int16(0, &at->port) && a.Int16(1, &at->address) && a.Int16(2, &at->channel) &&
         a.Int16(3, &at->mux);
}

bool IsModuleMember(DispId dispid) {
  return dispid == kModulePresent || dispid == kModuleCode || dispid == kModuleType ||
         dispid == kCardSlotNumber || dispid == kModuleState;
}

Variant Bytes(const std::vector<uint8_t>& bytes) {
  return Variant(SafeArray::FromVector(VT_UI1, bytes));
}

int16_t I2Of(const SettingValues& values, DispId dispid) {
  return static_cast<int16_t>(SettingNumber(values, dispid));
}

std::string PlaceText(ModuleAt at) {
  return std::string(1, static_cast<char>('A' + at.port)) + std::to_string(at.address);
}

}  // namespace

std::shared_ptr<Tr5120Ctrl> Tr5120Ctrl::Create(std::shared_ptr<ModularBus> bus) {
  auto control = std::make_shared<Tr5120Ctrl>(bus);
  bus->Attach(control);
  return control;
}

HRESULT Tr5120Ctrl::GetIdOfName(const std::string& name, DispId* dispid) const {
  if (name == "RetrieveBufferedData") {
    *dispid = kRetrieveBufferedData;
    return S_OK;
  }
  return ControlObject::GetIdOfName(name, dispid);
}

int32_t Tr5120Ctrl::ChannelIdOf(uint32_t source, int16_t driver_number, const ChannelAt& at) {
  const uint32_t place = driver_number > 0 ? static_cast<uint32_t>(driver_number - 1) & 3u : 0u;
  return static_cast<int32_t>((source & 0xFF000000u) | 0x00800000u | (place << 18) |
                              (static_cast<uint32_t>(at.port & 1) << 16) |
                              (static_cast<uint32_t>(at.address & 15) << 8) |
                              (static_cast<uint32_t>(at.channel & 7) << 5) |
                              static_cast<uint32_t>(at.mux & 31));
}

SystemConfig Tr5120Ctrl::Config() const {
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

bool Tr5120Ctrl::ScanBus(const std::vector<int16_t>& used) {
  Events events;
  bool found = false;
  {
    Lock lock(mutex_);
    found = ScanLocked(used, &events);
  }
  RaiseAll(events);
  return found;
}

void Tr5120Ctrl::RaiseAll(const Events& events) {
  for (const auto& [dispid, args] : events) RaiseEvent(dispid, args);
}

ChannelConfig* Tr5120Ctrl::ChannelLocked(const ChannelAt& at) {
  const auto it = config_.channels.find(at);
  return it == config_.channels.end() ? nullptr : &it->second;
}

int32_t Tr5120Ctrl::IdLocked(const ChannelAt& at) const {
  const auto publisher = bus_->publisher();
  return ChannelIdOf(publisher != nullptr ? publisher->source_id() : 0, config_.driver_number, at);
}

bool Tr5120Ctrl::ScanLocked(const std::vector<int16_t>& used, Events* events) {
  const auto is_used = [&](int16_t d) { return std::find(used.begin(), used.end(), d) != used.end(); };
  int16_t chosen = 0;
  SimRack rack;
  if (config_.driver_number > 0 && !is_used(config_.driver_number) &&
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
    config_ = SystemConfig{};
    config_.driver_number = chosen;
    last_status_ = -1;
  }
  std::vector<ModuleAt> gone;
  for (const auto& [at, module] : config_.modules) {
    if (!rack.modules.contains(at)) gone.push_back(at);
  }
  for (const ModuleAt& at : gone) RemoveModule(&config_, at);
  for (const auto& [at, module] : rack.modules) {
    const auto it = config_.modules.find(at);
    if (it != config_.modules.end() && it->second.code == module.code &&
        it->second.type == module.type) {
      it->second.slot = module.slot;
      continue;
    }
    PutModule(&config_, at, {module.code, module.type, module.slot});
  }
  events->push_back({kEventBusScanComplete,
                     {{Variant(std::to_string(rack.modules.size()) + " modules"), false}}});
  return true;
}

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
  for (const auto& [at, module] : rack.modules) {
    if (!config_.modules.contains(at)) moved += (moved.empty() ? "" : ";") + PlaceText(at);
  }
  return moved.empty() ? "0" : "1" + moved;
}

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
  const double range_scale = std::pow(10.0, -std::clamp<int>(I2Of(ch.values, kRange), 0, 3));
  double v = 0;
  if (type == kMeasDigitalIn) {
    v = f > 0.1 ? 1 : 0;
  } else if (IsStrain(type)) {
    v = f * 1e-3;
  } else if (type == 20 || type == 21 || type == 37 || type == 38 || type == 50) {
    v = f * 0.1;
  } else if (type == 4 || (type >= 10 && type <= 17)) {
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

// ---- dispatch ---------------------------------------------------------------

InvokeResult Tr5120Ctrl::Invoke(DispId dispid, ArgumentList& args) {
  ControlArgs a(args);
  Events events;
  if (dispid == kShowPropertyPage) {
    // The window runs without the lock: it calls the control itself.
    std::string title, target;
    if (!a.Expect(2) || !a.Text(0, &title) || !a.Text(1, &target)) return a.Failure();
    bool confirmed = true;
    if (const Tr5120PropertyPage page = bus_->property_page()) {
      confirmed = page(*this, title, target);
    } else if (!target.empty() && target[0] == '!') {
      std::vector<int16_t> used;
      std::string rest = target.substr(1);
      for (size_t start = 0; start < rest.size();) {
        const size_t end = std::min(rest.find(',', start), rest.size());
        int16_t number = 0;
        if (ParseNumber(rest.substr(start, end - start), &number)) used.push_back(number);
        start = end + 1;
      }
      confirmed = ScanBus(used);
    }
    Lock lock(mutex_);
    dialog_cancelled_ = !confirmed;
    return InvokeOk();
  }
  if (dispid == kSetControlData) {
    if (!a.Expect(1)) return a.Failure();
    return SetControlData(args[0].value);
  }
  bool handled = false;
  InvokeResult result = Command(dispid, a, &handled, &events);
  if (!handled) {
    result = IsModuleMember(dispid) ? ModuleProperty(dispid, a) : ChannelProperty(dispid, args, &events);
  }
  RaiseAll(events);
  return result;
}

bool Tr5120Ctrl::ParseNumber(const std::string& text, int16_t* out) {
  // Decimal digits only, at most 32767.
  if (text.empty() || text.size() > 5) return false;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  if (value > 32767) return false;
  *out = static_cast<int16_t>(value);
  return true;
}

InvokeResult Tr5120Ctrl::Command(DispId dispid, ControlArgs& a, bool* handled, Events* events) {
  *handled = true;
  const auto small = [&](int16_t* field) -> InvokeResult {
    Lock lock(mutex_);
    if (a.IsGet()) return InvokeOk(Variant(*field));
    int16_t v = 0;
    if (!a.Expect(1) || !a.Int16(0, &v)) return a.Failure();
    *field = v;
    return InvokeOk();
  };
  const auto constant = [&](int16_t value) -> InvokeResult {
    if (!a.Expect(0)) return a.Failure();
    return InvokeOk(Variant(value));
  };
  switch (dispid) {
    case kDevicePort: return small(&device_port_);
    case kDeviceAddress: return small(&device_address_);
    case kDeviceChannel: return small(&device_channel_);
    case kMaxPort: return constant(kTr5120Ports);
    case kMaxDevices: return constant(kTr5120Addresses);
    case kMaxChannels: return constant(kTr5120Channels);
    case kMaxMux: return constant(kTr5120Mux);
    case kBusSpeed:
      if (!a.Expect(0)) return a.Failure();
      return InvokeOk(Variant(int32_t{1000000}));
    case kChannelCount: {
      if (!a.Expect(0)) return a.Failure();
      Lock lock(mutex_);
      const auto n = std::count_if(config_.channels.begin(), config_.channels.end(),
                                   [](const auto& e) { return e.second.in_use; });
      return InvokeOk(Variant(static_cast<int16_t>(n)));
    }
    case kDriverNumber: {
      if (!a.Expect(0)) return a.Failure();
      Lock lock(mutex_);
      return InvokeOk(Variant(config_.driver_number));
    }
    case kLanguageId: {
      Lock lock(mutex_);
      if (a.IsGet()) return InvokeOk(Variant(language_));
      if (!a.Expect(1) || !a.Int32(0, &language_)) return a.Failure();
      return InvokeOk();
    }
    case kActivated: {
      Lock lock(mutex_);
      if (a.IsGet()) return InvokeOk(Variant(activated_));
      if (!a.Expect(1) || !a.Bool(0, &activated_)) return a.Failure();
      return InvokeOk();
    }
    case kDialogCancelled: {
      if (!a.Expect(0)) return a.Failure();
      Lock lock(mutex_);
      return InvokeOk(Variant(dialog_cancelled_));
    }
    case kSelectDefaultInterface: {
      if (!a.Expect(0)) return a.Failure();
      Lock lock(mutex_);
      interface_selected_ = true;
      return InvokeOk();
    }
    case kSetLocalParam: {
      if (!a.Expect(0)) return a.Failure();
      Lock lock(mutex_);
      in_batch_ = true;
      ++local_param_calls_;
      return InvokeOk();
    }
    case kSendAllParam: {
      if (!a.Expect(0)) return a.Failure();
      Lock lock(mutex_);
      in_batch_ = false;
      ++send_all_calls_;
      CheckOverloadLocked(events);
      return InvokeOk();
    }
    case kCentralBalance:
    case kBalanceChannels:
    case kTareChannels:
      return BalanceList(dispid, a, events);
    case kGetChannelAddress: {
      int32_t id = 0;
      if (!a.Expect(5) || !a.Int32(0, &id)) return a.Failure();
      Lock lock(mutex_);
      for (const auto& [at, ch] : config_.channels) {
        if (!ch.in_use || IdLocked(at) != id) continue;
        a.Put(1, Variant(at.port));
        a.Put(2, Variant(at.address));
        a.Put(3, Variant(at.channel));
        a.Put(4, Variant(at.mux));
        return InvokeOk(Variant(true));
      }
      return InvokeOk(Variant(false));
    }
    case kChannelAddressList: {
      if (!a.Expect(0)) return a.Failure();
      Lock lock(mutex_);
      std::vector<uint8_t> list;
      for (const auto& [at, ch] : config_.channels) {
        if (!ch.in_use) continue;
        for (int16_t part : {at.port, at.address, at.channel, at.mux}) {
          list.push_back(static_cast<uint8_t>(part));
        }
      }
      return InvokeOk(Bytes(list));
    }
    case kGetControlData: {
      if (!a.Expect(0)) return a.Failure();
      Lock lock(mutex_);
      return InvokeOk(Bytes(EncodeControlData(config_)));
    }
    case kCheckCardLocations: {
      if (!a.Expect(0)) return a.Failure();
      Lock lock(mutex_);
      events->push_back(
          {kEventCheckCardLocationsComplete, {{Variant(CardLocationsLocked()), false}}});
      return InvokeOk();
    }
    case kConfirmCardLocations: {
      std::string text;
      if (!a.Expect(1) || !a.Text(0, &text)) return a.Failure();
      Lock lock(mutex_);
      SimRack rack;
      if (text.size() < 2 || text[0] != '1' || !bus_->Inspect(config_.driver_number, &rack)) {
        return InvokeOk();
      }
      for (size_t start = 1; start < text.size();) {
        const size_t end = std::min(text.find(';', start), text.size());
        const std::string place = text.substr(start, end - start);
        int16_t address = 0;
        if (place.size() >= 2 && (place[0] == 'A' || place[0] == 'B') &&
            ParseNumber(place.substr(1), &address) && address < kTr5120Addresses) {
          const ModuleAt at{static_cast<int16_t>(place[0] - 'A'), address};
          const auto it = rack.modules.find(at);
          if (it == rack.modules.end()) {
            RemoveModule(&config_, at);
          } else {
            PutModule(&config_, at, {it->second.code, it->second.type, it->second.slot});
          }
        }
        start = end + 1;
      }
      return InvokeOk();
    }
    case kRetrieveBufferedData: {
      bool accept = false;
      if (!a.Expect(1) || !a.Bool(0, &accept)) return a.Failure();
      Lock lock(mutex_);
      if (accept) retrieved_.insert(retrieved_.end(), buffer_.begin(), buffer_.end());
      buffer_.clear();
      buffer_announced_ = false;
      return InvokeOk();
    }
    case kSetOutput: {
      ChannelAt at;
      float value = 0;
      if (!a.Expect(5) || !ReadAt(a, &at) || !a.Float(4, &value)) return a.Failure();
      Lock lock(mutex_);
      ChannelConfig* ch = ChannelLocked(at);
      if (ch == nullptr || !ch->in_use || I2Of(ch->values, kMeasType) != kMeasDigitalOut) {
        return InvokeFailed(E_INVALIDARG, "the channel is no output in use");
      }
      outputs_[at] = value != 0 ? 1.0f : 0.0f;
      return InvokeOk();
    }
    default:
      break;
  }
  *handled = false;
  return InvokeOk();
}

}  // namespace mv
