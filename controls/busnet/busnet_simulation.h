#ifndef MV_CONTROLS_BUSNET_BUSNET_SIMULATION_H_
#define MV_CONTROLS_BUSNET_BUSNET_SIMULATION_H_

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/logger/value_publisher.h"
#include "platform/clock.h"
#include "platform/mutex.h"

namespace mv {

// The kinds of simulated hardware; each takes a range of channel ids.
enum class BusnetKind : uint32_t { kNodrex = 1, kIsm = 2, kEGate = 3 };

// A control the simulation moves: Poll brings it to `now`, publishes what
// it measured through `publisher` (may be null) and raises its waiting
// events. Called without any lock held.
class SimulatedControl {
 public:
  virtual ~SimulatedControl() = default;
  virtual void Poll(FileTime now, ValuePublisher* publisher) = 0;
};

// The simulated bus hardware of this process: the clock it runs on, where
// its values go and the controls it moves. Every control registers with it
// when created; Poll (a timer on the window thread in the program, the
// test's own calls in tests) moves each one to the clock's present.
//
// Channel ids: the publisher's source part (top 8 bits; 0x7F000000 while
// there is no publisher), the kind in bits 20-23, the unit (the n-th control
// of that kind, 0..15) in bits 16-19 and a number of the control's own in
// bits 0-15. Thread-safe.
class BusnetSimulation {
 public:
  explicit BusnetSimulation(Clock& clock) : clock_(clock) {}
  // The simulation of the program, on the system clock, made on first use.
  static std::shared_ptr<BusnetSimulation> Default();

  Clock& clock() const { return clock_; }
  void SetPublisher(std::shared_ptr<ValuePublisher> publisher);
  std::shared_ptr<ValuePublisher> publisher() const;

  // The id base of a new control of `kind`: source part, kind and the
  // lowest unit number no live control of that kind holds (when all 16 are
  // held, the units are shared again from 0). The control gives it back
  // with ReleaseIdBase when it ends.
  int32_t NextIdBase(BusnetKind kind);
  void ReleaseIdBase(int32_t id_base);
  void Attach(const std::shared_ptr<SimulatedControl>& control);
  void Poll();

 private:
  Clock& clock_;
  mutable Mutex mutex_;
  std::shared_ptr<ValuePublisher> publisher_ GUARDED_BY(mutex_);
  std::map<BusnetKind, std::array<int, 16>> units_ GUARDED_BY(mutex_);  // holders per unit
  std::vector<std::weak_ptr<SimulatedControl>> controls_ GUARDED_BY(mutex_);
};

// The channels one control has announced to the publisher: Sync adds the
// ones that are new and removes the ones that went. Used under the
// control's own lock for the list, outside it for the calls.
struct ChannelAnnouncement {
  int32_t id = 0;
  std::string name;
  std::string units;
};

class PublishedChannels {
 public:
  // Makes the publisher's list equal `wanted`. A failed add is tried again
  // on the next call.
  void Sync(ValuePublisher* publisher, const std::vector<ChannelAnnouncement>& wanted);

 private:
  std::map<int32_t, std::string> announced_;  // id -> name
};

}  // namespace mv

#endif  // MV_CONTROLS_BUSNET_BUSNET_SIMULATION_H_
