/*
 * Keeps the advised sinks under one mutex. Advise appends a sink with the next cookie, Unadvise
 * finds it by that cookie, and Fire calls a copy of the list.
 */
#include "platform/mutex.h"
#include "platform/rpc/rpc_connection_point.h"

namespace mv {

HRESULT ConnectionPoint::Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) {
  if (!sink || !cookie) return E_POINTER;
  MutexLock lock(mutex_);
  // After cookie 4294967295 the counter wraps to 0, which is skipped.
  if (next_cookie_ == 0) next_cookie_ = 1;
  *cookie = next_cookie_++;
  sinks_.emplace_back(*cookie, std::move(sink));
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(uint32_t cookie) {
  // Locals are destroyed in reverse order, so this must be declared before the lock.
  std::shared_ptr<EventSink> gone;  // released outside the lock
  MutexLock lock(mutex_);
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it) {
    if (it->first == cookie) {
      gone = std::move(it->second);
      sinks_.erase(it);
      return S_OK;
    }
  }
  return CONNECT_E_NOCONNECTION;
}

size_t ConnectionPoint::size() const {
  MutexLock lock(mutex_);
  return sinks_.size();
}

size_t ConnectionPoint::Fire(DispId dispid, const ArgumentList& args,
                             const std::function<void(HRESULT)>& on_failure) {
  std::vector<std::pair<uint32_t, std::shared_ptr<EventSink>>> sinks;
  {
    MutexLock lock(mutex_);
    // The copied pointers keep the sinks alive, so one unadvised meanwhile may still get this
    // event.
    sinks = sinks_;
  }
  size_t delivered = 0;
  for (auto& [cookie, sink] : sinks) {
    const HRESULT hr = sink->Invoke(dispid, args);
    if (SUCCEEDED(hr)) {
      ++delivered;
    } else if (on_failure) {
      on_failure(hr);
    }
  }
  return delivered;
}

}  // namespace mv
