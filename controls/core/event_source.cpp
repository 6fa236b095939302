/*
 * Keeps the advised sinks in a map keyed by cookie and raises events to a snapshot of it, so the
 * mutex covers the bookkeeping but not the handlers.
 */
#include "controls/core/event_source.h"
#include "platform/mutex.h"

#include <utility>
#include <vector>

namespace mv {

HRESULT EventSource::Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) {
  if (sink == nullptr || cookie == nullptr) return E_POINTER;
  MutexLock lock(mutex_);
  *cookie = next_cookie_++;
  sinks_.emplace(*cookie, std::move(sink));
  return S_OK;
}

HRESULT EventSource::Unadvise(uint32_t cookie) {
  MutexLock lock(mutex_);
  return sinks_.erase(cookie) == 1 ? S_OK : CONNECT_E_NOCONNECTION;
}

void EventSource::Raise(DispId dispid, const ArgumentList& args) {
  // The copied shared_ptrs keep a sink alive through its call; one that is unadvised during the
  // round still gets this event.
  std::vector<std::shared_ptr<EventSink>> sinks;
  {
    MutexLock lock(mutex_);
    sinks.reserve(sinks_.size());
    for (const auto& [cookie, sink] : sinks_) sinks.push_back(sink);
  }
  for (const auto& sink : sinks) (void)sink->Invoke(dispid, args);
}

size_t EventSource::size() const {
  MutexLock lock(mutex_);
  return sinks_.size();
}

}  // namespace mv
