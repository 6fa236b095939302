/*
 * Keeps simulated racks of measuring modules in memory and drives the controls attached to them.
 * One mutex guards the racks, the publisher, the property page and the list of controls; getters
 * return copies, which callers use without the lock. A rack has to be added before its modules,
 * state or signals can be set. Poll gathers the living controls under the lock and advances them
 * after releasing it.
 */
#include "controls/measuring_system/modular_bus.h"

#include <algorithm>

#include "controls/measuring_system/tr5120_ctrl.h"
#include "controls/measuring_system/tr5120_ids.h"

namespace mv {

// A signal set for the channel wins; otherwise one is derived from its place, so repeated calls
// agree. For driver 1, port 0, address 2, channel 3, mux 0 the seed is 0x1000230, the odd sum 3 +
// 0 selects the ramp, and the period is 8000 ms.
SimSignal SimRack::SignalOf(const ChannelAt& at) const {
  const auto it = sensors.find(at);
  if (it != sensors.end()) return it->second;
  SimSignal signal;
  signal.seed = (static_cast<uint64_t>(driver_number) << 24) ^
                (static_cast<uint64_t>(at.port) << 16) ^ (static_cast<uint64_t>(at.address) << 8) ^
                (static_cast<uint64_t>(at.channel) << 4) ^ static_cast<uint64_t>(at.mux);
  signal.shape = (at.channel + at.mux) % 2 == 0 ? SimSignal::Shape::kSine : SimSignal::Shape::kRamp;
  signal.period_ms = 5000 + 1000 * at.channel;
  return signal;
}

ModularBus::ModularBus(Clock& clock, Options options) : clock_(clock), options_(options) {}

std::shared_ptr<ModularBus> ModularBus::Default() {
  static std::shared_ptr<ModularBus> bus = [] {
    auto made = std::make_shared<ModularBus>(SystemClock::Instance());
    // The bench of a development PC: a system with an analog, a multiplexer
    // and a digital module on port A and a strain/LVDT module on port B,
    // and a second system with one analog module.
    made->AddRack(1);
    (void)made->SetModule(1, {0, 1}, {kModuleAnalog, 0x21, 1, "AI 2604", 26040117});
    (void)made->SetModule(1, {0, 2}, {kModuleMuxStrain, 0, 2, "MX 2608", 26080342});
    (void)made->SetModule(1, {0, 3}, {kModuleDigital, 0, 3, "", 26160021});
    (void)made->SetModule(1, {1, 0}, {kModuleAnalog, 0x32, 4, "AI 2604", 26040118});
    // The rack must come before its modules: SetModule fails without it, and its result is dropped
    // here.
    made->AddRack(2);
    (void)made->SetModule(2, {0, 1}, {kModuleAnalog, 0x11, 1, "AI 2604", 26040201});
    return made;
  }();
  return bus;
}

void ModularBus::SetPublisher(std::shared_ptr<ValuePublisher> publisher) {
  MutexLock lock(mutex_);
  publisher_ = std::move(publisher);
  // Raised under the same lock as the swap, and even when the same publisher is set again, so a
  // control that compares generations notices every call.
  ++publisher_generation_;
}

std::shared_ptr<ValuePublisher> ModularBus::publisher() const {
  MutexLock lock(mutex_);
  return publisher_;
}

uint64_t ModularBus::publisher_generation() const {
  MutexLock lock(mutex_);
  return publisher_generation_;
}

void ModularBus::SetPropertyPage(Tr5120PropertyPage page) {
  MutexLock lock(mutex_);
  property_page_ = std::move(page);
}

Tr5120PropertyPage ModularBus::property_page() const {
  MutexLock lock(mutex_);
  return property_page_;
}

// Replacing a rack starts it afresh: its modules, sensor signals and cable and synchronisation
// states are all lost.
void ModularBus::AddRack(int16_t driver_number) {
  MutexLock lock(mutex_);
  SimRack rack;
  rack.driver_number = driver_number;
  racks_[driver_number] = std::move(rack);
}

HRESULT ModularBus::SetModule(int16_t driver_number, ModuleAt at, SimModule module) {
  // Code 0 pulls the module and so skips the channel check; any other code must give the module at
  // least one channel at this place.
  if (at.port < 0 || at.port >= kTr5120Ports || at.address < 0 || at.address >= kTr5120Addresses ||
      (module.code != 0 && ChannelsOfModule(at, module.code).empty())) {
    return E_INVALIDARG;
  }
  MutexLock lock(mutex_);
  const auto it = racks_.find(driver_number);
  if (it == racks_.end()) return E_FAIL;
  if (module.code == 0) {
    // Pulling from an empty place also succeeds. Signals set for the module's channels stay in the
    // rack and apply again to a module plugged in there later.
    it->second.modules.erase(at);
  } else {
    it->second.modules[at] = module;
  }
  return S_OK;
}

// `change` runs with the lock held, so it must not call back into the bus or take a control's
// lock.
HRESULT ModularBus::ChangeRack(int16_t driver_number, const std::function<void(SimRack&)>& change) {
  MutexLock lock(mutex_);
  const auto it = racks_.find(driver_number);
  if (it == racks_.end()) return E_FAIL;
  change(it->second);
  return S_OK;
}

HRESULT ModularBus::SetPlugged(int16_t driver_number, bool plugged) {
  return ChangeRack(driver_number, [&](SimRack& r) { r.plugged = plugged; });
}

HRESULT ModularBus::SetMissingValues(int16_t driver_number, bool missing) {
  return ChangeRack(driver_number, [&](SimRack& r) { r.missing_values = missing; });
}

HRESULT ModularBus::SetSyncLost(int16_t driver_number, bool lost) {
  return ChangeRack(driver_number, [&](SimRack& r) { r.sync_lost = lost; });
}

HRESULT ModularBus::SetSignal(int16_t driver_number, ChannelAt at, const SimSignal& signal) {
  return ChangeRack(driver_number, [&](SimRack& r) { r.sensors[at] = signal; });
}

bool ModularBus::Inspect(int16_t driver_number, SimRack* out) const {
  MutexLock lock(mutex_);
  const auto it = racks_.find(driver_number);
  if (it == racks_.end()) return false;
  *out = it->second;
  return true;
}

std::vector<int16_t> ModularBus::DriverNumbers() const {
  MutexLock lock(mutex_);
  std::vector<int16_t> out;
  for (const auto& [number, rack] : racks_) out.push_back(number);
  return out;
}

void ModularBus::Attach(const std::shared_ptr<Tr5120Ctrl>& control) {
  MutexLock lock(mutex_);
  // Expired entries are dropped only here; Poll merely skips them.
  std::erase_if(controls_, [](const std::weak_ptr<Tr5120Ctrl>& w) { return w.expired(); });
  controls_.push_back(control);
}

void ModularBus::Poll() {
  std::vector<std::shared_ptr<Tr5120Ctrl>> controls;
  {
    MutexLock lock(mutex_);
    for (const auto& weak : controls_) {
      if (auto control = weak.lock()) controls.push_back(std::move(control));
    }
  }
  const FileTime now = clock_.Now();
  // Controls take their own lock before the bus's, so advancing them with mutex_ held would
  // reverse that order and could deadlock. The shared_ptr copies keep each control alive through
  // its call, and all of them get the same time.
  for (const auto& control : controls) control->Advance(now);
}

}  // namespace mv
