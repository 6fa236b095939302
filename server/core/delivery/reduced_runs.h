#ifndef MV_SERVER_CORE_DELIVERY_REDUCED_RUNS_H_
#define MV_SERVER_CORE_DELIVERY_REDUCED_RUNS_H_

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "platform/filetime.h"
#include "server/core/base/queue_items.h"
#include "server/core/base/value_record.h"
#include "server/core/delivery/mailbox.h"
#include "server/core/delivery/ring_queue.h"

namespace mv {

// The kind-9 items of one channel run as the sinks receive it, thinned by
// each sink's minimum interval: sinks of one interval share one item. The
// items' memory is reused: once every mailbox has let go of an item, a
// later run is written into it, so a steady stream of runs allocates
// nothing. Used by one thread (the intake's) at a time.
class ReducedRuns {
 public:
  // Items kept for reuse at most; beyond, the oldest is let go.
  static constexpr size_t kMaxKept = 8192;

  // The run thinned by `min_interval` and encoded: made on the first ask for
  // this interval since Clear(), then the same item.
  SharedPayload For(const ChannelValues& run, FileTime min_interval);
  // Starts afresh for the next run.
  void Clear();

 private:
  // An item no mailbox holds any more, emptied, or a new one.
  std::shared_ptr<Payload> TakeFree();

  std::vector<std::pair<FileTime, std::shared_ptr<Payload>>> made_;
  // Items handed out before, oldest first: readers take items in posting
  // order, so the oldest is the first to be free again.
  RingQueue<std::shared_ptr<Payload>, kMaxKept> kept_;
  ChannelValues thinned_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_REDUCED_RUNS_H_
