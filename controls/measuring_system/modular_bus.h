#ifndef MV_CONTROLS_MEASURING_SYSTEM_MODULAR_BUS_H_
#define MV_CONTROLS_MEASURING_SYSTEM_MODULAR_BUS_H_

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/logger/sim_signal.h"
#include "controls/logger/value_publisher.h"
#include "controls/measuring_system/system_config.h"
#include "platform/clock.h"
#include "platform/hresult.h"
#include "platform/mutex.h"

namespace mv {

class Tr5120Ctrl;

// One module plugged into a simulated rack.
struct SimModule {
  int16_t code = 0;
  int16_t type = 0;
  int16_t slot = 0;
  std::string text{};  // the module's own text; "" for a module without one
  int32_t serial = 0;  // its serial number
};

// One simulated modular measuring system: the modules in its racks, the
// state of its cable and synchronisation, how many values a second its bus
// carries, and the sensors on its channels (a channel without its own
// signal gets a seeded default).
struct SimRack {
  int16_t driver_number = 0;
  std::map<ModuleAt, SimModule> modules;
  bool plugged = true;
  bool missing_values = false;
  bool sync_lost = false;
  double capacity_per_second = 5000;
  std::map<ChannelAt, SimSignal> sensors;

  SimSignal SignalOf(const ChannelAt& at) const;
};

// The system's property window: (control, title, target) → true when the
// user confirmed it. Runs on the caller's thread with no lock held.
using Tr5120PropertyPage =
    std::function<bool(Tr5120Ctrl& control, const std::string& title, const std::string& target)>;

// The simulated measuring-system hardware of this process: racks by driver
// number, and the controls that work on them. Poll moves every control to
// the clock's present (status, live and buffered values), publishes the
// values and raises the waiting events on the polling thread. Thread-safe:
// one lock guards the racks; controls take their own lock first and this
// one inside it, never the other way round.
class ModularBus {
 public:
  struct Options {
    // Values one channel publishes per poll at most: a clock that jumps far
    // ahead publishes only the most recent ones.
    uint32_t max_values_per_poll = 10000;
    // Values a system keeps while its cable is off.
    size_t buffer_capacity = 100000;
  };

  ModularBus(Clock& clock, Options options);
  explicit ModularBus(Clock& clock) : ModularBus(clock, Options{}) {}

  // The bus of the program: on the system clock, with two systems (driver
  // numbers 1 and 2), created on first use.
  static std::shared_ptr<ModularBus> Default();

  Clock& clock() const { return clock_; }
  const Options& options() const { return options_; }

  // Where values go; null stops publishing. A new publisher knows no
  // channel yet, so every control registers its channels again.
  void SetPublisher(std::shared_ptr<ValuePublisher> publisher);
  std::shared_ptr<ValuePublisher> publisher() const;
  // Changes with every SetPublisher.
  uint64_t publisher_generation() const;

  // The property window controls show; unset: the stand-in's own answer
  // (the system window scans the bus and is confirmed, every other window
  // is confirmed as it stands).
  void SetPropertyPage(Tr5120PropertyPage page);
  Tr5120PropertyPage property_page() const;

  // ---- the hardware (set-up and test hooks) ---------------------------------
  // Adds an empty rack (replacing one with that driver number).
  void AddRack(int16_t driver_number);
  // Plugs a module in (replacing one there) or pulls it (code 0).
  // E_INVALIDARG for a place or code the system cannot hold, E_FAIL
  // without such a rack.
  [[nodiscard]] HRESULT SetModule(int16_t driver_number, ModuleAt at, SimModule module);
  [[nodiscard]] HRESULT SetPlugged(int16_t driver_number, bool plugged);
  [[nodiscard]] HRESULT SetMissingValues(int16_t driver_number, bool missing);
  [[nodiscard]] HRESULT SetSyncLost(int16_t driver_number, bool lost);
  [[nodiscard]] HRESULT SetSignal(int16_t driver_number, ChannelAt at, const SimSignal& signal);
  // A copy of the rack; false when there is none.
  bool Inspect(int16_t driver_number, SimRack* out) const;
  // The driver numbers of every rack, ascending.
  std::vector<int16_t> DriverNumbers() const;

  // ---- driving ----------------------------------------------------------------
  // Moves every control to the clock's present. Call it regularly from one
  // thread at a time (the program from a timer, tests themselves).
  void Poll();
  // Controls announce themselves when created; the bus keeps weak
  // references.
  void Attach(const std::shared_ptr<Tr5120Ctrl>& control);

 private:
  // Runs `change` on the rack of `driver_number` under the lock; E_FAIL
  // without one.
  HRESULT ChangeRack(int16_t driver_number, const std::function<void(SimRack&)>& change);

  Clock& clock_;
  const Options options_;
  mutable Mutex mutex_;
  std::shared_ptr<ValuePublisher> publisher_ GUARDED_BY(mutex_);
  uint64_t publisher_generation_ GUARDED_BY(mutex_) = 1;
  Tr5120PropertyPage property_page_ GUARDED_BY(mutex_);
  std::map<int16_t, SimRack> racks_ GUARDED_BY(mutex_);
  std::vector<std::weak_ptr<Tr5120Ctrl>> controls_ GUARDED_BY(mutex_);
};

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_MODULAR_BUS_H_
