#ifndef MV_SERVER_CORE_DELIVERY_REDUCED_RUNS_H_
#define MV_SERVER_CORE_DELIVERY_REDUCED_RUNS_H_

#include <cstddef>
#include <utility>
#include <vector>

#include "platform/filetime.h"
#include "server/core/base/queue_items.h"
#include "server/core/base/value_record.h"
#include "server/core/delivery/shared_items.h"

namespace mv {

// The kind-9 items of the channel runs of a batch as the sinks receive them,
// thinned by each sink's minimum interval: sinks of one interval share one
// item. The items of one interval are written back to back into one shared
// buffer (SharedItems) until Seal(); a buffer is written again once every
// mailbox has let go of its items, so a steady stream of batches allocates
// nothing. Used by one thread (the intake's) at a time.
class ReducedRuns {
 public:
  // Sealed buffers kept for reuse at most; beyond, the oldest is let go
  // (the last mailbox to let go of its items frees it).
  static constexpr size_t kMaxKept = 64;

  ReducedRuns() = default;
  ReducedRuns(const ReducedRuns&) = delete;
  ReducedRuns& operator=(const ReducedRuns&) = delete;
  ReducedRuns(ReducedRuns&& other) noexcept;
  ReducedRuns& operator=(ReducedRuns&& other) noexcept;
  // Lets go of every buffer (those still queued live on in the mailboxes).
  ~ReducedRuns();

  // The run thinned by `min_interval` and encoded: made on the first ask for
  // this interval since Clear(), then the same item. The place holds no
  // hold of its own: the poster adds the holds of the items it posts
  // (SharedItems::AddHolds) before Seal() or the next batch may let go.
  ItemPlace For(const ChannelRun& run, FileTime min_interval);
  // Starts afresh for the next run.
  void Clear();
  // Ends the buffers being written: items asked for from now on go into
  // other ones. Needed before the items made so far are posted, since a
  // buffer must not grow while a reader may look at it.
  void Seal();

 private:
  // The buffer being written for `min_interval`.
  SharedItems* Filling(FileTime min_interval);
  // A sealed buffer no mailbox holds any more, emptied, or a new one; with
  // room for as many bytes as the largest buffer sealed last.
  SharedItems* TakeFree();
  void ReleaseAll();
  void Swap(ReducedRuns& other) noexcept;

  // This run's items by interval.
  std::vector<std::pair<FileTime, ItemPlace>> made_;
  // The buffers being written, by interval (this object holds each once).
  std::vector<std::pair<FileTime, SharedItems*>> filling_;
  // Sealed buffers, oldest first (held once each). Readers take items in
  // posting order, so the oldest is usually the first to be free again; a
  // full mailbox drops items, which frees later ones first.
  std::vector<SharedItems*> kept_;
  // The size of the largest buffer sealed by the last Seal().
  size_t last_sealed_bytes_ = 0;
  ChannelValues thinned_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_REDUCED_RUNS_H_
