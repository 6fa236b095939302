#ifndef MV_SERVER_CORE_ARCHIVE_DISK_HISTORY_H_
#define MV_SERVER_CORE_ARCHIVE_DISK_HISTORY_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "platform/mutex.h"
#include "server/core/base/channel_definition.h"
#include "server/core/archive/archive_file.h"
#include "server/core/archive/archive_fs.h"
#include "server/core/archive/channel_archive.h"
#include "server/core/archive/indexed_archive_fs.h"

namespace mv {

// The archive manager: one CChannelArchive per archived channel, all disk
// work serialised behind one lock. Callers may hold the server's global
// lock (lock order: global lock, then this one, then a mailbox); the lock is
// re-entrant so that a call made while finishing an injection can come back
// here. Every method validates its arguments before it touches any state
// and reports failures by its result; nothing throws.
class CDiskHistory {
 public:
  // `fs` must outlive the manager. `default_directory` is used while no
  // directory is configured (empty: SuiteHome()/archive).
  explicit CDiskHistory(ArchiveFs& fs = PosixArchiveFs::Instance(),
                        std::string default_directory = std::string());
  ~CDiskHistory();
  CDiskHistory(const CDiskHistory&) = delete;
  CDiskHistory& operator=(const CDiskHistory&) = delete;

  // Finds or creates the channel's archive (creating sets `*changed`).
  // A non-empty `directory` different from the manager's replaces it (with
  // a trailing "/" added); an empty one forgets the configured directory
  // (back to the default). Either change sets `*changed`. Then stores the
  // rollover limits and, when `*changed`, rescans the channel's files.
  // Returns the archive's last written time (0 for an invalid data type).
  FileTime RegisterChannel(ChannelID id, int32_t data_type, bool* changed,
                           const std::string& directory, uint64_t size_limit,
                           uint64_t time_span);

  // Writes ring items (oldest first) through the window [start, end) (end <
  // start: reopened at start after it ended at end), reduced by the
  // channel's reductor. Nothing unless `forced` while `archiving_disabled`.
  // `*first_value` asks for a marker record before the first written value
  // and is cleared once it is written. `*last_archived` gets the archive's
  // last written time; `written` (optional) every record handed to a file.
  // `found` (optional, in/out) keeps the channel's archive between calls so
  // it is looked up once: null the first time, then what the call left.
  // Returns the last non-zero write status (kArchive* codes).
  int WriteValues(ChannelID id, int32_t data_type, const ValueRecord* items, size_t count,
                  FileTime window_start, FileTime window_end, bool forced,
                  bool archiving_disabled, FileTime* last_archived, bool* first_value,
                  std::vector<ValueRecord>* written = nullptr,
                  CChannelArchive** found = nullptr);

  // Records with start ≤ time ≤ end (end 0: open), at most `count`, oldest
  // first; `thin` spreads them over the range. Empty for count ≤ 0 or for
  // thinning without a start.
  std::vector<ValueRecord> ReadRange(ChannelID id, int32_t data_type, int count, FileTime start,
                                     FileTime end, bool thin);
  // The newest `count` records, oldest first.
  std::vector<ValueRecord> ReadLatest(ChannelID id, int32_t data_type, int count);
  // Removes every archived record with start ≤ time ≤ end.
  bool CleanRange(ChannelID id, int32_t data_type, FileTime start, FileTime end);
  // Adds older values to a known channel's injection (opening one sets
  // `*created`); with count 0 merges the injection into the archive.
  bool InjectValues(size_t count, ChannelID id, const float* values, const FileTime* times,
                    const Quality* qualities, bool* created);
  // Records a reduction setting from `from` on (0: at once) for a known
  // channel.
  void SetChannelReduction(ChannelID id, FileTime from, int32_t kind, float parameter);
  // Rewrites the channel's description file in the archive directory.
  bool WriteDescription(ChannelID id, const ChannelDefinition& description);

  // The directory files are written to now (always ends in "/").
  std::string directory() const;
  // The channel's data file names, oldest first (tests, diagnostics).
  std::vector<std::string> FileNames(ChannelID id) const;

 private:
  // Null for an invalid data type.
  CChannelArchive* GetArchive(ChannelID id, int32_t data_type, bool* created = nullptr)
      REQUIRES(mutex_);

  mutable RecursiveMutex mutex_;
  // The caller's file system with the archive directory's names indexed;
  // location_ reaches the disk through it.
  IndexedArchiveFs indexed_fs_ GUARDED_BY(mutex_);
  ArchiveLocation location_ GUARDED_BY(mutex_);
  std::string configured_ GUARDED_BY(mutex_);
  std::string default_directory_ GUARDED_BY(mutex_);
  std::map<ChannelID, std::unique_ptr<CChannelArchive>> archives_ GUARDED_BY(mutex_);
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_DISK_HISTORY_H_
