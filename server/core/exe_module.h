#ifndef MV_SERVER_CORE_EXE_MODULE_H_
#define MV_SERVER_CORE_EXE_MODULE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "common/channel_id.h"
#include "platform/clock.h"
#include "platform/filetime.h"
#include "common/server_types.h"
#include "platform/hresult.h"
#include "platform/mutex.h"
#include "server/core/archive/archive_writer.h"
#include "server/core/channel.h"
#include "server/core/channel_index.h"
#include "server/core/delivery/sink_registry.h"
#include "server/core/logging/log_activator.h"
#include "server/core/peers/peer_core.h"
#include "server/core/peers/peer_port.h"
#include "server/core/base/channel_name_index.h"
#include "server/core/base/queue_items.h"
#include "server/core/base/server_settings.h"
#include "server/core/source_slots.h"
#include "server/core/base/trip_table.h"
#include "server/core/base/value_batch.h"
#include "server/core/vchannel_port.h"

namespace mv {

// One ring item as GetChannelHistory returns it: the value converted by the
// channel's data type.
struct HistoryItem {
  double value = 0.0;
  FileTime time = 0;
  Quality quality = 0;
};

// The one module object of the server process: the whole server state and
// the core operations on it, as plain C++ calls. Every public method takes
// the global lock itself; the lock is re-entrant, so the virtual-channel
// server and the archive may call back from inside a call.
//
// It owns the channels, the settings and the source slots; it borrows the
// clock, the settings store, the archive writer, the virtual-channel port and
// the peer port, which must outlive it (null ports mean "none"). Sinks
// register themselves (CSink) and must unregister before the module goes.
// It is what its wings see of the server: the sinks' SinkRegistry, the peer
// network's PeerCore and the log activator's LogActivatorHost.
class CExeModule final : public SinkRegistry, public PeerCore, public LogActivatorHost {
 public:
  static constexpr size_t kMaxHistory = CChannel::kMaxRingCapacity;

  CExeModule(const Clock& clock, SettingsRegistry& store, ArchiveWriter* archive,
             VChannelPort* vchannels = nullptr, PeerPort* peers = nullptr);
  // Writes every channel's unwritten values to the archive.
  ~CExeModule() override;

  CExeModule(const CExeModule&) = delete;
  CExeModule& operator=(const CExeModule&) = delete;

  // The global lock guarding the whole server state. Lock order: this lock,
  // then the archive's lock, then any mailbox lock.
  RecursiveMutex& global_lock() const override RETURN_CAPABILITY(lock_) { return lock_; }

  // --- Settings and source slots ---

  // Replaces the settings (read at start-up, or a newer network
  // configuration). The source slots keep their state.
  void SetSettings(const ServerSettings& settings) override;
  ServerSettings settings() const override;
  // The source-slot table. The reserved names give the full-name prefix of
  // each slot's channels.
  SourceSlots& source_slots() REQUIRES(lock_) { return slots_; }

  // --- Channel store ---

  // Creates or redefines one channel. `unique_name`: when another channel
  // has the name, count it up (Force → Force2) until it is free, and report
  // the final name (without prefix) in `final_name` (may be null).
  // `from_client`: a new channel's ring is refilled from its archive and the
  // definition goes to the peers. E_INVALIDARG for an unknown data type
  // (nothing changes); else S_OK.
  [[nodiscard]] HRESULT AddChannel(const ChannelDefinition& definition, bool unique_name, bool from_client,
                     std::string* final_name = nullptr);
  // Definitions from a peer (or forwarded locally when `local`). With
  // `full_set`, the list is every channel of that PC: its channels missing
  // from the list are removed (and announced). `full_set_prefix` names the
  // PC of an empty full list. E_INVALIDARG when a data type is unknown
  // (nothing changes).
  [[nodiscard]] HRESULT AddChannelWithFormat(const std::vector<ChannelDefinition>& definitions, bool full_set,
                               bool local, ChannelID full_set_prefix = 0);
  // Removes a channel after writing its unwritten values to the archive and
  // announces it; an unknown identifier is ignored. `forward`: tell peers.
  void RemoveChannel(ChannelID id, bool forward);
  void RemoveChannels(std::span<const ChannelID> ids, bool forward) override;
  // Removes every channel (shutdown), writing their values first.
  void RemoveAllChannels();
  // Sets a description (one backquote keeps the old one) and announces the
  // change, whether or not the channel exists.
  void SetChannelDescription(ChannelID id, const std::string& description);
  // Copies the channel's definition to `out`; false (and `out` left alone)
  // when there is no channel.
  [[nodiscard]] bool GetChannelDefinition(ChannelID id, ChannelDefinition* out) const;
  // The first min(n, count) identifiers in ascending order.
  std::vector<ChannelID> GetChannelIDs(size_t n) const override;
  size_t ChannelCount() const;
  // Channels with units exactly "m/m" that are no rosette outputs, in
  // ascending order, at most n: identifiers and stored names.
  std::vector<std::pair<ChannelID, std::string>> GetPossibleRosetteInputs(size_t n) const;

  // --- Value intake and archiving ---

  // Takes one batch: orders it, drops duplicates, stores each channel's run
  // in its ring (handing due items to the archive; a batch in order has its
  // records' qualities marked where they lie), and passes the batch to
  // the sinks, the virtual-channel server and the peers. E_INVALIDARG (and
  // nothing happens) when the batch's arrays do not fit together.
  [[nodiscard]] HRESULT AddValuesCore(ValueBatch& batch) override;
  // n <= 0: the ring's item count in n and no items. Otherwise the newest
  // min(n, ring) items, oldest first, and n becomes their number. False
  // (n = 0) for an unknown channel.
  bool GetChannelHistory(ChannelID id, int32_t* n, std::vector<HistoryItem>* items) const;
  // Switches the archive window of an own channel (others are ignored) at
  // time t (on with t = 0: from the beginning of time). Returns whether the
  // channel is one whose window this switched: an existing archived one.
  bool SetChannelArchiving(ChannelID id, bool on, FileTime t, bool one_value_only) override;
  // Switches forced archiving of every channel with (id & mask) equal to
  // (channel_id & mask).
  void ForceArchiving(ChannelID channel_id, uint32_t mask, bool activate);
  // Disables or enables archiving server-wide; a change is announced.
  void DisableArchiving(bool disable);
  bool IsArchivingDisabled() const;
  // Gives every channel with (id & mask) equal to (channel_id & mask) the
  // archive directory `directory` and registers it anew with the archive
  // (one changed flag for the whole call, so every channel registered after
  // the directory changed rescans). Mask 0 also replaces the server's own
  // directory, which new channels take.
  void SetArchiveDirectory(const std::string& directory, ChannelID channel_id, uint32_t mask);
  // The latest last-archived time among the channels selected as for
  // ForceArchiving; 0 when none.
  FileTime GetMostRecentArchiveTimestamp(ChannelID channel_id, uint32_t mask) const;
  // Writes every unwritten ring item of the channel to the archive.
  void FlushChannel(ChannelID id);
  // For each identifier: whether the channel exists and archives now.
  std::vector<bool> GetChannelLogActivation(std::span<const ChannelID> ids) const;
  // The number of own channels of source slot `slot` archiving now; 0 while
  // archiving is disabled.
  int32_t ActiveLogChannelsForSource(uint32_t slot) const;
  // Older values for the channel's archive. Empty `records` finishes the
  // open injection (after writing the ring out). When the archive takes new
  // values they are delivered to the sinks (preceded by a marker {0, first
  // time, 0x1C} when a new injection began). False when the archive refused.
  [[nodiscard]] bool InjectValues(ChannelID id, std::span<const ValueRecord> records);
  // Channels whose archive writing fails now.
  int32_t file_alarm_count() const;
  // Called (under the global lock) when a one-value logging session of a
  // channel took its value; the log activator listens.
  void SetOneValueTakenHandler(std::function<void(ChannelID)> handler);

  // --- Peers (exe_module_peers.cpp) ---

  // PeerCore: a channel's definition as peers exchange it, and definitions
  // received from a peer (AddChannelWithFormat, not local).
  bool GetPeerChannelDefinition(ChannelID id, ChannelDefinition* out) const override;
  [[nodiscard]] HRESULT AddPeerChannels(const std::vector<ChannelDefinition>& definitions, bool full_set,
                          ChannelID full_set_prefix) override;

  // --- Trips (exe_module_trips.cpp) ---

  // Trip activations reported by a source (any channel, not only its own)
  // or a peer: handed to the log rules in the given order, then sorted
  // (identifier, time), stored per existing channel (trip numbers 0..3; the
  // later event of a trip wins) and passed to every sink with dsskTrips and,
  // with `to_peers` while sharing, to the peer links.
  void NewTrips(std::vector<TripEvent> events, bool to_peers) override;
  // Trip definitions, in runs of equal identifier; each run replaces the
  // definitions of its channel (TripTable::Define) and is announced to sinks
  // with dsskChannelChanges. With `to_peers` while sharing, every entry goes
  // to the peer links.
  void SetTripInformation(std::span<const TripDefinitionEntry> entries, bool to_peers) override;
  // `count` elements: the channel's trips first (at most four), undefined
  // ones after. False (all undefined) when the channel does not exist.
  [[nodiscard]] bool GetTripInformation(ChannelID id, size_t count,
                                        std::vector<TripInfo>* out) const override;
  // Every defined trip, by ascending identifier and trip number.
  std::vector<TripListEntry> GetTripList() const;
  // The trip's state byte (non-zero = active); 0 for an unknown channel or a
  // trip number outside 0..3.
  uint8_t IsTripActive(ChannelID id, int trip_number) const override;

  // --- Log groups and log rules ---

  // The log activator. Its calls take the global lock themselves.
  CLogActivator& log_activator() { return *log_activator_; }
  // Starts the activator's thread (server start, after the other threads).
  bool StartLogActivator();
  // Ends the activator's thread and removes every log group and rule, so
  // logging groups stop (LogMessageType 2). Must be called without the
  // global lock. Idempotent.
  void StopLogActivator();
  // LogActivatorHost (exe_module_logging.cpp), with SetChannelArchiving,
  // IsTripActive and PostLogStatus above: the channel's data reduction goes
  // to the archive (none: ignored); the activity file lives in the
  // configured archive directory, or in the archive's default folder
  // (SuiteHome()/archive) while none is configured.
  void SetChannelReduction(ChannelID id, FileTime from, int32_t kind, float parameter) override;
  std::string ArchiveDirectory() override;

  // --- Sinks ---

  // SinkRegistry: sink list maintenance; called by CSink with the global
  // lock held. Archived-value collection is switched on by the first sink
  // that registers for archived values and never off.
  void AddSink(CSink* sink) override;
  void RemoveSink(CSink* sink) override;
  void EnableArchivedValuesCollection() override;
  // Whether a sink's mask has one of `bits`, or, with `peers_too`, sharing
  // is on and a peer link exists.
  bool AnySinkWants(int32_t bits, bool peers_too) const;
  // Kind 15 to every sink with dsskStatus; nothing for message type -1.
  void PostLogStatus(int32_t message_type, int16_t group, int16_t rule) override;
  // Kind 16 to every sink with dsskStatus.
  void PostAlarmStatus(EAlarmTypes type, bool active, ChannelID id);
  // Kind 18 to every sink with dsskStatus.
  void PostNetworkStatus(uint32_t pc, const std::string& name, int32_t pc_info,
                         FileTime change_time) override;
  // Remembers values the archive has just written, for the sinks of
  // archived values (only while collecting).
  void QueueArchivedValues(ChannelID id, std::span<const ValueRecord> records);
  // Posts the remembered archived values (kind 21) to the sinks that want
  // them, then forgets them.
  void PostArchivedValues();

 private:
  using ChannelMap = std::map<ChannelID, std::unique_ptr<CChannel>>;

  // Every helper below requires the global lock.
  ArchiveContext MakeArchiveContext() REQUIRES(lock_);
  CChannel* Find(ChannelID id) const REQUIRES(lock_);
  bool IsOwn(ChannelID id) const REQUIRES(lock_) {
    return ComputerIdOf(id) == settings_.computer_id;
  }
  bool Sharing() const REQUIRES(lock_) { return settings_.share_protocol != 0; }
  std::string NamePrefix(ChannelID id) const REQUIRES(lock_);
  bool NameTaken(const std::string& prefix, const std::string& name, ChannelID self) const
      REQUIRES(lock_);

  // A channel's description file to write, taken under the global lock and
  // written after it is released (see WriteDescriptions).
  struct PendingDescription {
    ChannelID id = 0;
    ChannelDefinition definition;
    uint64_t ticket = 0;  // orders the definitions of one channel
  };
  using PendingDescriptions = std::vector<PendingDescription>;

  // Creates or redefines one channel and announces it; its description file
  // is added to `descriptions` when it has to be written.
  void DefineChannel(const ChannelDefinition& definition, bool fill_from_archive,
                     PendingDescriptions* descriptions) REQUIRES(lock_);
  void RegisterWithArchive(CChannel& channel) REQUIRES(lock_);
  // Adds the description of an archived channel whose definition changed
  // since it was last written to `descriptions`, with a new ticket.
  void TakeDescriptionIfChanged(CChannel& channel, PendingDescriptions* descriptions)
      REQUIRES(lock_);
  // Writes the descriptions taken by the calls above, the slow disk work of
  // defining channels (a synced replacement of an existing file), outside
  // the global lock so that the value intake does not wait for it. Called by
  // the method that took them after it released the lock and before it
  // returns, so a definition's file is on disk when its call returns; then
  // takes the lock once to clear the changed flag of the channels whose
  // newest definition was written. Of two definitions of one channel
  // written at once, the older one is never written after the newer one.
  void WriteDescriptions(const PendingDescriptions& descriptions);
  // Writes one description unless a newer one of the channel was written
  // already; false when the archive could not write it.
  bool WriteDescription(const PendingDescription& description)
      EXCLUDES(description_mutex_);
  // Writes the description of a channel whose definition changed now, under
  // the global lock (before its archive window opens, so that its data never
  // lies on disk without it).
  void WriteDescriptionIfChanged(CChannel& channel) REQUIRES(lock_);
  // Removes one channel and announces it.
  bool EraseChannel(ChannelID id) REQUIRES(lock_);
  void AnnounceChannelChange(ChannelID id) REQUIRES(lock_);
  void SendChannelConfigToPeers(const CChannel& channel) REQUIRES(lock_);
  void UpdateFileAlarm(CChannel& channel) REQUIRES(lock_);
  void OneValueTaken(ChannelID id) REQUIRES(lock_);
  void PostToSinks(int32_t bits, ItemKind kind, const Payload& payload, bool high)
      REQUIRES(lock_);

  const Clock& clock_;
  ArchiveWriter* const archive_;
  NullVChannelPort null_vchannels_;
  NullPeerPort null_peers_;
  VChannelPort* const vchannels_;
  PeerPort* const peers_;

  mutable RecursiveMutex lock_;
  ServerSettings settings_ GUARDED_BY(lock_);
  SourceSlots slots_ GUARDED_BY(lock_);
  ChannelMap channels_ GUARDED_BY(lock_);
  // The channels of channels_ by identifier, kept in step with it: the
  // intake finds each run's channel in constant time.
  ChannelIndex by_id_ GUARDED_BY(lock_);
  ChannelNameIndex names_ GUARDED_BY(lock_);
  uint64_t description_tickets_ GUARDED_BY(lock_) = 0;
  // Serialises description writes; taken inside the global lock or without
  // it, never around it.
  Mutex description_mutex_;
  // Per channel, the ticket of the newest description written.
  std::unordered_map<ChannelID, uint64_t> written_descriptions_ GUARDED_BY(description_mutex_);
  std::vector<CSink*> sinks_ GUARDED_BY(lock_);
  bool archiving_disabled_ GUARDED_BY(lock_) = false;
  int32_t file_alarms_ GUARDED_BY(lock_) = 0;
  bool collect_archived_ GUARDED_BY(lock_) = false;
  std::vector<ChannelValues> archived_runs_ GUARDED_BY(lock_);
  std::function<void(ChannelID)> one_value_taken_ GUARDED_BY(lock_);
  // Declared last: built on the members above, and gone before them.
  std::unique_ptr<CLogActivator> log_activator_ =
      std::make_unique<CLogActivator>(clock_, lock_, *this);
};

}  // namespace mv

#endif  // MV_SERVER_CORE_EXE_MODULE_H_
