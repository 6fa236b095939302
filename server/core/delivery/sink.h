#ifndef MV_SERVER_CORE_DELIVERY_SINK_H_
#define MV_SERVER_CORE_DELIVERY_SINK_H_

#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <utility>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "platform/hresult.h"
#include "server/core/base/queue_items.h"
#include "server/core/delivery/reduced_runs.h"
#include "server/core/delivery/sink_connection_point.h"
#include "server/core/delivery/sink_events.h"
#include "server/core/delivery/sink_pusher_thread.h"
#include "server/core/delivery/sink_registry.h"

namespace mv {

// The sink half of one client connection: what the client registered for
// (mask of ESinkTypes bits, minimum interval, selected channels), its
// connected event handlers, and, while registered, its mailbox and delivery
// thread. The client calls the Register… methods from any thread; the server
// posts to it under its global lock. Destroying a registered sink
// unregisters it. The registry must outlive its sinks.
class CSink {
 public:
  // The mask of RegisterSink: every bit but dsskSelectedChannels.
  static constexpr int32_t kAllButSelected = -65;

  explicit CSink(SinkRegistry& registry);
  ~CSink();

  CSink(const CSink&) = delete;
  CSink& operator=(const CSink&) = delete;

  // Registers with `mask` (dsskCurrencyTimes added) and `min_interval` in
  // 100 ns units (<= 0 means 1). A second call only changes mask and
  // interval; the first also starts the delivery thread. Takes the global
  // lock. S_OK.
  [[nodiscard]] HRESULT RegisterSinkType(int32_t mask, int64_t min_interval);
  // The same with dsskCurrencyTimes cleared from the mask.
  [[nodiscard]] HRESULT RegisterSinkTypeDN(int32_t mask, int64_t min_interval);
  // RegisterSinkType(kAllButSelected, 1).
  [[nodiscard]] HRESULT RegisterSink();
  // Leaves the sink list and stops the delivery thread (bounded wait; a
  // thread stuck in a handler is let go, never killed). E_ACCESSDENIED when
  // not registered.
  [[nodiscard]] HRESULT UnregisterSink();

  // Adds the first `n` identifiers (except -1 = 0xFFFFFFFF) to the selected
  // set. n < 0: E_FAIL; n = 0: S_OK; fewer than n identifiers given:
  // DISP_E_BADINDEX and nothing changes. Takes the global lock.
  [[nodiscard]] HRESULT RegisterSinkChannels(int32_t n, std::span<const ChannelID> ids);
  // Removes the first `n` identifiers from the selected set; n < 0 empties
  // it. Same checks as above. Takes the global lock.
  [[nodiscard]] HRESULT UnregisterSinkChannels(int32_t n, std::span<const ChannelID> ids);

  // Connects an event handler (see SinkConnectionPoint); returns its cookie.
  uint32_t Advise(std::shared_ptr<SinkEvents> handler) { return cp_->Advise(std::move(handler)); }
  bool Unadvise(uint32_t cookie) { return cp_->Unadvise(cookie); }

  // --- Called by the server with the global lock held. ---

  bool registered() const { return registered_; }
  int32_t mask() const { return mask_; }
  FileTime min_interval() const { return min_interval_; }
  // False when the mask has none of `bits`; true when it takes every
  // channel; otherwise whether `id` is selected.
  [[nodiscard]] bool WantsChannel(int32_t bits, ChannelID id) const {
    if ((mask_ & bits) == 0) return false;
    return !selected_only_ || selected_.contains(id);
  }
  // Queues an item (priority 10 when high, else 1); discarded when the sink
  // is not registered.
  void PostToSink(ItemKind kind, Payload payload, bool high);
  // Queues the items of channel runs collected for this sink (each run
  // thinned by its minimum interval, see ReducedRuns) in their order as kind
  // 9 under one lock of the mailbox (Mailbox::PostItemPlaces), which adds
  // its holds on their shared buffers, and empties `runs`. Must come before
  // the buffers are sealed (ReducedRuns::Seal).
  void PostValueRuns(std::vector<ItemPlace>* runs);
  // Items dropped by the mailbox for lack of room (0 when not registered).
  uint64_t dropped() const;
  // Items waiting in the mailbox now (0 when not registered).
  size_t queued() const;

 private:
  [[nodiscard]] HRESULT Register(int32_t mask, int64_t min_interval);

  SinkRegistry& registry_;
  const std::shared_ptr<SinkConnectionPoint> cp_;
  // Guarded by the registry's global lock.
  bool registered_ = false;
  int32_t mask_ = 0;
  FileTime min_interval_ = 1;
  bool selected_only_ = false;
  std::unordered_set<ChannelID> selected_;
  std::unique_ptr<CSinkPusherThread> pusher_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_SINK_H_
