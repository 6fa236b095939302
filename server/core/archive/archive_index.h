#ifndef MV_SERVER_CORE_ARCHIVE_ARCHIVE_INDEX_H_
#define MV_SERVER_CORE_ARCHIVE_ARCHIVE_INDEX_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/filetime.h"

namespace mv {

// The block index of one data file, as held in memory. On disk it is, for B
// blocks, B block times, the last record's time, the data size (32 bits),
// the marker "DIDX" and a check word (the XOR of all preceding 32-bit
// words): 20 + 8·B bytes. Readers use it to find a block by time without
// decoding the data file; the data file stays the authority.
class ArchiveIndex {
 public:
  // Largest step allowed between consecutive times of a valid index
  // (about 11.6 days): a larger one means the index is garbage.
  static constexpr uint64_t kMaxTimeStep = 10'000'000'000'000ull;
  static constexpr size_t kTrailerSize = 20;

  // An empty index: no blocks, last time = `start_time`, size 0, all of it
  // not yet on disk.
  void Reset(FileTime start_time);
  // Sets the first time of block `k` (or, for k = B, the last time). A k
  // beyond B adds blocks: the old last-time slot becomes a block entry.
  void SetEntry(size_t k, FileTime time);
  void set_data_size(uint32_t size) { data_size_ = size; }

  size_t blocks() const { return entries_.empty() ? 0 : entries_.size() - 1; }
  FileTime entry(size_t k) const { return entries_[k]; }
  FileTime last_time() const { return entries_.empty() ? 0 : entries_.back(); }
  uint32_t data_size() const { return data_size_; }
  bool empty() const { return entries_.empty(); }
  // Offset of the first byte that differs from the index file on disk.
  size_t first_dirty() const { return first_dirty_; }
  void MarkDirtyFrom(size_t offset) {
    if (offset < first_dirty_) first_dirty_ = offset;
  }
  void MarkAllOnDisk() { first_dirty_ = SerializedSize(); }

  size_t SerializedSize() const { return entries_.size() * 8 + 12; }
  // The whole index in its file layout, check word included.
  std::vector<uint8_t> Serialize() const;
  // Bytes [from, SerializedSize()) of that layout into `out`, which has
  // room for them. Costs the length of the tail, not of the index: the
  // check word is kept up to date as entries change.
  void SerializeTail(size_t from, uint8_t* out) const;
  // Loads a file image; false (index unchanged) unless it passes
  // CheckIndexBytes. The loaded index counts as on disk.
  [[nodiscard]] bool Parse(const uint8_t* data, size_t size);

  // The block to start reading at for records at or after `t`: 0 when there
  // are at most one block or t is not after the first; the last block when
  // t lies within it; B (past the end) when t is after the last time;
  // otherwise the block with the greatest first time below t.
  size_t FindBlock(FileTime t) const;

 private:
  // Keeps entries_xor_ in step when entry k becomes `time`.
  void Store(size_t k, FileTime time);

  std::vector<FileTime> entries_;  // B block times, then the last time
  uint32_t entries_xor_ = 0;       // XOR of the 32-bit halves of all entries
  uint32_t data_size_ = 0;
  size_t first_dirty_ = 0;
};

// True when `data` (`size` bytes) is a valid index: size ≥ 20 with size
// modulo 8 = 4, marker and check word where B = (size − 13) / 8 puts them,
// times that never decrease nor jump by more than kMaxTimeStep. Stores B in
// `blocks` when given. Never reads outside the buffer.
bool CheckIndexBytes(const uint8_t* data, size_t size, size_t* blocks = nullptr);

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_ARCHIVE_INDEX_H_
