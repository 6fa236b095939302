#include "server/core/channel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/quality.h"

namespace mv {
namespace {

constexpr const char* kKeepDescription = "`";

// Qualities that never mark the first archived value of a session.
bool IsMarkerlessQuality(Quality q) { return q == 0x05 || q == 0x06 || q == 0xC4; }

}  // namespace

CChannel::CChannel(const ChannelDefinition& definition, bool archived,
                   const std::string& archive_directory)
    : definition_(definition), archived_(archived) {
  if (definition_.description == kKeepDescription) definition_.description.clear();
  archive_params_.directory = archive_directory;
  // The placeholder is no measurement: it never goes to the archive.
  ring_.Reserve(capacity_);
  ring_.push_back(ValueRecord{0.0f, 0, kQualityOutOfService});
  first_unwritten_ = ring_.size();
}

void CChannel::Redefine(const ChannelDefinition& definition, bool archived) {
  const std::string description = definition_.description;
  const ChannelID id = definition_.id;
  definition_ = definition;
  definition_.id = id;
  definition_.description = description;
  archived_ = archived;
  SetDescription(definition.description);
  stale_ = false;
  description_changed_ = true;
}

void CChannel::SetDescription(const std::string& description) {
  if (description == kKeepDescription) return;
  definition_.description = description;
  description_changed_ = true;
}

bool CChannel::IsArchivingNow() const {
  return (window_end_ < window_start_ || forced_) && !failing_;
}

void CChannel::FillFromArchive(std::span<const ValueRecord> records) {
  if (records.empty()) return;
  if (records.size() > kMaxRingCapacity) records = records.last(kMaxRingCapacity);
  capacity_ = std::max(capacity_, records.size());
  ring_.Reserve(capacity_);
  ring_.Assign(records);
  first_unwritten_ = ring_.size() - 1;
}

std::vector<ValueRecord> CChannel::History(size_t n) const {
  const size_t count = std::min(n, ring_.size());
  std::vector<ValueRecord> items;
  items.reserve(count);
  for (size_t i = ring_.size() - count; i < ring_.size(); ++i) items.push_back(ring_[i]);
  return items;
}

bool CChannel::TakeFailureReport() {
  if (!report_pending_) return false;
  report_pending_ = false;
  return true;
}

void CChannel::Write(std::span<const ValueRecord> items, ArchiveContext& ctx) {
  if (!archived_ || ctx.writer == nullptr || items.empty()) return;
  ArchiveWriteRequest request;
  request.channel = definition_.id;
  request.data_type = definition_.data_type;
  request.items = items;
  request.window_start = window_start_;
  request.window_end = window_end_;
  request.forced = forced_;
  request.archiving_disabled = ctx.archiving_disabled;
  request.collect_written = ctx.archived_runs != nullptr;
  request.archive_marker = archive_marker_;
  request.last_archived_time = last_archived_time_;
  request.writer_handle = handle_writer_ == ctx.writer ? writer_handle_ : nullptr;
  const ArchiveWriteResult result = ctx.writer->WriteValues(request);
  archive_marker_ = request.archive_marker;
  last_archived_time_ = request.last_archived_time;
  writer_handle_ = request.writer_handle;
  handle_writer_ = ctx.writer;
  if (ctx.archived_runs != nullptr && !request.written.empty()) {
    ctx.archived_runs->push_back(ChannelValues{definition_.id, std::move(request.written)});
  }
  // Items older than what the archive already holds are refused, not lost
  // to a disk fault; they must not raise the file alarm or close logging.
  if (IsWriteFailure(result) && result != ArchiveWriteResult::kTooOld) {
    if (!failing_) {
      failing_ = true;
      report_pending_ = !report_pending_;
    }
  } else if (result == ArchiveWriteResult::kWritten && failing_ && !report_pending_) {
    failing_ = false;
    report_pending_ = true;
  }
}

void CChannel::WriteUnwritten(size_t n, ArchiveContext& ctx) {
  n = std::min(n, unwritten_count());
  if (n == 0) return;
  const size_t first = first_unwritten_;
  first_unwritten_ += n;
  if (!archived_ || ctx.writer == nullptr) return;
  // Items in one stretch of the ring's slots are written from where they lie.
  if (const std::span<const ValueRecord> stretch = ring_.Stretch(first, n); !stretch.empty()) {
    Write(stretch, ctx);
    return;
  }
  // Items across the end of the slots that the window takes none of go as
  // the two stretches they lie in: the archive writes nothing either way and
  // answers two such writes as it does one, with its last archived time.
  // Copying them together would read a ring's worth of cold items for that.
  if (!WindowMayTake(ring_[first].time, ring_[first + n - 1].time, ctx)) {
    const size_t until_wrap = ring_.UntilWrap(first);
    Write(ring_.Stretch(first, until_wrap), ctx);
    Write(ring_.Stretch(first + until_wrap, n - until_wrap), ctx);
    return;
  }
  // Otherwise they are copied into a buffer this thread keeps (taken for the
  // write, so a nested write gets its own) and go in one write.
  thread_local std::vector<ValueRecord> t_kept;
  std::vector<ValueRecord> items;
  items.swap(t_kept);
  items.clear();
  ring_.AppendTo(first, n, &items);
  Write(items, ctx);
  items.clear();
  items.swap(t_kept);
}

bool CChannel::WindowMayTake(FileTime oldest, FileTime newest, const ArchiveContext& ctx) const {
  if (forced_) return true;
  if (ctx.archiving_disabled) return false;
  if (WindowBounded()) return newest >= window_start_ && oldest < window_end_;
  // Open from window_start_ on, and reopened there after it ended at
  // window_end_: the archive still takes items older than that end.
  return oldest < window_end_ || newest >= window_start_;
}

void CChannel::FlushToArchive(FileTime t, int count_rule, ArchiveContext& ctx) {
  if (!archived_) {
    first_unwritten_ = ring_.size();
    return;
  }
  const size_t unwritten = unwritten_count();
  if (unwritten == 0) return;
  size_t n = 0;
  if (count_rule == kWindowChangeFlush) {
    if (t == 0) {
      n = unwritten;
    } else {
      while (n < unwritten && ring_[first_unwritten_ + n].time < t) ++n;
    }
  } else {
    const FileTime oldest = ring_[first_unwritten_].time;
    if (t < oldest || t - oldest < kFlushAge) return;
    const FileTime keep_from = t - kFlushKeepAge;
    while (n < unwritten && ring_[first_unwritten_ + n].time < keep_from) ++n;
    n = std::max(n, unwritten / 5);
  }
  WriteUnwritten(n, ctx);
}

std::optional<size_t> CChannel::FindMarkerValue(std::span<const ValueRecord> run) const {
  if (run.empty()) return std::nullopt;
  const bool bounded = WindowBounded();
  const bool overlaps = run.back().time >= window_start_ &&
                        (!bounded || run.front().time < window_end_);
  if (!overlaps && !forced_) return std::nullopt;
  for (size_t i = 0; i < run.size(); ++i) {
    const ValueRecord& r = run[i];
    if (bounded && !forced_ && r.time >= window_end_) break;
    if (!forced_ && r.time < window_start_) continue;
    if ((r.quality & kQualityNotArchived) != 0 || IsMarkerlessQuality(r.quality)) continue;
    return i;
  }
  return std::nullopt;
}

StoreResult CChannel::StoreValues(std::span<ValueRecord> run, size_t store_count,
                                  ArchiveContext& ctx) {
  StoreResult result;
  if (run.empty()) return result;
  if (!marker_done_) {
    if (const std::optional<size_t> i = FindMarkerValue(run)) {
      const FileTime t = run[*i].time;
      result.marker_time = t > 0 ? t - 1 : 0;
      marker_done_ = true;
      if (one_value_only_) result.one_value_taken = CloseWindow(t + 1, ctx);
    }
  }

  const std::span<const ValueRecord> stored = run.first(std::min(store_count, run.size()));
  if (!stored.empty()) {
    const FileTime newest = ring_.empty() ? 0 : ring_.back().time;
    if (!ring_.empty() && stored.front().time < newest) {
      MergeIntoRing(stored, ctx);
    } else {
      size_t skip = 0;
      while (skip < stored.size() && !ring_.empty() && stored[skip].time == newest) ++skip;
      AppendToRing(stored.subspan(skip), ctx);
    }
  }
  FlushToArchive(run.back().time, kRegularFlush, ctx);

  const bool bounded = WindowBounded();
  for (ValueRecord& r : run) {
    if (r.quality == kQualityOutOfService) continue;
    const bool not_archived = r.time < window_start_ || (bounded && r.time >= window_end_) ||
                              ctx.archiving_disabled;
    if (not_archived) {
      r.quality |= kQualityNotArchived;
    } else {
      r.quality &= static_cast<Quality>(~kQualityNotArchived);
    }
  }
  return result;
}

void CChannel::AppendToRing(std::span<const ValueRecord> values, ArchiveContext& ctx) {
  if (values.empty()) return;
  const size_t needed = ring_.size() + values.size();
  if (needed > capacity_ && capacity_ < kMaxRingCapacity) {
    capacity_ = std::min(kMaxRingCapacity, needed * 3 / 2);
    ring_.Reserve(capacity_);
  }
  if (needed > capacity_) {
    if (values.size() >= capacity_) {
      // The whole ring is overrun: its unwritten items go first, then the
      // new values that do not fit, so the archive still sees time order.
      WriteUnwritten(unwritten_count(), ctx);
      const size_t spill = values.size() - capacity_;
      if (archived_) Write(values.first(spill), ctx);
      values = values.subspan(spill);
      ring_.clear();
      first_unwritten_ = 0;
    } else {
      // When the new values would push out items not yet written, every
      // unwritten item goes in one write: at a full ring that is a few
      // hundred values per write instead of one per call's worth.
      const size_t drop = needed - capacity_;
      if (drop > first_unwritten_) WriteUnwritten(unwritten_count(), ctx);
      ring_.DropOldest(drop);
      first_unwritten_ -= drop;
    }
  }
  ring_.AppendWithBits(values, kQualityNotArchived);
}

void CChannel::MergeIntoRing(std::span<const ValueRecord> values, ArchiveContext& ctx) {
  // Items not later than the first new value keep their places (on equal
  // times the stored item comes first). When the merged sequence does not
  // fit, its oldest `leave` items go: kept items first, then the oldest of
  // the merged tail; those not yet written go to the archive in that order.
  const size_t n = ring_.size();
  const size_t p = ring_.FirstLaterThan(values.front().time);
  const size_t total = n + values.size();
  const size_t leave = total > capacity_ ? total - capacity_ : 0;
  size_t gone = std::min(leave, p);  // ring items leaving
  size_t skip = 0;                   // new values leaving
  if (leave <= p) {
    if (first_unwritten_ < leave) WriteUnwritten(leave - first_unwritten_, ctx);
  } else {
    // The oldest of the merged tail leave too. The spill is put together in
    // this thread's buffer (taken for the call; a nested call makes its own).
    const bool to_archive = archived_ && ctx.writer != nullptr;
    thread_local std::vector<ValueRecord> t_spill;
    std::vector<ValueRecord> spill;
    spill.swap(t_spill);
    spill.clear();
    if (to_archive && first_unwritten_ < gone) {
      ring_.AppendTo(first_unwritten_, gone - first_unwritten_, &spill);
    }
    for (size_t k = p; k < leave; ++k) {
      if (skip == values.size() || (gone < n && ring_[gone].time <= values[skip].time)) {
        if (to_archive && gone >= first_unwritten_) spill.push_back(ring_[gone]);
        ++gone;
      } else {
        const ValueRecord& v = values[skip++];
        if (to_archive) {
          spill.push_back(
              ValueRecord{v.value, v.time, static_cast<Quality>(v.quality | kQualityNotArchived)});
        }
      }
    }
    Write(spill, ctx);
    spill.swap(t_spill);
  }

  ring_.DropOldest(gone);
  first_unwritten_ = first_unwritten_ > gone ? first_unwritten_ - gone : 0;
  values = values.subspan(skip);
  if (values.empty()) return;
  // The rest fits: the newer items move up and the values go between them.
  // Before the oldest new value every item is one not moved.
  const size_t oldest_new = ring_.MergeFromBack(values, kQualityNotArchived);
  first_unwritten_ = std::min(first_unwritten_, oldest_new);
}

void CChannel::OpenWindow(FileTime t, bool one_value_only, ArchiveContext& ctx) {
  // The items that arrived before go under the window they arrived in; at
  // time 0 that is every unwritten item.
  FlushToArchive(t, kWindowChangeFlush, ctx);
  if (one_value_only && !ring_.empty() && ring_.back().time >= t) t = ring_.back().time + 1;
  if (t != 0) {
    window_start_ = t;
    if (window_end_ >= t) window_end_ = t - 1;
  } else {
    window_end_ = 0;
    window_start_ = 1;
  }
  marker_done_ = false;
  archive_marker_ = true;
  one_value_only_ = one_value_only;
}

bool CChannel::CloseWindow(FileTime t, ArchiveContext& ctx) {
  // Closing at time 0 (a group removed) still archives what the window took.
  FlushToArchive(t, kWindowChangeFlush, ctx);
  if (window_end_ < window_start_ || window_end_ > t) window_end_ = t;
  if (window_start_ > window_end_) window_start_ = window_end_;
  const bool was_one_value = one_value_only_;
  one_value_only_ = false;
  return was_one_value;
}

bool CChannel::SetForced(bool on, ArchiveContext& ctx) {
  if (forced_ == on) return false;
  FlushAll(ctx);
  forced_ = on;
  if (on && WindowBounded()) {
    marker_done_ = false;
    archive_marker_ = true;
  }
  return true;
}

}  // namespace mv
