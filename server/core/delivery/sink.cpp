#include "server/core/delivery/sink.h"

#include <algorithm>

#include "common/server_types.h"
#include "platform/mutex.h"

namespace mv {
namespace {

constexpr ChannelID kNoChannel = 0xFFFFFFFFu;  // -1 in a client's array

}  // namespace

CSink::CSink(SinkRegistry& registry)
    : registry_(registry), cp_(std::make_shared<SinkConnectionPoint>()) {}

CSink::~CSink() {
  if (registered_) (void)UnregisterSink();  // fails only when not registered
}

HRESULT CSink::RegisterSinkType(int32_t mask, int64_t min_interval) {
  return Register(mask | dsskCurrencyTimes, min_interval);
}

HRESULT CSink::RegisterSinkTypeDN(int32_t mask, int64_t min_interval) {
  return Register(mask & ~static_cast<int32_t>(dsskCurrencyTimes), min_interval);
}

HRESULT CSink::RegisterSink() { return RegisterSinkType(kAllButSelected, 1); }

HRESULT CSink::Register(int32_t mask, int64_t min_interval) {
  MutexLock lock(registry_.global_lock());
  min_interval_ = min_interval <= 0 ? 1 : static_cast<FileTime>(min_interval);
  selected_only_ = (mask & dsskSelectedChannels) != 0;
  mask_ = mask;
  cp_->set_mask(mask);
  if (mask & dsskArchivedValues) registry_.EnableArchivedValuesCollection();
  if (registered_) return S_OK;
  registered_ = true;
  pusher_ = std::make_unique<CSinkPusherThread>(cp_);
  registry_.AddSink(this);
  return S_OK;
}

HRESULT CSink::UnregisterSink() {
  std::unique_ptr<CSinkPusherThread> pusher;
  {
    MutexLock lock(registry_.global_lock());
    if (!registered_) return E_ACCESSDENIED;
    registry_.RemoveSink(this);
    registered_ = false;
    pusher = std::move(pusher_);
  }
  // Outside the global lock: a handler that is calling into the server
  // right now must be able to finish.
  // A thread that did not end in time is let go (Stop says so); nothing more to do.
  if (pusher) (void)pusher->Stop(CSinkPusherThread::kStopWait);
  return S_OK;
}

HRESULT CSink::RegisterSinkChannels(int32_t n, std::span<const ChannelID> ids) {
  if (n < 0) return E_FAIL;
  if (n == 0) return S_OK;
  if (ids.size() < static_cast<size_t>(n)) return DISP_E_BADINDEX;
  MutexLock lock(registry_.global_lock());
  for (ChannelID id : ids.first(static_cast<size_t>(n))) {
    if (id != kNoChannel) selected_.insert(id);
  }
  return S_OK;
}

HRESULT CSink::UnregisterSinkChannels(int32_t n, std::span<const ChannelID> ids) {
  if (n == 0) return S_OK;
  if (n > 0 && ids.size() < static_cast<size_t>(n)) return DISP_E_BADINDEX;
  MutexLock lock(registry_.global_lock());
  if (n < 0) {
    selected_.clear();
    return S_OK;
  }
  for (ChannelID id : ids.first(static_cast<size_t>(n))) selected_.erase(id);
  return S_OK;
}

void CSink::PostToSink(ItemKind kind, Payload payload, bool high) {
  if (!registered_ || !pusher_) return;
  // A drop for lack of room is counted by the mailbox. The delivery thread
  // is woken once the call being answered has its reply.
  bool wake = false;
  (void)pusher_->mailbox().Post(kind, std::move(payload), high ? 10 : 1, &wake);
  if (wake) pusher_->WakeAfterReply();
}

void CSink::PostValueRuns(std::vector<ItemPlace>* runs) {
  if (registered_ && pusher_ && !runs->empty()) {
    // The mailbox adds the holds of what it queues; drops for lack of room
    // are counted by it.
    bool wake = false;
    (void)pusher_->mailbox().PostItemPlaces(ItemKind::kChannelValues, *runs, 1, &wake);
    if (wake) pusher_->WakeAfterReply();
  }
  runs->clear();
}

uint64_t CSink::dropped() const { return pusher_ ? pusher_->mailbox().dropped() : 0; }

size_t CSink::queued() const { return pusher_ ? pusher_->mailbox().size() : 0; }

}  // namespace mv
