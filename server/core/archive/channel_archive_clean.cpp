// Cleaning, merging and injection: the operations of a channel archive that
// rewrite existing files. Each builds its result in a working file and puts
// it in place by a rename, so an interruption leaves either the old files or
// the new ones.
#include <algorithm>
#include <utility>

#include "server/core/archive/archive_file_names.h"
#include "server/core/archive/channel_archive.h"

namespace mv {
namespace {

// Deletes time spans from a channel's files and folds late values into them. Clean walks the file
// list and hands one file at a time to CleanFile, which skips it, deletes it, cuts it, or splits
// it into a shortened original and a copy of what follows the span. InjectValues gathers values
// over several calls, then runs Clean over their span and lists the gathered file through
// AdoptFile. MergeFiles joins two files that claim the same name. Index entries (first time per
// block, last time after them) steer these steps, and the write state is brought back in line with
// the newest file at the end.
constexpr int64_t kBlock = static_cast<int64_t>(kArchiveBlockSize);

// Copies bytes [from, to) of `src` to `dst` at `at`, a block at a time.
// Returns 0, kArchiveReadFailed or kArchiveWriteFailed.
int CopyBytes(ArchiveFsFile& src, int64_t from, int64_t to, ArchiveFsFile& dst, int64_t at) {
  uint8_t buffer[kArchiveBlockSize];
  while (from < to) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(kBlock, to - from));
    // A short read counts as a failure too, so a source smaller than its expected size cannot
    // yield a partly filled block.
    if (src.ReadAt(static_cast<uint64_t>(from), buffer, n) != static_cast<int64_t>(n)) {
      return kArchiveReadFailed;
    }
    if (!dst.WriteAt(static_cast<uint64_t>(at), buffer, n)) return kArchiveWriteFailed;
    from += static_cast<int64_t>(n);
    at += static_cast<int64_t>(n);
  }
  return 0;
}

// Index slots are computed as offset / block size, so a block that follows others must start on a
// block boundary. At two blocks plus 100 bytes, this writes one block less 100 bytes of filler and
// raises the size to three blocks. An empty file is already aligned, and a failed write leaves
// `*size` unchanged.
bool PadToBlock(ArchiveFsFile& dst, int64_t* size) {
  const int64_t rest = *size % kBlock;
  if (rest == 0) return true;
  const std::vector<uint8_t> filler(static_cast<size_t>(kBlock - rest), kBlockFiller);
  if (!dst.WriteAt(static_cast<uint64_t>(*size), filler.data(), filler.size())) return false;
  *size += kBlock - rest;
  return true;
}

}  // namespace

// CleanFile reports through two channels: a returned file is a new one to list right after the
// current one, and an emptied name means the current one is gone. Both can happen at once. With i
// = 2, the copy goes in at 3 and next becomes 4; erasing entry 2 moves the copy to 2 and next back
// to 3, so the copy is not visited again.
bool CChannelArchive::Clean(FileTime start, FileTime end) {
  bool ok = true;
  bool newest_changed = false;
  for (size_t i = 0; i < files_.size();) {
    const bool was_newest = i + 1 == files_.size();
    auto added = CleanFile(*files_[i], start, end, &ok);
    // A failure ends the walk but not the method: the write state below is still refreshed,
    // because earlier files may already have changed.
    if (!ok) break;
    size_t next = i + 1;
    if (added) {
      files_.insert(files_.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(added));
      newest_changed = newest_changed || was_newest;
      next = i + 2;
    }
    if (files_[i]->name().empty()) {
      files_.erase(files_.begin() + static_cast<std::ptrdiff_t>(i));
      newest_changed = newest_changed || was_newest;
      --next;
    }
    i = next;
  }
  if (files_.empty()) {
    state_.Clear();
    // -1 marks the size as unknown, as MarkDataSizeUnknown does; Clear alone would not say that.
    state_.data_size = -1;
    return ok;
  }
  CArchiveFile& newest = *files_.back();
  newest.EnsureIndex();
  state_.data_size = newest.has_index() ? newest.index().data_size() : 0;
  const FileTime last = newest.has_index() ? newest.index().last_time() : 0;
  state_.last_time = last;
  // The remembered previous record and time difference describe the end of the file being appended
  // to. They are dropped when the newest file now ends at another time, or was split or removed.
  if (last != state_.previous.time || newest_changed) {
    state_.previous = ValueRecord{0.0f, 0, kQualityGood};
    state_.last_difference = 0;
  }
  return ok;
}

// For a file holding times 100 to 400 and a span of 200 to 300, the records after 300 go to a copy
// and the original is cut before 200. A null result with `*ok` untouched means there is no new
// file to list, not that nothing changed.
std::unique_ptr<CArchiveFile> CChannelArchive::CleanFile(CArchiveFile& file, FileTime start,
                                                         FileTime end, bool* ok) {
  // Judged by the start time alone, so a file that begins after the span is skipped without
  // loading its index.
  if (file.start_time() > end) return nullptr;
  if (!file.EnsureIndex()) {
    *ok = false;
    return nullptr;
  }
  const ArchiveIndex& index = file.index();
  if (index.last_time() < start || index.entry(0) > end) return nullptr;
  // The span covers the whole file, so it is deleted without reading records. The cleared name
  // tells Clean to drop the list entry.
  if (index.entry(0) >= start && index.last_time() <= end) {
    if (!file.DeleteFiles()) {
      *ok = false;
      return nullptr;
    }
    file.clear_name();
    return nullptr;
  }
  std::unique_ptr<CArchiveFile> copy;
  std::string final_name;
  if (index.last_time() > end) {
    copy = std::make_unique<CArchiveFile>(context_, WorkingFileName(data_type_, id_, kCopySuffix),
                                          data_type_);
    if (!CopyTail(file, end, *copy)) {
      *ok = false;
      return nullptr;
    }
    final_name = DataFileName(data_type_, id_, copy->start_time());
    // The part after the span is put in place before the original is cut,
    // so an interruption can at worst leave records twice, never lose them.
    // When it takes the original's own name, the cut original and the copy
    // are merged into a working file that replaces the original by a rename.
    if (SameFileName(final_name, file.name())) {
      // Handled before AdoptCopy, which would find this very file under the name and merge the
      // copy with the uncut original, bringing the cleaned records back.
      const int64_t cut = CutLength(file, start);
      if (cut < 0) {
        *ok = false;
        return nullptr;
      }
      // Nothing before the span survives, so the copy takes over the name directly. The original's
      // name is cleared without deleting files, since that name now belongs to the copy.
      if (cut == 0) {
        if (!copy->Rename(final_name)) {
          *ok = false;
          return nullptr;
        }
        file.clear_name();
        return copy;
      }
      if (!MergeFiles(file, *copy, cut)) *ok = false;
      return nullptr;
    }
    // AdoptFile leaves files_ itself unchanged, so `file` and Clean's index stay valid across this
    // call.
    if (!AdoptCopy(copy, final_name)) {
      *ok = false;
      return nullptr;
    }
  }
  if (!ShortenFile(file, start, ok)) return nullptr;
  return copy;
}

// The null pointer after a merge matters to Clean: it would otherwise list a second entry for
// records that already belong to a listed file.
bool CChannelArchive::AdoptCopy(std::unique_ptr<CArchiveFile>& copy, const std::string& name) {
  size_t merged_into = 0;
  const int adopted = AdoptFile(*copy, name, &merged_into);
  if (adopted < 0) return false;
  if (adopted == 1) copy.reset();
  return true;
}

// Only the block containing `end` is decoded and its remainder encoded anew; later blocks are
// copied as bytes. With block times 100, 200, 300 and end 250, block 1 is decoded, its records
// after 250 form the copy's first block, and block 2 follows unchanged.
bool CChannelArchive::CopyTail(CArchiveFile& file, FileTime end, CArchiveFile& copy) {
  ArchiveFs& fs = *context_->fs;
  auto src = fs.OpenRead(file.DataPath());
  if (!src) return false;
  const int64_t size = src->Size();
  const ArchiveIndex& index = file.index();
  const size_t blocks = index.blocks();
  if (blocks == 0 || size <= 0) return false;
  size_t k = 0;
  while (k + 1 < blocks && index.entry(k + 1) <= end) ++k;
  std::vector<ValueRecord> records;
  CArchiveFile::DecodeBlock(*src, size, static_cast<int64_t>(k), data_type_, &records);
  // upper_bound skips records at exactly `end`, since the span includes its end.
  auto after = std::upper_bound(records.begin(), records.end(), end,
                                [](FileTime t, const ValueRecord& r) { return t < r.time; });
  std::vector<ValueRecord> tail(after, records.end());
  FileTime cut_time;
  if (!tail.empty()) {
    cut_time = tail.front().time;
  } else if (k + 1 < blocks) {
    // No decoded record of block k lies after `end`, so the copy begins with the next block and
    // takes its start time, which later gives the file its name.
    cut_time = index.entry(k + 1);
  } else {
    return false;  // the end lies past every readable record: nothing to keep
  }
  RemoveWorkingFile(kCopySuffix);
  copy.set_start_time(cut_time);
  copy.ResetIndex();
  auto dst = fs.CreateNew(copy.DataPath());
  if (!dst) return false;
  ArchiveWriteState state;
  state.Clear();
  int status = 0;
  if (!tail.empty() && !AppendAll(copy, *dst, state, tail, &status)) return false;
  if (k + 1 < blocks) {
    if (!PadToBlock(*dst, &state.data_size)) return false;
    int64_t at = state.data_size;
    for (size_t b = k + 1; b < blocks; ++b) {
      const int64_t from = static_cast<int64_t>(b) * kBlock;
      const int64_t to = std::min(size, from + kBlock);
      if (from >= to) break;
      if (CopyBytes(*src, from, to, *dst, at) != 0) return false;
      copy.SetIndexEntry(static_cast<size_t>(at / kBlock), index.entry(b));
      at += to - from;
    }
    state.data_size = at;
  }
  // The slot after the last block holds the last time.
  copy.SetIndexEntry(static_cast<size_t>((state.data_size + kBlock - 1) / kBlock), index.last_time());
  if (!copy.WriteIndex(state.data_size)) return false;
  return dst->Sync();
}

// With block times 100, 200, 300, a start of 250 decodes block 1 and cuts at its first record at
// or after 250. A start of 200 equals that block's own time, so the cut is the block's beginning
// and no decoding is needed.
int64_t CChannelArchive::CutLength(CArchiveFile& file, FileTime start) {
  const ArchiveIndex& index = file.index();
  if (index.entry(0) >= start) return 0;
  auto data = context_->fs->OpenRead(file.DataPath());
  if (!data) return -1;
  const int64_t size = data->Size();
  const size_t blocks = index.blocks();
  size_t j = 0;
  while (j + 1 < blocks && index.entry(j + 1) <= start) ++j;
  const int64_t block_start = static_cast<int64_t>(j) * kBlock;
  if (index.entry(j) >= start) return block_start;
  std::vector<ValueRecord> records;
  std::vector<uint16_t> offsets;
  if (!CArchiveFile::DecodeBlock(*data, size, static_cast<int64_t>(j), data_type_, &records,
                                 &offsets)) {
    return -1;
  }
  size_t r = 0;
  while (r < records.size() && records[r].time < start) ++r;
  // When the whole block lies before `start`, it is kept, and the cut falls at its end or at the
  // end of the data if the block is short.
  return r < records.size() ? block_start + offsets[r] : std::min(size, block_start + kBlock);
}

bool CChannelArchive::ShortenFile(CArchiveFile& file, FileTime start, bool* ok) {
  const int64_t cut = CutLength(file, start);
  if (cut < 0) {
    *ok = false;
    return false;
  }
  if (cut == 0) {
    if (!file.DeleteFiles()) {
      *ok = false;
      return false;
    }
    file.clear_name();
    return true;
  }
  auto data = context_->fs->OpenWrite(file.DataPath());
  if (!data || !data->Truncate(static_cast<uint64_t>(cut))) {
    *ok = false;
    return false;
  }
  // The index file still describes the longer data, so it is removed and the index is loaded again
  // from the shortened file.
  context_->fs->Remove(file.IndexPath());
  file.ForgetIndexFile();
  file.LoadIndex(data.get(), cut);
  return true;
}

int CChannelArchive::AdoptFile(CArchiveFile& file, const std::string& name, size_t* merged_into) {
  for (size_t i = 0; i < files_.size(); ++i) {
    if (SameFileName(files_[i]->name(), name)) {
      if (!MergeFiles(*files_[i], file)) return -1;
      *merged_into = i;
      return 1;
    }
  }
  return file.Rename(name) ? 0 : -1;
}

bool CChannelArchive::MergeFiles(CArchiveFile& existing, CArchiveFile& other,
                                 int64_t existing_length) {
  ArchiveFs& fs = *context_->fs;
  CArchiveFile* inputs[2] = {&existing, &other};
  std::unique_ptr<ArchiveFsFile> data[2];
  int64_t sizes[2];
  for (int i = 0; i < 2; ++i) {
    data[i] = fs.OpenRead(inputs[i]->DataPath());
    if (!data[i]) return false;
    sizes[i] = data[i]->Size();
    if (sizes[i] < 0) return false;
    // An index is trusted only if it was made for the present data size; otherwise the block times
    // used for ordering could be stale.
    if (!inputs[i]->has_index() || inputs[i]->index().data_size() != static_cast<uint32_t>(sizes[i])) {
      inputs[i]->LoadIndex(data[i].get(), sizes[i]);
    }
  }
  size_t counts[2] = {existing.index().blocks(), other.index().blocks()};
  if (existing_length >= 0 && existing_length < sizes[0]) {
    sizes[0] = existing_length;
    // A cut inside a block still counts that block: 2.5 blocks keep three, the third copied up to
    // the cut.
    counts[0] = std::min<size_t>(counts[0], static_cast<size_t>((existing_length + kBlock - 1) / kBlock));
  }
  RemoveWorkingFile(kMergeSuffix);
  CArchiveFile merged(context_, WorkingFileName(data_type_, id_, kMergeSuffix), data_type_);
  merged.set_start_time(std::min(existing.start_time(), other.start_time()));
  merged.ResetIndex();
  auto out = fs.CreateNew(merged.DataPath());
  if (!out) return false;
  size_t next[2] = {0, 0};
  int64_t at = 0;
  int last_from = 0;
  while (next[0] < counts[0] || next[1] < counts[1]) {
    int pick;
    if (next[0] >= counts[0]) pick = 1;
    else if (next[1] >= counts[1]) pick = 0;
    else pick = inputs[1]->index().entry(next[1]) < inputs[0]->index().entry(next[0]) ? 1 : 0;
    const int64_t from = static_cast<int64_t>(next[pick]) * kBlock;
    const int64_t to = std::min(sizes[pick], from + kBlock);
    if (from < to) {
      // Only the last block of a file may be short: pad one that others follow.
      if (!PadToBlock(*out, &at)) return false;
      if (CopyBytes(*data[pick], from, to, *out, at) != 0) return false;
      merged.SetIndexEntry(static_cast<size_t>(at / kBlock), inputs[pick]->index().entry(next[pick]));
      at += to - from;
      last_from = pick;
    }
    ++next[pick];
  }
  merged.SetIndexEntry(static_cast<size_t>((at + kBlock - 1) / kBlock),
                       inputs[last_from]->index().last_time());
  // Data and index must be complete and synced before the rename below, or an interruption could
  // leave the target name on unfinished contents.
  if (!merged.WriteIndex(at) || !out->Sync()) return false;
  // The handles are closed first because some platforms refuse to rename or replace a file that is
  // open.
  out.reset();
  data[0].reset();
  data[1].reset();
  // Commit: the complete merge output replaces the target in one rename;
  // only then is the other input removed.
  if (!fs.Rename(merged.DataPath(), existing.DataPath())) return false;
  // If the new index cannot be moved in, the old one is removed, as it describes data that has
  // just been replaced.
  if (!fs.Rename(merged.IndexPath(), existing.IndexPath())) fs.Remove(existing.IndexPath());
  existing.ForgetIndexFile();
  // The merge is committed; an input that could not be deleted only holds
  // values the target has as well.
  (void)other.DeleteFiles();
  // The file keeps its name, but its start time may become earlier when `other` began first.
  existing.set_start_time(merged.start_time());
  auto result = fs.OpenRead(existing.DataPath());
  if (result) existing.LoadIndex(result.get(), at);
  return true;
}

bool CChannelArchive::InjectValues(size_t count, const float* values, const FileTime* times,
                                   const Quality* qualities, bool* created) {
  ArchiveFs& fs = *context_->fs;
  if (count > 0) {
    const bool fresh = !injection_;
    if (fresh) {
      RemoveWorkingFile(kInjectSuffix);
      injection_ = std::make_unique<CArchiveFile>(
          context_, WorkingFileName(data_type_, id_, kInjectSuffix), data_type_);
      injection_->set_start_time(times[0]);
      injection_->ResetIndex();
      injection_state_.Clear();
      // Set to true here and not touched otherwise, so the caller must initialise it.
      if (created) *created = true;
    }
    std::vector<ValueRecord> records(count);
    for (size_t i = 0; i < count; ++i) records[i] = ValueRecord{values[i], times[i], qualities[i]};
    fs.MakeDirectories(context_->directory);
    // The first batch creates the file afresh; later ones find it as left.
    auto data = fresh ? fs.CreateNew(injection_->DataPath()) : fs.OpenWrite(injection_->DataPath());
    if (!data) {
      if (fresh) injection_.reset();
      return false;
    }
    const int64_t size = data->Size();
    // The stored state says how many bytes earlier batches left. A smaller file has lost data and
    // is refused; extra bytes beyond that size are cut off so the new batch follows the last
    // counted one.
    if (size < injection_state_.data_size) return false;
    if (size > injection_state_.data_size &&
        !data->Truncate(static_cast<uint64_t>(injection_state_.data_size))) {
      return false;
    }
    int status = 0;
    const bool appended = AppendAll(*injection_, *data, injection_state_, records, &status);
    // An index that cannot be written stays marked as not on disk, so the next
    // WriteIndex writes it again.
    (void)injection_->WriteIndex(injection_state_.data_size);
    return appended || status != kArchiveWriteFailed;
  }
  if (!injection_) return false;
  // Moving the injection out ends it whatever happens next: after a failed finish, the next batch
  // starts a fresh one.
  std::unique_ptr<CArchiveFile> injection = std::move(injection_);
  const ArchiveWriteState injected_state = injection_state_;
  if (!injection->has_index() || injection->index().blocks() == 0) return false;
  const FileTime first = injection->index().entry(0);
  const FileTime last = injection->index().last_time();
  // The old values must go before the injection is adopted, since cleaning afterwards would remove
  // the injected values as well.
  if (!Clean(first, last)) return false;
  {
    // Batches were written through handles that are closed by now, so the file is reopened to sync
    // its data before it gets its final name.
    auto data = fs.OpenWrite(injection->DataPath());
    if (!data || !data->Sync()) return false;
  }
  const std::string name = DataFileName(data_type_, id_, injection->start_time());
  size_t merged_into = 0;
  const int adopted = AdoptFile(*injection, name, &merged_into);
  if (adopted < 0) return false;
  if (adopted == 0) {
    const CArchiveFile* adopted_file = injection.get();
    auto at = std::upper_bound(files_.begin(), files_.end(), name,
                               [](const std::string& n, const FilePtr& f) { return n < f->name(); });
    files_.insert(at, std::move(injection));
    // As the newest file, the injection is where later writes append, so its own write state takes
    // over. Placed earlier in the list, it leaves the state set by Clean in force.
    if (files_.back().get() == adopted_file) state_ = injected_state;
  } else if (merged_into + 1 == files_.size()) {
    // The newest file was rewritten by the merge, so neither the old state nor the injection's
    // describes its end any more.
    ResetStateFromNewest();
  }
  return true;
}

}  // namespace mv
