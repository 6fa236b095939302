#ifndef MV_PLATFORM_RPC_RPC_CONNECTION_POINT_H_
#define MV_PLATFORM_RPC_RPC_CONNECTION_POINT_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/mutex.h"
#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// The sinks advised on one object's event interface, for objects to forward
// their Advise/Unadvise to. Fire raises an event on every sink in the order
// they were advised, without holding the list's lock, so a handler may
// advise, unadvise or call the object meanwhile. Thread-safe.
class ConnectionPoint {
 public:
  // Keeps `sink`; `*cookie` is a fresh non-zero number. E_POINTER for null.
  [[nodiscard]] HRESULT Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie);
  // CONNECT_E_NOCONNECTION for a cookie that is not advised.
  [[nodiscard]] HRESULT Unadvise(uint32_t cookie);
  size_t size() const;

  // Raises the event on each sink; `on_failure` (may be empty) hears of each
  // sink whose handler failed. Returns the number of sinks that succeeded.
  size_t Fire(DispId dispid, const ArgumentList& args,
              const std::function<void(HRESULT)>& on_failure = {});

 private:
  mutable Mutex mutex_;
  uint32_t next_cookie_ GUARDED_BY(mutex_) = 1;
  std::vector<std::pair<uint32_t, std::shared_ptr<EventSink>>> sinks_ GUARDED_BY(mutex_);
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_CONNECTION_POINT_H_
