#ifndef MV_SERVER_CORE_DELIVERY_SINK_CONNECTION_POINT_H_
#define MV_SERVER_CORE_DELIVERY_SINK_CONNECTION_POINT_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/hresult.h"
#include "platform/mutex.h"
#include "server/core/delivery/sink_events.h"

namespace mv {

// The handlers connected to one sink, and the sink's current mask as its
// delivery thread reads it. Shared between the sink and its delivery thread,
// so either may end first. Thread-safe: the handler list has its own lock,
// which is never held while a handler runs (a handler may connect or
// disconnect handlers of its own sink from inside an event).
class SinkConnectionPoint {
 public:
  // Connects a handler; returns its cookie (never 0). Null is refused (0).
  uint32_t Advise(std::shared_ptr<SinkEvents> handler);
  // Disconnects the handler of `cookie`; false when there is none.
  [[nodiscard]] bool Unadvise(uint32_t cookie);
  size_t HandlerCount() const;

  // Raises an event on every handler connected now, in connection order:
  // `fire(handler)` returns the handler's result; a failure is written to
  // the diagnostic log under `context` ("Fire_NewMeasValues") and the next
  // handler still gets the event.
  template <typename Fire>
  void Raise(const char* context, Fire&& fire) const {
    for (const std::shared_ptr<SinkEvents>& h : Snapshot()) {
      const HRESULT hr = fire(*h);
      if (FAILED(hr)) LogFailure(context, hr);
    }
  }

  // Sends what the handlers keep of the events raised so far
  // (SinkEvents::Flush).
  void Flush() const {
    for (const std::shared_ptr<SinkEvents>& h : Snapshot()) h->Flush();
  }

  // Waits until every handler connected now has handled the events raised
  // on it so far (SinkEvents::Drain), at most `timeout` for each.
  void Drain(std::chrono::milliseconds timeout) const {
    for (const std::shared_ptr<SinkEvents>& h : Snapshot()) h->Drain(timeout);
  }

  int32_t mask() const { return mask_.load(std::memory_order_relaxed); }
  void set_mask(int32_t mask) { mask_.store(mask, std::memory_order_relaxed); }

 private:
  std::vector<std::shared_ptr<SinkEvents>> Snapshot() const;
  static void LogFailure(const char* context, HRESULT hr);

  mutable Mutex mutex_;
  uint32_t next_cookie_ = 1;
  std::vector<std::pair<uint32_t, std::shared_ptr<SinkEvents>>> handlers_;
  std::atomic<int32_t> mask_{0};
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_SINK_CONNECTION_POINT_H_
