/*
 * Keeps a map of channel archives and runs registration, writes, reads, cleaning and injection on
 * them under one lock. Most calls go through GetArchive, which creates a missing archive on
 * demand, while injection and reduction settings need a channel that is already in the map. The
 * archives share one location_ by pointer, so the directory chosen in RegisterChannel applies to
 * all of them. WriteValues cuts the items to the archive window before an archive sees them.
 */
#include "server/core/archive/disk_history.h"

#include <algorithm>
#include <utility>

#include "platform/mutex.h"
#include "platform/registry.h"
#include "server/core/archive/archive_description_file.h"
#include "server/core/archive/archive_file_names.h"

namespace mv {
namespace {

// An empty name stays empty, because RegisterChannel reads that as no configured directory.
std::string WithSlash(std::string directory) {
  if (!directory.empty() && directory.back() != '/') directory.push_back('/');
  return directory;
}

// Binary search, so the items must be in time order. Returns `count` when every item is older than
// `t`.
size_t FirstNotOlder(const ValueRecord* items, size_t count, FileTime t, size_t from = 0) {
  auto it = std::lower_bound(items + from, items + count, t,
                             [](const ValueRecord& r, FileTime v) { return r.time < v; });
  return static_cast<size_t>(it - items);
}

}  // namespace

CDiskHistory::CDiskHistory(ArchiveFs& fs, std::string default_directory)
    : indexed_fs_(fs), default_directory_(WithSlash(std::move(default_directory))) {
  // Files are opened and names looked up through the same object, so a file created by an archive
  // shows up in the next lookup.
  location_.fs = &indexed_fs_;
  location_.names = &indexed_fs_;
  if (default_directory_.empty()) default_directory_ = WithSlash(SuiteHome() + "/archive");
  location_.directory = default_directory_;
}

CDiskHistory::~CDiskHistory() = default;

CChannelArchive* CDiskHistory::GetArchive(ChannelID id, int32_t data_type, bool* created) {
  if (!IsArchiveDataType(data_type)) return nullptr;
  auto it = archives_.find(id);
  if (it != archives_.end()) {
    it->second->SetDataType(data_type);
    return it->second.get();
  }
  auto archive = std::make_unique<CChannelArchive>(&location_, id, data_type);
  CChannelArchive* raw = archive.get();
  archives_.emplace(id, std::move(archive));
  // A caller that passes `created` takes over the scan, as RegisterChannel does through
  // SetParameters. Without it the directory is scanned here, so that a first read or write knows
  // the existing files.
  if (created) {
    *created = true;
  } else {
    raw->ScanDirectory();
  }
  return raw;
}

FileTime CDiskHistory::RegisterChannel(ChannelID id, int32_t data_type, bool* changed,
                                       const std::string& directory, uint64_t size_limit,
                                       uint64_t time_span) {
  if (!IsArchiveDataType(data_type)) return 0;
  bool local_changed = false;
  if (changed == nullptr) changed = &local_changed;
  MutexLock lock(mutex_);
  // `*changed` is only ever set, not cleared, so a caller that passes in true also has true handed
  // on to SetParameters.
  CChannelArchive* archive = GetArchive(id, data_type, changed);
  const std::string wanted = WithSlash(directory);
  // Compared after the slash is added, so "/data" and "/data/" count as the same directory.
  if (wanted != configured_) {
    configured_ = wanted;
    location_.directory = configured_.empty() ? default_directory_ : configured_;
    *changed = true;
  }
  FileTime last = 0;
  // The limit becomes signed; without the cap a huge value would turn negative.
  archive->SetParameters(static_cast<int64_t>(std::min<uint64_t>(size_limit, INT64_MAX)),
                         time_span, *changed, &last);
  return last;
}

int CDiskHistory::WriteValues(ChannelID id, int32_t data_type, const ValueRecord* items,
                              size_t count, FileTime window_start, FileTime window_end,
                              bool forced, bool archiving_disabled, FileTime* last_archived,
                              bool* first_value, std::vector<ValueRecord>* written,
                              CChannelArchive** found) {
  // Returns before `*last_archived` is zeroed, so the caller's value survives a call made while
  // archiving is disabled.
  if (archiving_disabled && !forced) return kArchiveNothing;
  if (last_archived) *last_archived = 0;
  if (count == 0 || items == nullptr) return kArchiveNothing;
  MutexLock lock(mutex_);
  // Archives stay as long as the manager, so one found before is still it.
  CChannelArchive* archive = nullptr;
  // The shortcut skips the map lookup but must repeat the data type check that GetArchive would
  // make. The id test keeps a handle from another channel from being used.
  if (found != nullptr && *found != nullptr && (*found)->id() == id &&
      IsArchiveDataType(data_type)) {
    archive = *found;
    archive->SetDataType(data_type);
  } else {
    archive = GetArchive(id, data_type);
  }
  if (found != nullptr) *found = archive;
  if (archive == nullptr) return kArchiveNoFile;
  int status = kArchiveNothing;
  // May run twice in one call; a second pass that writes nothing does not hide the status of the
  // first.
  auto write = [&](size_t from, size_t to) {
    if (from >= to) return;
    FileTime last = 0;
    const int s = archive->WriteReduced(items + from, to - from, &last, first_value, written);
    if (last_archived) *last_archived = last;
    if (s != kArchiveNothing) status = s;
  };
  const FileTime s = window_start;
  const FileTime e = window_end;
  if (forced) {
    write(0, count);
  } else {
    // Reopened window: with end 100 and start 200, items at 50, 120 and 250 give two writes, 50
    // here and 250 below, while 120 falls in the gap and is skipped.
    if (s > e && items[0].time < e) write(0, FirstNotOlder(items, count, e));
    const bool after_window = items[count - 1].time < s;
    const bool past_bounded = s <= e && items[0].time >= e;
    if (!after_window && !past_bounded) {
      const size_t from = FirstNotOlder(items, count, s);
      // The end is exclusive: for the window 100 to 200, items at 100, 150 and 200 give the range
      // 0 to 2. An end before the start leaves this range open.
      const size_t to = s <= e ? FirstNotOlder(items, count, e, from) : count;
      write(from, to);
    }
  }
  // Set from the archive even if no range was written, replacing whatever the passes above stored.
  if (last_archived) *last_archived = archive->last_written_time();
  return status;
}

std::vector<ValueRecord> CDiskHistory::ReadRange(ChannelID id, int32_t data_type, int count,
                                                 FileTime start, FileTime end, bool thin) {
  if (count <= 0 || (start == 0 && thin)) return {};
  MutexLock lock(mutex_);
  // Reading a channel not yet in the map adds its archive and scans the directory.
  CChannelArchive* archive = GetArchive(id, data_type);
  if (archive == nullptr) return {};
  return archive->ReadRange(static_cast<size_t>(count), start, end, thin);
}

std::vector<ValueRecord> CDiskHistory::ReadLatest(ChannelID id, int32_t data_type, int count) {
  if (count <= 0) return {};
  MutexLock lock(mutex_);
  CChannelArchive* archive = GetArchive(id, data_type);
  if (archive == nullptr) return {};
  return archive->ReadLatest(static_cast<size_t>(count));
}

bool CDiskHistory::CleanRange(ChannelID id, int32_t data_type, FileTime start, FileTime end) {
  if (start > end) return false;
  MutexLock lock(mutex_);
  CChannelArchive* archive = GetArchive(id, data_type);
  return archive != nullptr && archive->Clean(start, end);
}

bool CDiskHistory::InjectValues(size_t count, ChannelID id, const float* values,
                                const FileTime* times, const Quality* qualities, bool* created) {
  // Null arrays are allowed with count 0, the call that finishes an injection.
  if (count > 0 && (values == nullptr || times == nullptr || qualities == nullptr)) return false;
  MutexLock lock(mutex_);
  auto it = archives_.find(id);
  // There is no data type to create an archive with here, so an unknown channel is refused.
  if (it == archives_.end()) return false;
  bool local_created = false;
  return it->second->InjectValues(count, values, times, qualities,
                                  created ? created : &local_created);
}

void CDiskHistory::SetChannelReduction(ChannelID id, FileTime from, int32_t kind, float parameter) {
  MutexLock lock(mutex_);
  auto it = archives_.find(id);
  if (it != archives_.end()) it->second->SetReduction(from, kind, parameter);
}

bool CDiskHistory::WriteDescription(ChannelID id, const ChannelDefinition& description) {
  if (!IsArchiveDataType(description.data_type)) return false;
  MutexLock lock(mutex_);
  if (GetArchive(id, description.data_type) == nullptr) return false;
  location_.fs->MakeDirectories(location_.directory);
  // The result is that of the file write alone.
  return WriteDescriptionFile(*location_.fs, location_.directory, id, description);
}

std::string CDiskHistory::directory() const {
  MutexLock lock(mutex_);
  return location_.directory;
}

std::vector<std::string> CDiskHistory::FileNames(ChannelID id) const {
  MutexLock lock(mutex_);
  auto it = archives_.find(id);
  return it == archives_.end() ? std::vector<std::string>() : it->second->FileNames();
}

}  // namespace mv
