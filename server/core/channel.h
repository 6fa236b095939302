#ifndef MV_SERVER_CORE_CHANNEL_H_
#define MV_SERVER_CORE_CHANNEL_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/server_types.h"
#include "server/core/archive/archive_writer.h"
#include "server/core/base/channel_definition.h"
#include "server/core/base/prefetch.h"
#include "server/core/base/trip_table.h"
#include "server/core/base/value_record.h"
#include "server/core/base/value_ring.h"

namespace mv {

// What a channel needs to hand items to the archive: the writer (null when
// no archive is attached), the server-wide switch, and the list of written
// runs that sinks of archived values collect (null while none collects).
struct ArchiveContext {
  ArchiveWriter* writer = nullptr;
  bool archiving_disabled = false;
  std::vector<ChannelValues>* archived_runs = nullptr;
};

// Outcome of storing one run of values.
struct StoreResult {
  // Time of the first-value marker sinks see before the first value the
  // archive window takes (that value's time - 1), when one is due.
  std::optional<FileTime> marker_time;
  // The window was closed right after the one value of a one-value-only
  // logging session; the log activator must hear of it.
  bool one_value_taken = false;
};

// One channel of the server: its definition, its ring of newest values and
// the archive window that decides which of them go to disk. Not thread-safe:
// every call needs the global lock of CExeModule.
//
// The ring holds at most kMaxRingCapacity items, oldest first; the items from
// `first_unwritten` on have not been handed to the archive yet. They are
// handed over in batches (once the oldest is 10 s old, at least a fifth of
// them, and all of them when new values would push unwritten ones out) so
// that the archive is touched every few seconds per channel rather than per
// value.
class CChannel {
 public:
  static constexpr size_t kInitialRingCapacity = 10;
  static constexpr size_t kMaxRingCapacity = 250;
  static constexpr FileTime kFlushAge = 10 * kTicksPerSecond;
  static constexpr FileTime kFlushKeepAge = 5 * kTicksPerSecond;
  static constexpr int kRegularFlush = 0;
  static constexpr int kWindowChangeFlush = 1'000'000;

  // A new channel with the definition (already normalised by the caller; a
  // description of "`" stands for none) and an empty ring holding one
  // placeholder {0, time 0, 0x1C}.
  CChannel(const ChannelDefinition& definition, bool archived,
           const std::string& archive_directory);
  virtual ~CChannel() = default;

  CChannel(const CChannel&) = delete;
  CChannel& operator=(const CChannel&) = delete;

  const ChannelDefinition& definition() const { return definition_; }
  ChannelID id() const { return definition_.id; }
  const std::string& name() const { return definition_.name; }
  const std::string& description() const { return definition_.description; }
  const std::string& units() const { return definition_.units; }
  EDataTypes data_type() const { return definition_.data_type; }
  int16_t exponent() const { return definition_.exponent; }
  int16_t digits() const { return definition_.digits; }
  int16_t post_comma_digits() const { return definition_.post_comma_digits; }
  float lower_limit() const { return definition_.lower_limit; }
  float upper_limit() const { return definition_.upper_limit; }
  bool archived() const { return archived_; }
  const ArchiveChannelParams& archive_params() const { return archive_params_; }
  FileTime window_start() const { return window_start_; }
  FileTime window_end() const { return window_end_; }
  bool forced() const { return forced_; }
  bool failing() const { return failing_; }
  bool description_changed() const { return description_changed_; }
  void clear_description_changed() { description_changed_ = false; }
  // The number the module gave the newest description taken for writing
  // (0: none yet); a write of an older one does not clear the changed flag.
  uint64_t description_ticket() const { return description_ticket_; }
  void set_description_ticket(uint64_t ticket) { description_ticket_ = ticket; }
  bool stale() const { return stale_; }
  void set_stale(bool stale) { stale_ = stale; }
  FileTime last_archived_time() const { return last_archived_time_; }
  void set_last_archived_time(FileTime t) { last_archived_time_ = t; }
  // The directory the channel registers with from now on.
  void set_archive_directory(const std::string& directory) {
    archive_params_.directory = directory;
  }

  // Replaces the definition (everything but the identifier); a description
  // of exactly one backquote keeps the old one. Clears the stale mark and
  // marks the description changed. The ring and the window stay.
  void Redefine(const ChannelDefinition& definition, bool archived);
  // Sets the description by the same backquote rule.
  void SetDescription(const std::string& description);

  // Whether values are going to the archive now: the window is open (or
  // archiving is forced) and writing does not fail.
  [[nodiscard]] bool IsArchivingNow() const;

  // Puts archived records (oldest first) into the ring of a new channel; the
  // capacity grows to hold them. All count as written except the newest.
  void FillFromArchive(std::span<const ValueRecord> records);

  // Stores the first `store_count` values of a run of this channel (times
  // ascending), hands due items to the archive, and rewrites the qualities
  // of the whole run in place: bit 0x20 set where the value is not being
  // archived, cleared where it is (0x1C stays as it is).
  StoreResult StoreValues(std::span<ValueRecord> run, size_t store_count, ArchiveContext& ctx);

  // Hands due unwritten items to the archive. kRegularFlush: the batching
  // rule above, against time t. kWindowChangeFlush: every unwritten item
  // older than t, or every one when t is 0.
  void FlushToArchive(FileTime t, int count_rule, ArchiveContext& ctx);
  // Hands every unwritten item to the archive (before deletion).
  void FlushAll(ArchiveContext& ctx) { FlushToArchive(0, kWindowChangeFlush, ctx); }

  // Opens the archive window at t (0: from the beginning of time) after
  // writing the items older than t (every unwritten item for t = 0) under
  // the old window; arms both first-value markers.
  void OpenWindow(FileTime t, bool one_value_only, ArchiveContext& ctx);
  // Closes the window at t after writing the items older than t (every
  // unwritten item for t = 0) under the old window. Returns
  // true when a one-value-only session was open (it is cleared).
  bool CloseWindow(FileTime t, ArchiveContext& ctx);
  // Switches forced archiving; false when the setting did not change.
  [[nodiscard]] bool SetForced(bool on, ArchiveContext& ctx);

  // True once when the failure state changed and the file alarm must hear
  // of it; clears the pending report.
  [[nodiscard]] bool TakeFailureReport();
  // Whether TakeFailureReport would return true now.
  bool failure_report_pending() const { return report_pending_; }
  // Whether the server's file-alarm counter counts this channel now.
  bool alarm_counted() const { return alarm_counted_; }
  void set_alarm_counted(bool counted) { alarm_counted_ = counted; }

  // The channel's four trips. Redefining the channel leaves them as they are.
  TripTable& trips() { return trips_; }
  const TripTable& trips() const { return trips_; }

  // Hints for the intake, which stores the runs of many channels one after
  // the other; they change nothing. PrefetchMembers asks for the members
  // StoreValues reads to be loaded from memory, PrefetchRingEnd (which reads
  // those members) for the ring's newest item and the slots after it, and
  // the oldest item not yet handed to the archive.
  void PrefetchMembers() const {
    PrefetchLine(&definition_.id);
    PrefetchLine(&archived_);
    PrefetchLine(&ring_);
    PrefetchLine(&window_start_);
    PrefetchLine(&report_pending_);
  }
  void PrefetchRingEnd() const {
    ring_.PrefetchEnd();
    if (archived_ && first_unwritten_ < ring_.size()) PrefetchLine(&ring_[first_unwritten_]);
  }

  // Number of items in the ring.
  size_t RingSize() const { return ring_.size(); }
  size_t ring_capacity() const { return capacity_; }
  size_t unwritten_count() const { return ring_.size() - first_unwritten_; }
  // The newest min(n, RingSize()) items, oldest first.
  std::vector<ValueRecord> History(size_t n) const;

 private:
  // Writes items to the archive and updates the failure state.
  void Write(std::span<const ValueRecord> items, ArchiveContext& ctx);
  // Writes the first n unwritten items and marks them written.
  void WriteUnwritten(size_t n, ArchiveContext& ctx);
  // Whether the archive may take any of items with times from `oldest` to
  // `newest` (false only when it surely takes none: outside the window, or
  // archiving disabled and not forced).
  bool WindowMayTake(FileTime oldest, FileTime newest, const ArchiveContext& ctx) const;
  void AppendToRing(std::span<const ValueRecord> values, ArchiveContext& ctx);
  void MergeIntoRing(std::span<const ValueRecord> values, ArchiveContext& ctx);
  std::optional<size_t> FindMarkerValue(std::span<const ValueRecord> run) const;
  bool WindowBounded() const { return window_end_ >= window_start_; }

  // The id never changes.
  ChannelDefinition definition_;
  bool archived_;
  ArchiveChannelParams archive_params_;

  ValueRing ring_;  // slots for capacity_ items
  size_t capacity_ = kInitialRingCapacity;
  size_t first_unwritten_ = 0;

  FileTime window_start_ = 0;
  FileTime window_end_ = 0;
  bool forced_ = false;
  bool marker_done_ = true;
  bool one_value_only_ = false;
  bool archive_marker_ = false;
  FileTime last_archived_time_ = 0;
  // The archive writer's handle of this channel's archive (see
  // ArchiveWriteRequest::writer_handle) and the writer it belongs to.
  void* writer_handle_ = nullptr;
  const ArchiveWriter* handle_writer_ = nullptr;
  bool failing_ = false;
  bool report_pending_ = false;
  bool alarm_counted_ = false;
  bool description_changed_ = true;
  uint64_t description_ticket_ = 0;
  bool stale_ = false;
  TripTable trips_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_CHANNEL_H_
