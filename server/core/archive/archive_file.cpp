#include "server/core/archive/archive_file.h"

#include <algorithm>
#include <utility>

#include "platform/byte_io.h"
#include "server/core/archive/archive_file_names.h"

namespace mv {
namespace {

// Index files are tiny (20 + 8 bytes per 2 KiB block); anything beyond this
// cannot belong to a data file of the archive and is not read into memory.
constexpr int64_t kMaxIndexFileSize = 64ll << 20;
// A single value at most this much older than the last written one is
// quietly ignored instead of reported.
constexpr uint64_t kIgnorableAge = 100'000'000;

}  // namespace

CArchiveFile::CArchiveFile(const ArchiveLocation* context, std::string name, int32_t data_type)
    : context_(context), name_(std::move(name)), data_type_(data_type) {
  start_time_ = ParseArchiveStartTime(name_);
}

std::string CArchiveFile::DataPath() const { return context_->directory + name_; }

std::string CArchiveFile::IndexPath() const {
  return context_->directory + IndexFileName(name_);
}

void CArchiveFile::ResetIndex() { index_.Reset(start_time_); }

void CArchiveFile::SetIndexEntry(size_t k, FileTime time) {
  if (index_.empty()) index_.Reset(start_time_);
  index_.SetEntry(k, time);
}

bool CArchiveFile::WriteIndex(int64_t data_size) {
  if (index_.empty()) index_.Reset(start_time_);
  index_.set_data_size(static_cast<uint32_t>(data_size));
  index_.MarkDirtyFrom(8 * index_.blocks() + 8);
  auto file = context_->fs->OpenWrite(IndexPath());
  if (!file) {
    index_file_size_ = -1;
    return false;
  }
  const size_t total = index_.SerializedSize();
  size_t from = std::min(index_.first_dirty(), total);
  // The file as this object last left it; when that is not known, as found.
  const int64_t on_disk = index_file_size_ >= 0 ? index_file_size_ : file->Size();
  if (on_disk < 0 || static_cast<uint64_t>(on_disk) < from) from = 0;
  // Usually only the last entry and the trailer change: 20 or 28 bytes.
  uint8_t small[256];
  std::vector<uint8_t> large;
  uint8_t* bytes = small;
  if (total - from > sizeof small) {
    large.resize(total - from);
    bytes = large.data();
  }
  index_.SerializeTail(from, bytes);
  index_file_size_ = -1;
  if (!file->WriteAt(from, bytes, total - from)) return false;
  if (on_disk > static_cast<int64_t>(total) && !file->Truncate(total)) return false;
  index_file_size_ = static_cast<int64_t>(total);
  index_.MarkAllOnDisk();
  return true;
}

bool CArchiveFile::LoadIndex(ArchiveFsFile* data, int64_t data_size) {
  ArchiveFs& fs = *context_->fs;
  index_file_size_ = -1;
  if (auto file = fs.OpenRead(IndexPath())) {
    bool kept = false;
    const int64_t size = file->Size();
    if (size >= static_cast<int64_t>(ArchiveIndex::kTrailerSize) && size % 8 == 4 &&
        size <= kMaxIndexFileSize) {
      std::vector<uint8_t> bytes(static_cast<size_t>(size));
      ArchiveIndex loaded;
      if (file->ReadAt(0, bytes.data(), bytes.size()) == size &&
          loaded.Parse(bytes.data(), bytes.size()) &&
          static_cast<int64_t>(loaded.data_size()) == data_size) {
        index_ = std::move(loaded);
        index_file_size_ = size;
        kept = true;
      }
    }
    file.reset();
    if (kept) return true;
    fs.Remove(IndexPath());
  }
  if (data == nullptr) return false;
  // Rebuild from the data file, the authority. A trailing piece of at most
  // a header's size holds no record and is not a block.
  const int64_t size = std::max<int64_t>(data_size, 0);
  const size_t blocks = static_cast<size_t>((size + kArchiveBlockSize - kBlockHeaderSize - 1) /
                                            kArchiveBlockSize);
  ArchiveIndex rebuilt;
  rebuilt.Reset(0);
  for (size_t k = 0; k < blocks; ++k) {
    uint8_t header[kBlockHeaderSize];
    const FileTime t = data->ReadAt(k * kArchiveBlockSize, header, sizeof header) ==
                               static_cast<int64_t>(sizeof header)
                           ? GetU64(header)
                           : 0;
    rebuilt.SetEntry(k, t);
  }
  FileTime last = 0;
  if (blocks > 0) {
    std::vector<ValueRecord> records;
    DecodeBlock(*data, size, static_cast<int64_t>(blocks - 1), data_type_, &records);
    if (!records.empty()) last = records.back().time;
  }
  rebuilt.SetEntry(blocks, last);
  index_ = std::move(rebuilt);
  // An index that cannot be written stays marked as not on disk, so the next
  // WriteIndex writes it again; the rebuilt index in memory serves meanwhile.
  (void)WriteIndex(size);
  return true;
}

bool CArchiveFile::EnsureIndex() {
  if (has_index()) return true;
  auto data = context_->fs->OpenRead(DataPath());
  if (!data) return false;
  const int64_t size = data->Size();
  if (size < 0) return false;
  return LoadIndex(data.get(), size);
}

bool CArchiveFile::Rename(const std::string& new_name) {
  ArchiveFs& fs = *context_->fs;
  const std::string old_index = IndexPath();
  if (!fs.Rename(DataPath(), context_->directory + new_name)) return false;
  name_ = new_name;
  if (fs.Exists(old_index) && !fs.Rename(old_index, IndexPath())) {
    // The data file moved; an index left under the old name is stale.
    fs.Remove(old_index);
    index_.MarkDirtyFrom(0);
    index_file_size_ = -1;
    return false;
  }
  return true;
}

bool CArchiveFile::DeleteFiles() {
  ArchiveFs& fs = *context_->fs;
  index_file_size_ = -1;
  if (!fs.Remove(DataPath())) return false;
  const std::string index = IndexPath();
  if (fs.Exists(index) && !fs.Remove(index)) return false;
  return true;
}

bool CArchiveFile::DecodeBlock(ArchiveFsFile& data, int64_t data_size, int64_t block,
                               int32_t data_type, std::vector<ValueRecord>* records,
                               std::vector<uint16_t>* offsets) {
  if (data_size <= 0) return false;
  const int64_t bs = static_cast<int64_t>(kArchiveBlockSize);
  const int64_t start = block < 0 ? (data_size - 1) / bs * bs : block * bs;
  if (start >= data_size) return false;
  const size_t want = static_cast<size_t>(std::min<int64_t>(bs, data_size - start));
  uint8_t buffer[kArchiveBlockSize];
  const int64_t got = data.ReadAt(static_cast<uint64_t>(start), buffer, want);
  if (got <= 0) return false;
  return DecodeBlockBytes(buffer, static_cast<size_t>(got), data_type, records, offsets);
}

int CArchiveFile::AppendValues(ArchiveFsFile& data, ArchiveWriteState& state,
                               const ValueRecord* records, size_t count, size_t* position) {
  const size_t first = *position;
  size_t p = first;
  while (p < count && records[p].time <= state.last_time) ++p;
  if (p == count) {
    *position = p;
    const size_t offered = count - first;
    if (offered >= 2) return kAppendAllOlder;
    if (offered == 1) {
      return state.last_time - records[first].time <= kIgnorableAge ? kAppendNothing
                                                                   : kAppendAllOlder;
    }
    return kAppendNothing;
  }
  // Work on a copy and commit only after the bytes are written, so a failed
  // write leaves the recorded size matching what is really on disk.
  ArchiveWriteState s = state;
  const uint64_t write_at = static_cast<uint64_t>(s.data_size);
  const size_t block = static_cast<size_t>(s.data_size) / kArchiveBlockSize;
  size_t room = kArchiveBlockSize - static_cast<size_t>(s.data_size) % kArchiveBlockSize;
  uint8_t buffer[kArchiveBlockSize];
  size_t used = 0;
  const bool new_block = room == kArchiveBlockSize;
  const FileTime header_time = records[p].time;
  if (new_block) {
    PutU64(buffer, header_time);
    used = kBlockHeaderSize;
    room -= kBlockHeaderSize;
    s.data_size += kBlockHeaderSize;
    s.previous.time = 0;
    s.last_difference = 0;
  }
  bool block_full = false;
  for (; p < count; ++p) {
    const ValueRecord& r = records[p];
    if (r.time <= s.last_time) continue;
    uint8_t encoded[kMaxRecordSize];
    const size_t n = EncodeRecord(r, s.previous, s.last_difference, data_type_, encoded);
    if (n > room) {
      std::fill(buffer + used, buffer + used + room, kBlockFiller);
      used += room;
      s.data_size += static_cast<int64_t>(room);
      block_full = true;
      break;
    }
    std::copy(encoded, encoded + n, buffer + used);
    used += n;
    room -= n;
    s.data_size += static_cast<int64_t>(n);
    s.last_difference = s.previous.time != 0 ? r.time - s.previous.time : 0;
    s.previous = r;
    s.last_time = r.time;
  }
  if (!data.WriteAt(write_at, buffer, used)) return kAppendWriteFailed;
  if (new_block) SetIndexEntry(block, header_time);
  if (!block_full) SetIndexEntry(block + 1, s.last_time);
  state = s;
  *position = p;
  return kAppendWritten;
}

bool CheckDiskSpace(ArchiveFs& fs, const std::string& directory) {
  const auto free_bytes = fs.FreeBytes(directory);
  return free_bytes.has_value() && *free_bytes > 65536;
}

}  // namespace mv
