#ifndef MV_CONTROLS_CORE_EVENT_SOURCE_H_
#define MV_CONTROLS_CORE_EVENT_SOURCE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "platform/hresult.h"
#include "platform/mutex.h"
#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// The connection point of one control: the sinks its host advised and the
// raising of events to them. Thread-safe; Raise never holds the lock while a
// sink runs, so a handler may call back into the control, advise or
// unadvise.
class EventSource {
 public:
  // Keeps `sink` and returns a non-zero cookie. E_POINTER for a null sink
  // or cookie.
  [[nodiscard]] HRESULT Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie);
  // Forgets the sink of `cookie`; CONNECT_E_NOCONNECTION for an unknown one.
  [[nodiscard]] HRESULT Unadvise(uint32_t cookie);
  // Raises event `dispid` to every sink advised now, in the order they were
  // advised. Sink failures are ignored: the events of a control have no
  // result.
  void Raise(DispId dispid, const ArgumentList& args);
  // The number of sinks advised now.
  size_t size() const;

 private:
  mutable Mutex mutex_;
  uint32_t next_cookie_ GUARDED_BY(mutex_) = 1;
  std::map<uint32_t, std::shared_ptr<EventSink>> sinks_ GUARDED_BY(mutex_);
};

// An EventSink that hands each event to a function; for hosts that handle
// events in a lambda.
class FunctionEventSink final : public EventSink {
 public:
  using Handler = std::function<HRESULT(DispId, const ArgumentList&)>;
  explicit FunctionEventSink(Handler handler) : handler_(std::move(handler)) {}
  HRESULT Invoke(DispId dispid, const ArgumentList& args) override {
    return handler_ ? handler_(dispid, args) : S_OK;
  }

 private:
  Handler handler_;
};

}  // namespace mv

#endif  // MV_CONTROLS_CORE_EVENT_SOURCE_H_
