#ifndef MV_CONTROLS_LOGGER_LOGGER_BUS_H_
#define MV_CONTROLS_LOGGER_LOGGER_BUS_H_

#include <map>
#include <span>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "controls/logger/bus_client.h"
#include "controls/logger/bus_key.h"
#include "controls/logger/sim_logger.h"
#include "controls/logger/value_publisher.h"
#include "platform/hresult.h"
#include "platform/mutex.h"

namespace mv {

// The simulated logger hardware of this process: ports, loggers at their
// keys (communication type, number, address) with their cards, and the
// controls bound to them. Controls call it; Poll moves the simulation to the
// clock's present time (live values, datalog), publishes the values and
// raises the controls' waiting events. Thread-safe: one lock guards the
// whole simulation and every BusClient's fields; publishing and events run
// without it, on the thread that calls Poll.
class LoggerBus {
 public:
  struct Options {
    // Spacing of the live values each bound card channel publishes.
    uint32_t live_interval_ms = 100;
    // Live values produced per channel and poll at most: a clock that jumps
    // far ahead publishes only the most recent ones.
    uint32_t max_live_per_poll = 10000;
    // Logged values a logger holds at most; logging pauses when it is full.
    size_t datalog_capacity = 200000;
  };

  LoggerBus(Clock& clock, Options options);
  explicit LoggerBus(Clock& clock) : LoggerBus(clock, Options{}) {}

  // The bus of the program: on the system clock, created on first use.
  static std::shared_ptr<LoggerBus> Default();

  Clock& clock() const { return clock_; }

  // Where live and retrieved values go; null stops publishing.
  void SetPublisher(std::shared_ptr<ValuePublisher> publisher);

  // ---- the hardware (set-up and test hooks) --------------------------------
  // Offers a port in the controls' port list.
  void AddPort(int32_t type, int32_t number, const std::string& name);
  // Puts a logger at `key` (replacing one there), plugged in, with empty
  // slots. E_INVALIDARG for an unknown model.
  [[nodiscard]] HRESULT AddLogger(const BusKey& key, int32_t model, int32_t serial,
                                  const std::string& firmware = "V2.10");
  // Puts card `code` into `slot` (1-based) with its channels at default
  // settings. E_INVALIDARG for a slot the model lacks or an unknown code;
  // E_FAIL when no logger is at `key`.
  [[nodiscard]] HRESULT SetCard(const BusKey& key, int slot, int16_t code);
  // Unplugs or replugs the logger's cable: the controls selected there get
  // CommStatusChanges(0) or (2); a logger keeps logging while unplugged.
  [[nodiscard]] HRESULT SetPlugged(const BusKey& key, bool plugged);
  // The logger refuses the interval at `position` (-1: refuses none).
  [[nodiscard]] HRESULT RefuseIntervalAt(const BusKey& key, int position);
  // The logger does not know when its logged data started.
  [[nodiscard]] HRESULT SetUnknownStartTime(const BusKey& key, bool unknown);
  // The sensor of a channel (slot and channel 1-based).
  [[nodiscard]] HRESULT SetSignal(const BusKey& key, int slot, int channel,
                                  const SimSignal& signal);
  // A copy of the logger at `key`, for tests; false when none is there.
  bool Inspect(const BusKey& key, SimLogger* out) const;

  // ---- driving ----------------------------------------------------------------
  // Moves the simulation to the clock's present, publishes and raises the
  // waiting events. Call it regularly (the program from a timer), from one
  // thread at a time: events are raised on that thread in the order they
  // arose.
  void Poll();
  // Controls announce themselves when created; the bus keeps weak references
  // (forgotten once the control is gone).
  void Attach(const std::shared_ptr<BusClient>& client);

  // ---- logger control ------------------------------------------------------------
  // Selects the logger at `key`; CommStatusChanges follows on the next poll.
  void Select(BusClient& c, const BusKey& key);
  // Changes the port, keeping the address.
  void ChangePort(BusClient& c, int32_t type, int32_t number);
  // Asks the logger for its cards and datalog settings (events follow).
  void RequestConfiguration(BusClient& c);
  // Reads a property of the logger control (no arguments).
  [[nodiscard]] HRESULT LoggerGet(BusClient& c, DispId dispid, Variant* out);
  // Writes a checked value to a logger property.
  [[nodiscard]] HRESULT LoggerPut(BusClient& c, DispId dispid, const Variant& value,
                                  std::string* error);
  // Methods of the logger control: balance (kBalance, kDynamicBalance),
  // calibrate (kCalibrate) over a channel list, or the central forms
  // (empty list, kCentralBalance / kCentralCalibrate); flash store/load;
  // datalog start/stop; peak reset; clock.
  [[nodiscard]] HRESULT LoggerCommand(BusClient& c, DispId dispid, const std::string& list,
                                      std::string* error);
  [[nodiscard]] HRESULT SendCards(BusClient& c, const std::string& text, std::string* error);
  // Takes an interval list; *result is negative when accepted, else the
  // refused position.
  [[nodiscard]] HRESULT SetIntervals(BusClient& c, const std::string& list, int16_t* result,
                                     std::string* error);
  void AllowRetrieval(BusClient& c, bool allow);
  void SetRetrieveStart(BusClient& c, FileTime start);
  void RetrievedRange(BusClient& c, FileTime* first, FileTime* last);
  [[nodiscard]] HRESULT SetAnalogOutput(BusClient& c, int output, const AnalogOutput& value,
                                        std::string* error);
  [[nodiscard]] HRESULT GetAnalogOutput(BusClient& c, int output, AnalogOutput* value,
                                        std::string* error);

  // ---- card controls --------------------------------------------------------------
  // What binds a card control to its channel: the logger's address, slot
  // and channel (counted from 0), communication type and number.
  enum class CardField { kAddress, kSlot, kChannel, kType, kNumber };
  // Checks and sets one binding value; E_INVALIDARG for a slot outside
  // 0..12, a channel outside 0..3 or an address outside 16 bits.
  [[nodiscard]] HRESULT SetCardBinding(BusClient& c, CardField field, int32_t value,
                                       std::string* error);
  int32_t CardBinding(BusClient& c, CardField field);
  void SetLanguage(BusClient& c, int32_t language);
  [[nodiscard]] HRESULT CardGet(BusClient& c, DispId dispid, Variant* out);
  // A setting, the name, or one of the card's own writable values.
  [[nodiscard]] HRESULT CardPut(BusClient& c, DispId dispid, const Variant& value,
                                std::string* error);
  // Methods of a card control: flash, defaults, sensor, batches, info.
  [[nodiscard]] HRESULT CardCommand(BusClient& c, DispId dispid, std::string* error);

  // The identifier of a card channel (slot and channel 1-based) of the
  // logger at `key`: source + logical number × 4096 + slot × 64 + channel;
  // -1 while the logger has no logical number.
  int32_t ChannelIdOf(const BusKey& key, int slot, int channel) const;

 private:
  struct Live {
    std::vector<PublishedValue> values;
    struct Registration {
      BusKey key;
      int slot0, ch0;
      int32_t old_id, new_id;
      std::string name, units;
    };
    std::vector<Registration> registrations;
  };
  using Lock = MutexLock<Mutex>;

  SimLogger* DeviceAt(const BusKey& key) REQUIRES(mutex_);
  const SimLogger* DeviceAt(const BusKey& key) const REQUIRES(mutex_);
  SimLogger* Connected(const BusClient& c) REQUIRES(mutex_);
  SimChannel* ChannelOf(const BusClient& c) REQUIRES(mutex_);
  int32_t ChannelIdLocked(const BusKey& key, int slot, int channel) const REQUIRES(mutex_);
  uint32_t SourceLocked() const REQUIRES(mutex_);
  std::vector<BusClient*> ClientsLocked() REQUIRES(mutex_);
  void Enqueue(BusClient& c, DispId dispid, ArgumentList args) REQUIRES(mutex_);
  void EnqueueLoggers(const BusKey& key, DispId dispid, const ArgumentList& args) REQUIRES(mutex_);
  void EnqueueChannel(const BusKey& key, int slot0, int channel0, BusClient::Kind kind,
                      DispId dispid, const ArgumentList& args) REQUIRES(mutex_);
  std::string SlotText(const SimLogger& d) const REQUIRES(mutex_);
  std::string DatalogSettings(const SimLogger& d) const REQUIRES(mutex_);
  void RaiseDatalogSettings(const BusKey& key, const SimLogger& d) REQUIRES(mutex_);
  double RawValue(const SimLogger& d, int slot0, const SimChannel& ch, FileTime t) const
      REQUIRES(mutex_);
  double ValueOf(const SimLogger& d, int slot0, const SimChannel& ch, FileTime t) const
      REQUIRES(mutex_);
  static std::string DefaultName(BusClient::Kind kind, const BusKey& key, int slot0, int ch0);
  static std::span<const PropertySpec> TableOf(BusClient::Kind kind);
  static BusClient::Kind KindOfCard(int16_t code);
  void BalanceChannel(const BusKey& key, SimLogger& d, int slot0, int ch0, bool calibrate)
      REQUIRES(mutex_);
  void ApplySettings(BusClient& c, const SettingValues& changes) REQUIRES(mutex_);
  // Queues the registration of a channel whose identifier is new to the
  // publisher (nothing for -1 or a known one).
  void NoteRegistration(const BusKey& key, int slot0, int ch0, BusClient::Kind kind, int32_t id,
                        SimChannel& ch, Live* live) REQUIRES(mutex_);
  // Poll steps.
  void AdvanceLive(FileTime now, Live* live) REQUIRES(mutex_);
  void AdvanceDatalog(FileTime now) REQUIRES(mutex_);
  void TransferRetrievals(Live* live) REQUIRES(mutex_);

  Clock& clock_;
  const Options options_;
  mutable Mutex mutex_;
  std::shared_ptr<ValuePublisher> publisher_ GUARDED_BY(mutex_);
  std::vector<std::pair<int32_t, int32_t>> port_keys_ GUARDED_BY(mutex_);
  std::vector<std::string> port_names_ GUARDED_BY(mutex_);
  std::map<BusKey, SimLogger> devices_ GUARDED_BY(mutex_);
  std::map<BusKey, int16_t> logical_numbers_ GUARDED_BY(mutex_);
  std::vector<std::weak_ptr<BusClient>> clients_ GUARDED_BY(mutex_);
  // The length of clients_ at which Attach next drops expired references.
  static constexpr size_t kFirstSweepAt = 64;
  size_t sweep_at_ GUARDED_BY(mutex_) = kFirstSweepAt;
};

}  // namespace mv

#endif  // MV_CONTROLS_LOGGER_LOGGER_BUS_H_
