/*
 * Keeps a sink's handlers in connection order under one mutex; events are raised from the copy
 * Snapshot takes, so connecting or disconnecting during an event counts from the next snapshot on.
 */
#include "server/core/delivery/sink_connection_point.h"

#include <algorithm>

#include "platform/mutex.h"
#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {

uint32_t SinkConnectionPoint::Advise(std::shared_ptr<SinkEvents> handler) {
  if (!handler) return 0;
  MutexLock lock(mutex_);
  const uint32_t cookie = next_cookie_++;
  // After cookie 0xFFFFFFFF the counter wraps to 0, the value for a refused handler, so it goes on
  // at 1.
  if (next_cookie_ == 0) next_cookie_ = 1;
  handlers_.emplace_back(cookie, std::move(handler));
  return cookie;
}

bool SinkConnectionPoint::Unadvise(uint32_t cookie) {
  MutexLock lock(mutex_);
  auto it = std::find_if(handlers_.begin(), handlers_.end(),
                         [cookie](const auto& h) { return h.first == cookie; });
  if (it == handlers_.end()) return false;
  handlers_.erase(it);
  return true;
}

size_t SinkConnectionPoint::HandlerCount() const {
  MutexLock lock(mutex_);
  return handlers_.size();
}

// The copied shared pointers keep each handler alive until the caller's loop ends, even if
// Unadvise removes it meanwhile.
std::vector<std::shared_ptr<SinkEvents>> SinkConnectionPoint::Snapshot() const {
  MutexLock lock(mutex_);
  std::vector<std::shared_ptr<SinkEvents>> out;
  out.reserve(handlers_.size());
  for (const auto& h : handlers_) out.push_back(h.second);
  return out;
}

void SinkConnectionPoint::LogFailure(const char* context, HRESULT hr) { LogComError(context, hr); }

}  // namespace mv
