#ifndef MV_SERVER_VCHANNELS_VCHANNEL_SERVER_H_
#define MV_SERVER_VCHANNELS_VCHANNEL_SERVER_H_

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "common/channel_id.h"
#include "platform/clock.h"
#include "platform/mutex.h"
#include "server/core/vchannel_port.h"
#include "server/vchannels/data_channel.h"
#include "server/vchannels/formula/formula_engine.h"
#include "server/vchannels/vchannel.h"
#include "server/vchannels/vchannel_core.h"

namespace mv {

// Properties a client gives a virtual channel. A missing text is stored as
// missing; a description of one grave accent keeps the old one.
struct VChannelProperties {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> units;
  int16_t exponent = 9999;
  double lower_limit = 0.0;
  double upper_limit = 0.0;
  int16_t digits = 5;
  int16_t post_comma_digits = 4;
};

// What a client reads of a virtual channel.
struct VChannelInformation {
  std::optional<std::string> name;
  std::optional<std::string> description;
  std::optional<std::string> units;
  int16_t exponent = 9999;
  double lower_limit = 0.0;
  double upper_limit = 0.0;
  int16_t digits = 5;
  int16_t post_comma_digits = 4;
  int flags = 0;
};

// One trip as clients set and read it; the hold time in 100 ns units.
struct TripSetting {
  int16_t type = 0;
  std::optional<std::string> name;
  double level = 0.0;
  double hysteresis = 0.0;
  int64_t hold_time = 0;
};

// Number of outputs of a rosette.
inline constexpr int kRosetteOutputs = 15;

// A rosette found from one of its output channels.
struct RosetteMatch {
  int16_t type = 0;
  double poisson_spec = 0.3;
  double poisson_ref = 0.3;
  double kt = 2.0;
  double modulus = 210000.0;
  int32_t gauge_a = -1;
  int32_t gauge_b = -1;
  int32_t gauge_c = -1;
  // Per matching output channel: its output number - 1, and its name, a
  // TAB and its description.
  std::vector<int16_t> output_types;
  std::vector<std::string> output_names;
};

// A rosette to build: an output is wanted when its name is given.
struct RosetteRequest {
  int16_t type = 0;
  double poisson_spec = 0.3;
  double poisson_ref = 0.3;
  double kt = 2.0;
  double modulus = 210000.0;
  ChannelID gauge_a = 0;
  ChannelID gauge_b = 0;
  ChannelID gauge_c = 0;
  std::array<std::optional<std::string>, kRosetteOutputs> names;
  std::array<std::optional<std::string>, kRosetteOutputs> descriptions;
};

// The virtual-channel server: keeps the latest samples of every channel of
// the core, holds the virtual (formula) channels, calculates them on a
// thread of its own every 50 ms and whenever an input changes, evaluates
// their trips and hands results and trip changes to the core as the source
// "VChannels|VCHN".
//
// Every public method takes the core's global lock itself (it is
// re-entrant, so callers may hold it already), except SetDecimalPoint and
// SetListSeparator. The server borrows the core and the clock, which must
// outlive it. Nothing here throws.
class CVChannelServer final : public VChannelPort, private FormulaLookups {
 public:
  static constexpr const char* kSourceName = "VChannels|VCHN";
  static constexpr int kMaxVirtualChannels = 1000;
  // Sleep between calculation periods, and the least time between two
  // deliveries of results from the calculation thread (100 ns units).
  static constexpr int kPeriodMillis = 50;
  static constexpr FileTime kFlushInterval = 1'000'000;

  CVChannelServer(VChannelCore& core, const Clock& clock);
  // Stops the server if it still runs.
  ~CVChannelServer() override;

  CVChannelServer(const CVChannelServer&) = delete;
  CVChannelServer& operator=(const CVChannelServer&) = delete;

  // --- Lifecycle and the core's calls (VChannelPort) ---

  // Registers the source, makes an input record of every core channel and
  // starts the calculation thread.
  void Start() override { Begin(/*with_thread=*/true); }
  // As Start without the thread: tests drive the periods with
  // RunCalculationPeriod.
  void Begin(bool with_thread);
  // Asks the calculation thread to end after its current period.
  void RequestStop() override;
  // Ends the thread, delivers what is pending, removes every virtual channel
  // (from the core too) and releases the source slot. Call without the
  // global lock. Idempotent.
  void Stop() override;
  // One calculation period: the due timed channels, the event-driven ones
  // they trigger, and a delivery when the last was 0.1 s ago or more.
  void RunCalculationPeriod();

  // Takes one batch of the core's values in time order and calculates the
  // event-driven channels they trigger, delivering the results at once. The
  // runs of channels no event-driven formula reads are applied each on its
  // own, which ends in the same samples.
  void OnNewValues(std::span<const ChannelRun> runs) override;
  // The same for runs held each in its own vector.
  void OnNewValues(const std::vector<ChannelValues>& runs);
  // Creates, renames or deletes the input record of a channel of another
  // source, asking the core for its name.
  void OnChannelChanged(ChannelID id) override;
  // Whether `id` is a virtual channel whose formula is one rosette call.
  bool IsRosetteChannel(ChannelID id) const override;
  uint32_t SourceId() const override;
  int VirtualChannelCount() const override;

  // --- Virtual channels ---

  // A new virtual channel with the first free number 0..999 and default
  // properties (not yet in the core); kNoChannel when all are taken.
  ChannelID NewVirtualChannel();
  // Defines a virtual channel and adds it to the core. *id kNoChannel
  // creates one. With `create`, an identifier of the own source's range
  // (numbers 0..999) that is no virtual channel yet is created; otherwise
  // such an identifier becomes kNoChannel and nothing changes.
  void SetChannel(ChannelID* id, const VChannelProperties& properties, bool create);
  // With `remove_virtual`, removes the virtual channel (from the core too).
  // The input record of `id` is deleted unless a virtual channel keeps it.
  void RemoveVirtualChannel(ChannelID id, bool remove_virtual);
  // Sets the interval (unless negative) and compiles `formula` (missing or
  // one grave accent keeps the code; a text that does not compile leaves the
  // code as it was). A text that fails only on a name no channel has yet is
  // kept: it is compiled again whenever a channel appears or is renamed and
  // becomes the code once it compiles (a client may define its formulas
  // before the sources of their inputs have come up); a later text or code
  // replaces it. Returns the flag set, or -1 for no virtual channel.
  int SetChannelFormula(ChannelID id, const std::optional<std::string>& formula, int64_t interval);
  // Replaces the code (unchanged code is kept unless `force`), renewing the
  // subscriptions and flags. False for no virtual channel.
  [[nodiscard]] bool SetFormulaCode(ChannelID id, const FormulaCode& code, bool force);
  // Sets the first min(count, 4) trips from `trips` and switches the others
  // off, then publishes the four to the core. False for no virtual channel.
  [[nodiscard]] bool SetChannelTrips(ChannelID id, std::span<const TripSetting> trips);
  // `count` entries: the four trips, then switched-off ones. False (and
  // switched-off entries) for no virtual channel.
  [[nodiscard]] bool GetChannelTrips(ChannelID id, size_t count,
                                     std::vector<TripSetting>* out) const;
  // The virtual channels in ascending order, at most `max_count`.
  std::vector<ChannelID> GetChannelIDs(size_t max_count) const;
  // False (and defaults) for no virtual channel.
  [[nodiscard]] bool GetChannelInformation(ChannelID id, VChannelInformation* out) const;
  // The printed formula (missing when there is none or it cannot be
  // printed) and the interval. False for no virtual channel.
  [[nodiscard]] bool GetChannelFormula(ChannelID id, std::optional<std::string>* formula,
                                       int64_t* interval) const;
  // The formula check: see mv::CheckFormula.
  FormulaError CheckFormula(bool simplify, const std::string& channel_name, std::string* formula);
  // The latest sample of any channel the server knows; the default sample
  // otherwise.
  InputSample GetChannelVTQ(ChannelID id) const;
  // Writes a value to a writable virtual channel. False for a channel that
  // is missing or not writable, and for a value that is not finite.
  [[nodiscard]] bool SetOutput(ChannelID id, double value);

  // --- Rosettes (vchannel_rosettes.cpp) ---

  RosetteMatch FindMatchingRosette(ChannelID id) const;
  // Creates, updates or removes the output channels of one rosette. False
  // (nothing changes) for an unknown rosette type.
  bool SetRosette(const RosetteRequest& request);
  std::vector<std::pair<ChannelID, std::string>> GetPossibleRosetteInputs(size_t n);

  // --- Property block (vchannel_properties.cpp) ---

  // The block of every virtual channel's definition.
  std::vector<uint8_t> GetProperties() const;
  // Replaces every virtual channel by those of a block. False, changing
  // nothing, for a malformed block; an empty span changes nothing either.
  bool SetProperties(std::span<const uint8_t> block);

  // --- Formula syntax (no lock) ---

  CFormulaEngine::CharacterChange SetDecimalPoint(char c) { return engine_.SetDecimalPoint(c); }
  CFormulaEngine::CharacterChange SetListSeparator(char c) { return engine_.SetListSeparator(c); }

  // --- For tests; each takes the global lock for the call ---
  const CVChannel* FindChannel(ChannelID id) const;
  const CDataChannel* FindRecord(ChannelID id) const;
  size_t InputRecordCount() const;
  size_t PendingResultCount() const;
  CFormulaEngine& engine() { return engine_; }

 private:
  using ChannelMap = std::map<ChannelID, std::unique_ptr<CVChannel>>;
  using RecordMap = std::map<ChannelID, std::unique_ptr<CDataChannel>>;

  // FormulaLookups over the input records; the engine calls them with the
  // global lock held.
  ChannelID FindInputByName(std::string_view name) const override REQUIRES(core_.GlobalLock());
  std::optional<std::string> GetInputName(ChannelID id) const override REQUIRES(core_.GlobalLock());
  InputSample GetInputSample(ChannelID id, bool previous) const override
      REQUIRES(core_.GlobalLock());
  bool IsVirtualChannel(ChannelID id) const override REQUIRES(core_.GlobalLock());
  const InputSample* FindSample(ChannelID id, bool previous) const override
      REQUIRES(core_.GlobalLock());
  uint64_t SampleGeneration() const override REQUIRES(core_.GlobalLock()) { return generation_; }

  // The helpers below require the global lock.
  CVChannel* Find(ChannelID id) const REQUIRES(core_.GlobalLock());
  CDataChannel* Record(ChannelID id) const REQUIRES(core_.GlobalLock());
  // Gives the record of `id` the name, creating it when missing.
  CDataChannel* UpdateInput(ChannelID id, const std::optional<std::string>& name)
      REQUIRES(core_.GlobalLock());
  void DeleteRecord(ChannelID id) REQUIRES(core_.GlobalLock());
  void DeleteAllRecords() REQUIRES(core_.GlobalLock());
  bool InOwnRange(ChannelID id) const REQUIRES(core_.GlobalLock());
  // Subscribes an event-driven channel to the records its code reads, or
  // cancels every subscription.
  void Subscribe(CVChannel& channel, bool on) REQUIRES(core_.GlobalLock());
  // Applies a new interval's kind to the subscriptions.
  void SyncSubscriptions(CVChannel& channel) REQUIRES(core_.GlobalLock());
  void RecomputeFlags(CVChannel& channel) REQUIRES(core_.GlobalLock());
  // Compiles the formula texts that wait for channels again; each that
  // compiles becomes its channel's code, each that fails on anything but an
  // unknown name is given up.
  void CompileAwaitedFormulas() REQUIRES(core_.GlobalLock());
  void PublishTrips(const CVChannel& channel) REQUIRES(core_.GlobalLock());

  // Calculation (vchannel_calculation.cpp).
  int Calculate(CVChannel& channel, FileTime time) REQUIRES(core_.GlobalLock());
  void EvaluateTimed(CVChannel& channel, FileTime now) REQUIRES(core_.GlobalLock());
  void EvaluateMarked() REQUIRES(core_.GlobalLock());
  void ResetStates() REQUIRES(core_.GlobalLock());
  void RunTrips(CVChannel& channel, double value, FileTime time) REQUIRES(core_.GlobalLock());
  void QueueResult(ChannelID id, double value, FileTime time, Quality quality)
      REQUIRES(core_.GlobalLock());
  // Takes the global lock itself.
  void FlushResults();
  // The intake (vchannel_intake.cpp). Fills intake_records_ with the
  // record of every run (null for none); true when a channel has two runs.
  bool LookUpRunRecords(std::span<const ChannelRun> runs) REQUIRES(core_.GlobalLock());
  // Whether a run of `record` may be applied on its own, outside the time
  // order of its batch: no formula of an event-driven channel reads the
  // record, it is no virtual channel's own, and the run is in time order.
  bool IsUnreadRun(const ChannelRun& run, const CDataChannel& record) const
      REQUIRES(core_.GlobalLock());
  // Applies the runs whose record intake_records_ holds in global time order,
  // calculating the event-driven channels at every new time stamp; with
  // `with_unknown`, the runs of no record take their places in that order too.
  void ApplyInTimeOrder(std::span<const ChannelRun> runs, bool with_unknown)
      REQUIRES(core_.GlobalLock());
  void CalculationThread();
  void RemoveAllVirtualChannels() REQUIRES(core_.GlobalLock());

  VChannelCore& core_;
  const Clock& clock_;
  CFormulaEngine engine_;

  uint32_t source_id_ GUARDED_BY(core_.GlobalLock()) = 0;
  ChannelMap channels_ GUARDED_BY(core_.GlobalLock());
  RecordMap records_ GUARDED_BY(core_.GlobalLock());
  // The same records by identifier for the intake's look-up of every run;
  // records_ keeps the identifier order the name look-up relies on.
  std::unordered_map<ChannelID, CDataChannel*> record_index_ GUARDED_BY(core_.GlobalLock());
  // Buffers of the intake, kept between batches.
  struct IntakeEntry {
    double value;
    FileTime time;
    CDataChannel* record;
    Quality quality;
  };
  std::vector<IntakeEntry> intake_entries_ GUARDED_BY(core_.GlobalLock());
  std::vector<CDataChannel*> intake_records_ GUARDED_BY(core_.GlobalLock());
  // The last batch's runs in order, with their records (null: none), for
  // the records_ of generation run_places_generation_.
  std::vector<std::pair<ChannelID, CDataChannel*>> run_places_ GUARDED_BY(core_.GlobalLock());
  uint64_t run_places_generation_ GUARDED_BY(core_.GlobalLock()) = 0;
  uint64_t generation_ GUARDED_BY(core_.GlobalLock()) = 1;
  // Formula texts that name channels not known yet, by virtual channel.
  std::map<ChannelID, std::string> awaited_formulas_ GUARDED_BY(core_.GlobalLock());
  bool compiling_awaited_ GUARDED_BY(core_.GlobalLock()) = false;
  MarkedChannels marked_ GUARDED_BY(core_.GlobalLock());
  // Channels whose state left idle since the last reset.
  std::vector<CVChannel*> touched_ GUARDED_BY(core_.GlobalLock());
  std::vector<VChannelResult> pending_results_ GUARDED_BY(core_.GlobalLock());
  std::vector<VChannelTripEvent> pending_trips_ GUARDED_BY(core_.GlobalLock());
  std::vector<TripChange> trip_changes_ GUARDED_BY(core_.GlobalLock());
  FileTime now_ GUARDED_BY(core_.GlobalLock()) = 0;
  FileTime last_flush_ GUARDED_BY(core_.GlobalLock()) = 0;

  // The calculation thread and its stop request (own mutex, never held
  // together with the global lock while waiting).
  std::thread thread_;
  Mutex stop_mutex_;
  CondVar stop_signal_;
  bool stop_requested_ GUARDED_BY(stop_mutex_) = false;
  std::atomic<bool> started_{false};
};

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_VCHANNEL_SERVER_H_
