#include "server/core/archive/channel_archive.h"

#include <algorithm>
#include <span>
#include <utility>

#include "server/core/archive/archive_file_names.h"
#include "server/core/archive/record_thinner.h"

namespace mv {
namespace {

constexpr Quality kMarkerQuality = kQualityOutOfService;
// A file whose start time is within this much after the range start may
// still hold the first records of the range.
constexpr FileTime kStartSlack = kTicksPerSecond;
// The reduction buffer a channel archive keeps between writes, in records.
constexpr size_t kKeptReducedCapacity = 4096;

// Reads the blocks of one data file a batch at a time, so a read of many
// blocks costs a system call per batch rather than per block.
class BlockReadAhead {
 public:
  static constexpr size_t kBatch = 32;

  void Open(ArchiveFsFile* data, int64_t size) {
    data_ = data;
    size_ = size;
    count_ = 0;
  }
  // The bytes of block `b` (shorter at the end of the file); empty when it
  // lies beyond the file or cannot be read.
  std::span<const uint8_t> Block(int64_t b) {
    const int64_t bs = static_cast<int64_t>(kArchiveBlockSize);
    if (b < first_ || b >= first_ + count_) {
      count_ = 0;
      const int64_t at = b * bs;
      if (at >= size_) return {};
      const size_t want = static_cast<size_t>(std::min<int64_t>(kBatch * bs, size_ - at));
      const int64_t got = data_->ReadAt(static_cast<uint64_t>(at), bytes_.data(), want);
      if (got <= 0) return {};
      first_ = b;
      got_ = got;
      count_ = (got + bs - 1) / bs;
    }
    const int64_t offset = (b - first_) * bs;
    return {bytes_.data() + offset, static_cast<size_t>(std::min(bs, got_ - offset))};
  }

 private:
  ArchiveFsFile* data_ = nullptr;
  int64_t size_ = 0;
  std::vector<uint8_t> bytes_ = std::vector<uint8_t>(kBatch * kArchiveBlockSize);
  int64_t first_ = 0;
  int64_t count_ = 0;
  int64_t got_ = 0;
};

int64_t BlockCountOf(int64_t size) {
  return (size + static_cast<int64_t>(kArchiveBlockSize) - 1) /
         static_cast<int64_t>(kArchiveBlockSize);
}

}  // namespace

CChannelArchive::CChannelArchive(const ArchiveLocation* context, ChannelID id, int32_t data_type)
    : context_(context), id_(id), data_type_(data_type) {
  state_.Clear();
}

CChannelArchive::~CChannelArchive() = default;

std::vector<std::string> CChannelArchive::FileNames() const {
  std::vector<std::string> names;
  for (const auto& f : files_) names.push_back(f->name());
  return names;
}

void CChannelArchive::InsertSorted(FilePtr file) {
  const FileTime t = file->start_time();
  auto at = std::upper_bound(files_.begin(), files_.end(), t,
                             [](FileTime v, const FilePtr& f) { return v < f->start_time(); });
  files_.insert(at, std::move(file));
}

void CChannelArchive::RemoveWorkingFile(const char* suffix) {
  const std::string path = context_->directory + WorkingFileName(data_type_, id_, suffix);
  context_->fs->Remove(path);
  context_->fs->Remove(context_->directory + IndexFileName(WorkingFileName(data_type_, id_, suffix)));
}

int64_t CChannelArchive::WholeRecordsSize(ArchiveFsFile& data, int64_t size) {
  if (size <= 0) return size;
  const int64_t bs = static_cast<int64_t>(kArchiveBlockSize);
  const int64_t block_start = (size - 1) / bs * bs;
  uint8_t buffer[kArchiveBlockSize];
  const size_t want = static_cast<size_t>(size - block_start);
  if (data.ReadAt(static_cast<uint64_t>(block_start), buffer, want) != static_cast<int64_t>(want)) {
    return size;
  }
  const BlockExtent extent = MeasureBlock(buffer, want, data_type_);
  // A complete block (full, or cut by its own filler) stays as it is.
  if (extent.clean && (want == kArchiveBlockSize || extent.whole_length == want)) return size;
  // A power loss or a write that failed midway leaves a torn record, a
  // piece of filler or a lone block header behind the last whole record.
  // Appending behind it would bury the next records in the broken block, so
  // the file is cut back; a block without a whole record goes entirely, so
  // the next write starts it afresh with its own time. When the cut fails,
  // the write path cuts to the same recorded size before appending.
  const int64_t keep = block_start + static_cast<int64_t>(extent.whole_length);
  data.Truncate(static_cast<uint64_t>(keep));
  return keep;
}

void CChannelArchive::ScanDirectory() {
  files_.clear();
  ArchiveFs& fs = *context_->fs;
  const std::string merge_name = WorkingFileName(data_type_, id_, kMergeSuffix);
  const std::string merge_index = IndexFileName(merge_name);
  // The names that begin with the channel's file prefix: from the manager's
  // index of the directory when it keeps one, so that registering many
  // channels does not list the whole directory for each of them.
  const std::vector<std::string> names =
      context_->names != nullptr
          ? context_->names->NamesWithPrefix(context_->directory,
                                             ArchiveFilePrefix(data_type_, id_))
          : fs.List(context_->directory);
  for (const std::string& name : names) {
    // A merge output only replaces its target once complete, by a rename;
    // one still lying here is an interrupted merge whose inputs are intact.
    if (SameFileName(name, merge_name) || SameFileName(name, merge_index)) {
      fs.Remove(context_->directory + name);
      continue;
    }
    if (!IsChannelDataFile(name, data_type_, id_)) continue;
    auto file = std::make_unique<CArchiveFile>(context_, name, data_type_);
    if (file->start_time() == 0) continue;
    InsertSorted(std::move(file));
  }
  state_.Clear();
  if (files_.empty()) return;
  CArchiveFile& newest = *files_.back();
  auto data = fs.OpenWrite(newest.DataPath());
  if (!data) return;
  int64_t size = data->Size();
  if (size < 0) return;
  size = WholeRecordsSize(*data, size);
  newest.LoadIndex(data.get(), size);
  std::vector<ValueRecord> last;
  CArchiveFile::DecodeBlock(*data, size, -1, data_type_, &last);
  if (!last.empty()) {
    state_.previous = last.back();
    state_.last_time = last.back().time;
    state_.last_difference = last.size() >= 2 ? last.back().time - last[last.size() - 2].time : 0;
  }
  state_.data_size = size;
}

void CChannelArchive::NewFile(FileTime t) {
  state_.Clear();
  auto file = std::make_unique<CArchiveFile>(context_, DataFileName(data_type_, id_, t), data_type_);
  file->set_start_time(t);
  file->ResetIndex();
  files_.push_back(std::move(file));
}

void CChannelArchive::RollOver(FileTime t) {
  ArchiveFs& fs = *context_->fs;
  const std::string name = DataFileName(data_type_, id_, t);
  const auto taken = [&] {
    return !files_.empty() &&
           (SameFileName(files_.back()->name(), name) || fs.Exists(context_->directory + name));
  };
  // File names hold whole seconds: when the newest file filled up within the
  // second it started in, a new file would get its name and truncate it. The
  // run goes on in the newest file instead, which then grows past the limit.
  if (taken()) return;
  if (fs.Exists(context_->directory + name)) {
    // A file of that name the list does not know yet: another program put
    // it there, so the directory is read again.
    if (context_->names != nullptr) context_->names->Refresh();
    ScanDirectory();
    if (taken()) return;
  }
  NewFile(t);
}

bool CChannelArchive::AppendAll(CArchiveFile& file, ArchiveFsFile& data, ArchiveWriteState& state,
                                const ValueRecord* records, size_t count, int* status) {
  size_t pos = 0;
  *status = kArchiveNothing;
  while (pos < count) {
    const int s = file.AppendValues(data, state, records, count, &pos);
    if (s < 0) {
      *status = s;
      return false;
    }
    if (s > 0) *status = s;
  }
  return true;
}

int CChannelArchive::Write(const ValueRecord* records, size_t count, bool* first_value,
                           std::vector<ValueRecord>* written) {
  size_t skip = 0;
  while (skip < count && records[skip].time == 0) ++skip;
  if (skip == count) return kArchiveNothing;
  const ValueRecord* run = records + skip;
  const size_t n = count - skip;
  const FileTime first_time = run[0].time;
  ArchiveFs& fs = *context_->fs;

  if (!files_.empty() && state_.data_size < 0) ScanDirectory();
  const bool roll_by_size = size_limit_ > 0 && state_.data_size >= size_limit_;
  const bool roll_by_time = !files_.empty() && time_span_ > 0 &&
                            files_.back()->start_time() / time_span_ != first_time / time_span_;
  if (files_.empty() || roll_by_size || roll_by_time) RollOver(first_time);

  std::unique_ptr<ArchiveFsFile> data;
  for (;;) {
    CArchiveFile& file = *files_.back();
    if (state_.data_size == 0) fs.MakeDirectories(context_->directory);
    data = fs.OpenWrite(file.DataPath());
    const int64_t size = data ? data->Size() : -1;
    if (data && size >= state_.data_size) {
      // Bytes beyond the recorded size are a stale tail of an interrupted
      // write; cut them so they can never decode as records.
      if (size > state_.data_size && !data->Truncate(static_cast<uint64_t>(state_.data_size))) {
        return kArchiveWriteFailed;
      }
      break;
    }
    if (data) {
      data.reset();
      if (size == 0) fs.Remove(file.DataPath());
    }
    // A replacement that would get the broken file's own name (both start in
    // one second) would overwrite it: give up instead.
    if (file.start_time() == first_time ||
        SameFileName(file.name(), DataFileName(data_type_, id_, first_time)) ||
        !CheckDiskSpace(fs, context_->directory)) {
      if (!fs.Exists(file.DataPath())) files_.pop_back();
      state_.Clear();
      // Unknown: the next write reads the file set again, so a file that
      // shrank keeps what it still holds instead of being cut to nothing.
      state_.data_size = -1;
      return kArchiveNoFile;
    }
    NewFile(first_time);
  }
  CArchiveFile& file = *files_.back();
  if (!file.has_index()) file.LoadIndex(data.get(), state_.data_size);

  // The run as given, or behind a marker record in a copy.
  const ValueRecord* to_write = run;
  size_t to_write_count = n;
  std::vector<ValueRecord> with_marker;
  if (first_value != nullptr && *first_value) {
    with_marker.reserve(n + 1);
    with_marker.push_back(ValueRecord{0.0f, first_time - 1, kMarkerQuality});
    with_marker.insert(with_marker.end(), run, run + n);
    to_write = with_marker.data();
    to_write_count = with_marker.size();
    *first_value = false;
  }
  if (written) written->insert(written->end(), to_write, to_write + to_write_count);

  int status = kArchiveNothing;
  if (AppendAll(file, *data, state_, to_write, to_write_count, &status)) {
    if (!file.WriteIndex(state_.data_size)) {
      // The data is on disk; a missing index is rebuilt from it on load.
    }
  }
  return status;
}

int CChannelArchive::WriteReduced(const ValueRecord* items, size_t count, FileTime* last_written,
                                  bool* first_value, std::vector<ValueRecord>* written) {
  size_t skip = 0;
  if (count > 0 && items[0].time == state_.last_time) skip = 1;
  reduced_.clear();
  reduced_.reserve(2 * (count - skip));
  reductor_.Reduce(items + skip, count - skip, &reduced_);
  const int status = reduced_.empty() ? kArchiveNothing
                                      : Write(reduced_.data(), reduced_.size(), first_value, written);
  if (last_written) *last_written = state_.last_time;
  // Keep the buffer for the short runs of steady load, not after a flush.
  if (reduced_.capacity() > kKeptReducedCapacity) std::vector<ValueRecord>().swap(reduced_);
  return status;
}

std::vector<ValueRecord> CChannelArchive::ReadRange(size_t maximum, FileTime start, FileTime end,
                                                    bool thin) {
  std::vector<ValueRecord> result;
  if (maximum == 0 || files_.empty()) return result;
  size_t first = 0;
  while (first + 1 < files_.size() && files_[first + 1]->start_time() + kStartSlack <= start) {
    ++first;
  }
  size_t last = files_.size() - 1;
  if (end != 0) {
    while (last > first && files_[last]->start_time() > end) --last;
    if (files_[last]->start_time() > end) return result;
  }
  bool done = false;
  RecordThinner thinner(maximum);
  std::vector<ValueRecord> records(kMaxRecordsPerBlock);
  BlockReadAhead blocks;
  for (size_t i = first; i <= last && !done; ++i) {
    CArchiveFile& file = *files_[i];
    auto data = context_->fs->OpenRead(file.DataPath());
    if (!data) continue;
    const int64_t size = data->Size();
    if (size <= 0) continue;
    if (!file.has_index() || file.index().data_size() != static_cast<uint32_t>(size)) {
      file.LoadIndex(data.get(), size);
    }
    const int64_t first_block = static_cast<int64_t>(file.FindBlock(start));
    const int64_t last_block = (size - 1) / static_cast<int64_t>(kArchiveBlockSize);
    blocks.Open(data.get(), size);
    for (int64_t b = first_block; b <= last_block && !done; ++b) {
      const auto block = blocks.Block(b);
      if (block.empty()) continue;
      const int n = DecodeBlockInto(block.data(), block.size(), data_type_, records.data());
      if (n < 0) continue;
      const ValueRecord* from = std::lower_bound(
          records.data(), records.data() + n, start,
          [](const ValueRecord& r, FileTime t) { return r.time < t; });
      const ValueRecord* to = records.data() + n;
      if (end != 0 && from != to && to[-1].time > end) {
        to = std::upper_bound(from, to, end,
                              [](FileTime t, const ValueRecord& r) { return t < r.time; });
        done = true;
      }
      if (thin) {
        thinner.Add(from, static_cast<size_t>(to - from));
      } else {
        const size_t room = maximum - result.size();
        if (static_cast<size_t>(to - from) >= room) {
          result.insert(result.end(), from, from + room);
          done = true;
        } else {
          result.insert(result.end(), from, to);
        }
      }
    }
  }
  if (thin) result = thinner.Take();
  return result;
}

std::vector<ValueRecord> CChannelArchive::ReadLatest(size_t maximum) {
  std::vector<ValueRecord> result;
  for (size_t i = files_.size(); i-- > 0 && result.size() < maximum;) {
    CArchiveFile& file = *files_[i];
    auto data = context_->fs->OpenRead(file.DataPath());
    if (!data) continue;
    const int64_t size = data->Size();
    for (int64_t b = BlockCountOf(size) - 1; b >= 0 && result.size() < maximum; --b) {
      std::vector<ValueRecord> records;
      if (!CArchiveFile::DecodeBlock(*data, size, b, data_type_, &records)) continue;
      const size_t take = std::min(records.size(), maximum - result.size());
      result.insert(result.begin(), records.end() - static_cast<std::ptrdiff_t>(take), records.end());
    }
  }
  return result;
}

void CChannelArchive::SetParameters(int64_t size_limit, uint64_t time_span, bool rescan,
                                    FileTime* last_written) {
  size_limit_ = size_limit;
  time_span_ = time_span;
  if (rescan) {
    state_.data_size = -1;
    ScanDirectory();
  }
  if (last_written) *last_written = state_.last_time;
}

void CChannelArchive::SetDataType(int32_t data_type) {
  if (data_type == data_type_) return;
  data_type_ = data_type;
  state_.data_size = -1;
  ScanDirectory();
}

void CChannelArchive::ResetStateFromNewest() {
  if (files_.empty()) {
    state_.Clear();
    state_.data_size = -1;
    return;
  }
  CArchiveFile& newest = *files_.back();
  newest.EnsureIndex();
  state_.data_size = newest.has_index() ? newest.index().data_size() : 0;
  state_.last_time = newest.has_index() ? newest.index().last_time() : 0;
  state_.previous = ValueRecord{0.0f, 0, kQualityGood};
  state_.last_difference = 0;
}

}  // namespace mv
