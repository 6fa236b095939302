#ifndef MV_SERVER_CORE_ARCHIVE_ARCHIVE_FILE_H_
#define MV_SERVER_CORE_ARCHIVE_ARCHIVE_FILE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "platform/filetime.h"
#include "server/core/archive/archive_fs.h"
#include "server/core/archive/archive_index.h"
#include "server/core/archive/archive_record_codec.h"
#include "server/core/archive/indexed_archive_fs.h"

namespace mv {

// Where the archive lives: the file-system seam and the archive directory
// (empty, or ending in "/"). Owned by the archive manager; every file object
// builds its paths from the directory current at the time of the call.
// `names`, when set, is `fs` itself with the directory's names kept in
// memory: a channel looks its files up there instead of listing the
// directory.
struct ArchiveLocation {
  ArchiveFs* fs = nullptr;
  std::string directory;
  IndexedArchiveFs* names = nullptr;
};

// The state of the file being written, kept by its owner between runs.
struct ArchiveWriteState {
  uint64_t last_difference = 0;   // time step between the last two records
  FileTime last_time = 0;         // time of the last written record
  int64_t data_size = 0;          // bytes in the data file; -1 = unknown
  ValueRecord previous{0.0f, 0, kQualityGood};  // time 0: none in this block
  void Clear() {
    last_difference = 0;
    last_time = 0;
    data_size = 0;
    previous = ValueRecord{0.0f, 0, kQualityGood};
  }
};

// Results of AppendValues.
inline constexpr int kAppendNothing = 0;
inline constexpr int kAppendWritten = 1;
inline constexpr int kAppendWriteFailed = -2;
inline constexpr int kAppendAllOlder = -4;

// One data file and its index. Holds no open handle: every operation opens
// and closes what it needs, so no archive file stays open between calls of
// the archive manager. Not thread-safe; the manager's lock guards it.
class CArchiveFile {
 public:
  // Stores the name and type; a 27-character data file name gives the start
  // time, any other name (a working file) start time 0.
  CArchiveFile(const ArchiveLocation* context, std::string name, int32_t data_type);

  const std::string& name() const { return name_; }
  // Empty once the files were deleted by cleaning.
  void clear_name() { name_.clear(); }
  int32_t data_type() const { return data_type_; }
  FileTime start_time() const { return start_time_; }
  void set_start_time(FileTime t) { start_time_ = t; }

  std::string DataPath() const;
  std::string IndexPath() const;

  // An empty index starting at the file's start time (nothing on disk yet).
  void ResetIndex();
  // See ArchiveIndex::SetEntry; creates an empty index first when none.
  void SetIndexEntry(size_t k, FileTime time);
  bool has_index() const { return !index_.empty(); }
  const ArchiveIndex& index() const { return index_; }
  // Stores the data size, then writes the changed tail of the index file
  // (the whole file when it was never written). Trusts the index file to be
  // as this object last wrote or loaded it, so a write costs open, write
  // and close; an index file changed from outside is caught by the checks
  // when it is next loaded. False when it cannot be written; the buffer then
  // stays marked as not on disk.
  [[nodiscard]] bool WriteIndex(int64_t data_size);
  // The index file was changed by someone else (removed, renamed over):
  // the next WriteIndex looks at it before writing.
  void ForgetIndexFile() { index_file_size_ = -1; }
  // Loads the index file when it is valid and matches `data_size`; else
  // deletes it and, when `data` is given, rebuilds it from the data file and
  // writes it. A trailing piece of 8 bytes or less (a lone block header) is
  // not counted as a block. Returns whether an index is held afterwards.
  bool LoadIndex(ArchiveFsFile* data, int64_t data_size);
  // Opens the data file for reading and loads the index when not held yet.
  bool EnsureIndex();
  // See ArchiveIndex::FindBlock.
  size_t FindBlock(FileTime t) const { return index_.FindBlock(t); }

  // Renames data file then index file; keeps the new name. False as soon as
  // a rename fails. A missing index file is not an error (it is rebuilt).
  [[nodiscard]] bool Rename(const std::string& new_name);
  // Deletes data file then index file; false when the data file could not
  // be deleted (the index is then left alone).
  [[nodiscard]] bool DeleteFiles();

  // Decodes block `block` (or the last block for -1) of an open data file
  // whose valid part is `data_size` bytes. Appends nothing for a missing or
  // damaged block; returns whether the block decoded.
  static bool DecodeBlock(ArchiveFsFile& data, int64_t data_size, int64_t block,
                          int32_t data_type, std::vector<ValueRecord>* records,
                          std::vector<uint16_t>* offsets = nullptr);

  // Appends records from `*position` to the data file, which must hold
  // exactly `state.data_size` valid bytes. Fills at most the current block:
  // returns kAppendWritten with records left when the block is full (call
  // again for the next), kAppendNothing when nothing was newer,
  // kAppendAllOlder when every record was not newer than the last written
  // time (a single one at most 10 s older gives kAppendNothing), and
  // kAppendWriteFailed when a write failed; the state then stays as before
  // the call, so no unwritten byte is counted.
  int AppendValues(ArchiveFsFile& data, ArchiveWriteState& state, const ValueRecord* records,
                   size_t count, size_t* position);

 private:
  const ArchiveLocation* context_;
  std::string name_;
  int32_t data_type_;
  FileTime start_time_ = 0;
  ArchiveIndex index_;
  // Length of the index file as last written or loaded here; -1 unknown.
  int64_t index_file_size_ = -1;
};

// True when the file system holding `directory` has more than 64 KiB free
// for the caller; a failed query counts as no space.
[[nodiscard]] bool CheckDiskSpace(ArchiveFs& fs, const std::string& directory);

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_ARCHIVE_FILE_H_
