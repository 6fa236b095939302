#include "server/core/delivery/reduced_runs.h"

#include <atomic>

#include "server/core/delivery/value_thinning.h"

namespace mv {

SharedPayload ReducedRuns::For(const ChannelValues& run, FileTime min_interval) {
  for (const auto& [interval, item] : made_) {
    if (interval == min_interval) return item;
  }
  ThinValuesInto(run, min_interval, &thinned_);
  std::shared_ptr<Payload> item = TakeFree();
  EncodeChannelValuesInto(0, thinned_, item.get());
  made_.emplace_back(min_interval, item);
  return item;
}

void ReducedRuns::Clear() {
  for (auto& made : made_) {
    if (kept_.size() >= kMaxKept) kept_.pop_front();
    kept_.push_back(std::move(made.second));
  }
  made_.clear();
}

std::shared_ptr<Payload> ReducedRuns::TakeFree() {
  if (!kept_.empty() && kept_.front().use_count() == 1) {
    // The readers' last release of the item happens before its reuse here.
    std::atomic_thread_fence(std::memory_order_acquire);
    std::shared_ptr<Payload> item = std::move(kept_.front());
    kept_.pop_front();
    return item;
  }
  return std::make_shared<Payload>();
}

}  // namespace mv
