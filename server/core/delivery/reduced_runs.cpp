#include "server/core/delivery/reduced_runs.h"

#include <algorithm>
#include <utility>

#include "server/core/base/prefetch.h"
#include "server/core/delivery/value_thinning.h"

namespace mv {
namespace {

constexpr size_t kLineBytes = 64;
// How far ahead of the end of the items written the buffer is claimed.
constexpr size_t kWriteAhead = 16 * kLineBytes;

}  // namespace

ReducedRuns::ReducedRuns(ReducedRuns&& other) noexcept { Swap(other); }

ReducedRuns& ReducedRuns::operator=(ReducedRuns&& other) noexcept {
  if (this != &other) {
    ReleaseAll();
    Swap(other);
  }
  return *this;
}

void ReducedRuns::Swap(ReducedRuns& other) noexcept {
  std::swap(made_, other.made_);
  std::swap(filling_, other.filling_);
  std::swap(kept_, other.kept_);
  std::swap(last_sealed_bytes_, other.last_sealed_bytes_);
  std::swap(thinned_, other.thinned_);
}

ReducedRuns::~ReducedRuns() { ReleaseAll(); }

void ReducedRuns::ReleaseAll() {
  for (auto& [interval, items] : filling_) items->Release(1);
  filling_.clear();
  made_.clear();
  for (SharedItems* items : kept_) items->Release(1);
  kept_.clear();
}

ItemPlace ReducedRuns::For(const ChannelRun& run, FileTime min_interval) {
  for (const auto& [interval, place] : made_) {
    if (interval == min_interval) return place;
  }
  // Thinning often keeps a run as it is (always at the shortest interval
  // for rising times): then the run is written without a thinned copy.
  const bool as_is = ThinningKeepsRun(run, min_interval);
  if (!as_is) ThinValuesInto(run, min_interval, &thinned_);
  SharedItems* items = Filling(min_interval);
  const ChannelRun item_run = as_is ? run : ChannelRun(thinned_);
  const size_t offset = items->bytes().size();
  const size_t size = ChannelValuesBytes(item_run.records.size());
  WriteChannelValues(0, item_run, items->Extend(size));
  // A buffer written again was last read by the delivery threads on other
  // processors: the lines the next runs go to are claimed for writing while
  // this one is handed on, instead of one by one as they are written.
  const uint8_t* data = items->bytes().data();
  const size_t ahead_end = std::min(offset + size + kWriteAhead, items->capacity());
  for (size_t at = offset + kWriteAhead; at < ahead_end; at += kLineBytes) {
    PrefetchLineForWrite(data + at);
  }
  const ItemPlace place{items, static_cast<uint32_t>(offset), static_cast<uint32_t>(size)};
  made_.emplace_back(min_interval, place);
  return place;
}

void ReducedRuns::Clear() { made_.clear(); }

void ReducedRuns::Seal() {
  made_.clear();
  if (filling_.empty()) return;
  last_sealed_bytes_ = 0;
  for (auto& [interval, items] : filling_) {
    last_sealed_bytes_ = std::max(last_sealed_bytes_, items->bytes().size());
    if (kept_.size() >= kMaxKept) {
      kept_.front()->Release(1);
      kept_.erase(kept_.begin());
    }
    kept_.push_back(items);
  }
  filling_.clear();
}

SharedItems* ReducedRuns::Filling(FileTime min_interval) {
  for (const auto& [interval, items] : filling_) {
    if (interval == min_interval) return items;
  }
  SharedItems* items = TakeFree();
  filling_.emplace_back(min_interval, items);
  return items;
}

SharedItems* ReducedRuns::TakeFree() {
  SharedItems* items = nullptr;
  for (auto it = kept_.begin(); it != kept_.end(); ++it) {
    if ((*it)->HeldOnlyByCaller()) {
      items = *it;
      kept_.erase(it);
      break;
    }
  }
  if (items == nullptr) items = SharedItems::Make();
  items->Clear();
  // Written in place, not grown run by run.
  items->Reserve(last_sealed_bytes_);
  return items;
}

}  // namespace mv
