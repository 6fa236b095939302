#ifndef MV_SERVER_CORE_ARCHIVE_ARCHIVE_WRITER_H_
#define MV_SERVER_CORE_ARCHIVE_ARCHIVE_WRITER_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/server_types.h"
#include "server/core/base/channel_definition.h"
#include "server/core/base/value_record.h"

namespace mv {

// Outcome of one write of ring items to a channel's archive. The numbers are
// the archive's own status codes so that diagnostics can show them; the
// channel only distinguishes "nothing", "written" and "failed" (any negative
// code counts as a failed write and feeds the file alarm).
enum class ArchiveWriteResult : int {
  kNothingWritten = 0,
  kWritten = 1,
  kNoFile = -1,       // no data file could be opened or created (disk full…)
  kWriteFailed = -2,  // a write to the data file failed
  kReadFailed = -3,   // a read failed while copying blocks
  kTooOld = -4,       // every item was older than the last archived time
};

constexpr bool IsWriteFailure(ArchiveWriteResult r) { return static_cast<int>(r) < 0; }

// What a channel's ring hands to the archive when items become due.
// The caller (a CChannel, under the global lock) fills the inputs; the writer
// updates the in/out fields before it returns.
struct ArchiveWriteRequest {
  // In: the channel and its data type (the type decides the archive's file
  // names; a changed type switches the archive to the files of the new type).
  ChannelID channel = 0;
  EDataTypes data_type = dstyReal32;
  // In: the items, oldest first, with the qualities as stored in the ring
  // (bit 0x20 may be set; it is not a reason to skip an item). May be empty.
  std::span<const ValueRecord> items;
  // In: the archive window. end < start: open from start on (but items older
  // than end are still taken, the window having been reopened at start after
  // it ended at end); end >= start: the bounded window [start, end), empty
  // when end == start. The writer keeps only the items inside the window.
  // A write whose items the window takes none of (or, unless forced, any
  // write while archiving is disabled) changes nothing but the in/out fields
  // last_archived_time and writer_handle, whichever such items it gets: the
  // channel hands such items over in more than one write when that saves
  // copying them.
  FileTime window_start = 0;
  FileTime window_end = 0;
  // In: forced archiving: the window is ignored and every item is written,
  // even while archiving is disabled server-wide.
  bool forced = false;
  // In: archiving is disabled for the whole server: nothing is written
  // unless forced (the result is kNothingWritten).
  bool archiving_disabled = false;
  // In: true when some sink collects archived values; the writer then
  // appends to `written` every record it put on disk (marker included).
  bool collect_written = false;
  // In/out: the archive marker. When set and the writer writes anything, it
  // first writes a marker record {0, first written time - 1, 0x1C} so that
  // readers see where a logging session began, and clears the flag.
  bool archive_marker = false;
  // In/out: the channel's last archived time; the writer reports the time of
  // the newest record in the archive after the write (0 when it does not
  // know one).
  FileTime last_archived_time = 0;
  // In/out: what the writer keeps for the channel to find its archive again
  // without a lookup (null before the channel's first write). The channel
  // hands back what it got from its previous write to the same writer and
  // never looks inside.
  void* writer_handle = nullptr;
  // Out: the records written, in time order, when collect_written is set.
  std::vector<ValueRecord> written;
};

// The archive parameters a channel registers with (they live in the channel
// record and are handed over unchanged at every registration).
struct ArchiveChannelParams {
  // The directory the channel archives into; empty means "none given" (the
  // archive then forgets its directory).
  std::string directory;
  EDataReduction reduction = dsarNoReduction;
  float reduction_parameter = 1.0f;
  uint64_t file_size_limit = 5'242'880;      // bytes; 0 = no limit
  FileTime file_time_span = kTicksPerDay;    // 100 ns units; 0 = no limit
};

// The seam between the channel rings of the server core and the archive on
// disk. The core calls it with the global lock held; an implementation takes
// its own lock inside (lock order: global lock, then archive, then mailbox)
// and never calls back into the core. Every call is safe to make for a
// channel the archive has not seen yet (the archive is then created).
// Implementations must not throw.
class ArchiveWriter {
 public:
  virtual ~ArchiveWriter() = default;

  // Registers (or registers again) an archived channel. `changed` is in/out
  // and shared by the registrations of one directory change: the writer sets
  // it when it created the archive or the directory differs from its own,
  // and rescans the channel's files when it is set. Returns the channel's
  // last archived time (0 when none).
  virtual FileTime RegisterChannel(ChannelID channel, EDataTypes data_type,
                                   const ArchiveChannelParams& params, bool* changed) = 0;

  // Writes ring items through the window (see ArchiveWriteRequest).
  virtual ArchiveWriteResult WriteValues(ArchiveWriteRequest& request) = 0;

  // Up to `max_count` of the newest archived records of the channel, oldest
  // first; used to refill a channel's ring when a client creates it. Empty
  // when the archive holds none or cannot be read.
  virtual std::vector<ValueRecord> ReadLatest(ChannelID channel, EDataTypes data_type,
                                              int max_count) = 0;

  // Appends older values to the channel's open injection, opening one when
  // none is open (`created` is then set). False when the archive is unknown
  // or the values could not be stored.
  [[nodiscard]] virtual bool InjectValues(ChannelID channel, std::span<const ValueRecord> records,
                                          bool* created) = 0;

  // Finishes the channel's open injection: merges it into the archive,
  // replacing archived values in its span. The core first writes every
  // unwritten ring item of the channel (CExeModule::FlushChannel) so that
  // nothing of the ring lands after the merge. False when no injection is
  // open or the merge failed.
  [[nodiscard]] virtual bool FinishInjection(ChannelID channel) = 0;

  // Rewrites the channel's description file (name, description, units,
  // type, exponent, limits, digits) in its archive directory. The core calls
  // it when an archived channel's definition changed, and clears the
  // channel's description-changed flag when it returns true.
  virtual bool WriteDescription(ChannelID channel, const ChannelDefinition& description) {
    (void)channel;
    (void)description;
    return false;
  }

  // Records a data-reduction setting (EDataReduction kind and parameter) for
  // the channel's values from `from` on (0: at once); values older than
  // `from` keep the setting they had. Log groups set it when they start and
  // when their active rules change. An archive without reductions ignores it.
  virtual void SetChannelReduction(ChannelID channel, FileTime from, int32_t kind,
                                   float parameter) {
    (void)channel;
    (void)from;
    (void)kind;
    (void)parameter;
  }
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_ARCHIVE_WRITER_H_
