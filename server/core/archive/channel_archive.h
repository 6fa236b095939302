#ifndef MV_SERVER_CORE_ARCHIVE_CHANNEL_ARCHIVE_H_
#define MV_SERVER_CORE_ARCHIVE_CHANNEL_ARCHIVE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "server/core/archive/archive_file.h"
#include "server/core/archive/data_reductor.h"

namespace mv {

// Write statuses.
inline constexpr int kArchiveNothing = 0;
inline constexpr int kArchiveWritten = 1;
inline constexpr int kArchiveNoFile = -1;
inline constexpr int kArchiveWriteFailed = -2;
inline constexpr int kArchiveReadFailed = -3;
inline constexpr int kArchiveAllOlder = -4;

// The archive of one channel: its data files (ordered by start time, which
// is also name order), the write state of the newest file, the data
// reductor and an open injection. Called only by CDiskHistory under its
// lock; holds no open file between calls.
class CChannelArchive {
 public:
  // `context` must outlive the archive. Does not touch the disk;
  // the owner scans when the directory is known.
  CChannelArchive(const ArchiveLocation* context, ChannelID id, int32_t data_type);
  ~CChannelArchive();

  ChannelID id() const { return id_; }
  int32_t data_type() const { return data_type_; }
  FileTime last_written_time() const { return state_.last_time; }
  const ArchiveWriteState& write_state() const { return state_; }
  // Names of the listed data files, oldest first (tests, diagnostics).
  std::vector<std::string> FileNames() const;

  // Rebuilds the file list from the directory and the write state from the
  // newest file's last block. Removes leftovers of an interrupted merge.
  void ScanDirectory();
  // Appends a new, empty file starting at `t` and clears the write state.
  void NewFile(FileTime t);
  // Starts the file a run beginning at `t` rolls over to, unless a file of
  // that name exists: an existing data file is never opened as a new one.
  void RollOver(FileTime t);
  // Writes a time-ordered run to the newest file (or a new one by the
  // rollover rules). With `*first_value` set, a marker record {0, first
  // time − 1, 0x1C} goes before the run and the flag is cleared. Appends
  // the run handed to the file (marker included) to `written` when given.
  // Returns a write status.
  int Write(const ValueRecord* records, size_t count, bool* first_value,
            std::vector<ValueRecord>* written = nullptr);
  // Reduces ring items and writes the result; `*last_written` gets the
  // archive's last written time.
  int WriteReduced(const ValueRecord* items, size_t count, FileTime* last_written,
                   bool* first_value, std::vector<ValueRecord>* written = nullptr);
  // Records with start ≤ time ≤ end (end 0: no end), oldest first, at most
  // `maximum`; with `thin` spread over the whole range instead of cut.
  std::vector<ValueRecord> ReadRange(size_t maximum, FileTime start, FileTime end, bool thin);
  // The newest `maximum` records, oldest first.
  std::vector<ValueRecord> ReadLatest(size_t maximum);
  // Removes every record with start ≤ time ≤ end. False at the first file
  // that could not be handled (files handled before stay changed).
  bool Clean(FileTime start, FileTime end);
  // Collects older values in the injection file (count > 0; `*created` set
  // when this opened it) or, with count 0, replaces the archived values of
  // the injection's span by the injected ones. The caller writes the
  // channel's unwritten ring items before finishing.
  bool InjectValues(size_t count, const float* values, const FileTime* times,
                    const Quality* qualities, bool* created);
  // Stores the rollover limits; with `rescan` re-reads the directory.
  void SetParameters(int64_t size_limit, uint64_t time_span, bool rescan, FileTime* last_written);
  // Switches to another data type (another file set) when it differs.
  void SetDataType(int32_t data_type);
  void SetReduction(FileTime from, int32_t kind, float parameter) {
    reductor_.SetReduction(from, kind, parameter);
  }
  void MarkDataSizeUnknown() { state_.data_size = -1; }

 private:
  using FilePtr = std::unique_ptr<CArchiveFile>;

  std::unique_ptr<CArchiveFile> CleanFile(CArchiveFile& file, FileTime start, FileTime end,
                                          bool* ok);
  bool CopyTail(CArchiveFile& file, FileTime end, CArchiveFile& copy);
  // Where the file is cut so that no record at or after `start` remains:
  // 0 when nothing stays, -1 when the block to cut in does not decode.
  int64_t CutLength(CArchiveFile& file, FileTime start);
  bool ShortenFile(CArchiveFile& file, FileTime start, bool* ok);
  // Merges `other` into `existing`, of which only the first
  // `existing_length` bytes count when it is not negative. The complete
  // result replaces existing's data file by a rename; `other` is deleted
  // afterwards.
  bool MergeFiles(CArchiveFile& existing, CArchiveFile& other, int64_t existing_length = -1);
  // Renames `file` to `name`, or merges it into the listed file of that
  // name: -1 failure, 0 renamed, 1 merged (into *merged_into).
  int AdoptFile(CArchiveFile& file, const std::string& name, size_t* merged_into);
  // Adopts a cut copy under `name`; a copy merged into a listed file is
  // released (null afterwards). False on failure.
  [[nodiscard]] bool AdoptCopy(std::unique_ptr<CArchiveFile>& copy, const std::string& name);
  bool AppendAll(CArchiveFile& file, ArchiveFsFile& data, ArchiveWriteState& state,
                 const ValueRecord* records, size_t count, int* status);
  bool AppendAll(CArchiveFile& file, ArchiveFsFile& data, ArchiveWriteState& state,
                 const std::vector<ValueRecord>& records, int* status) {
    return AppendAll(file, data, state, records.data(), records.size(), status);
  }
  // The size of an open data file without what follows its last whole
  // record (a torn record, a piece of filler, a lone block header); cuts the
  // file to it.
  int64_t WholeRecordsSize(ArchiveFsFile& data, int64_t size);
  void InsertSorted(FilePtr file);
  void RemoveWorkingFile(const char* suffix);
  void ResetStateFromNewest();

  const ArchiveLocation* context_;
  ChannelID id_;
  int32_t data_type_;
  std::vector<FilePtr> files_;
  ArchiveWriteState state_;
  int64_t size_limit_ = 0;
  uint64_t time_span_ = 0;
  CDataReductor reductor_;
  std::vector<ValueRecord> reduced_;  // WriteReduced's buffer, kept between runs
  FilePtr injection_;
  ArchiveWriteState injection_state_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_CHANNEL_ARCHIVE_H_
