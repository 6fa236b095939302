#ifndef MV_PLATFORM_RPC_RPC_MODULE_H_
#define MV_PLATFORM_RPC_RPC_MODULE_H_

#include <cstdint>
#include <mutex>

#include "platform/clock.h"
#include "platform/mutex.h"

namespace mv {

// The lock count of a local server and its idle rule: every live object holds
// one lock; when the count has stayed 0 for the idle time, the module
// suspends itself (no object may be created any more) and the server ends.
// The idle time also runs from construction, so a server started for a
// client that died before creating its object does not live forever.
// Thread-safe.
class LocalServerModule {
 public:
  // `clock` must outlive the module.
  LocalServerModule(Clock& clock, uint64_t idle_ms);

  // Takes one lock for a new object. False, taking nothing, once the module
  // has been suspended.
  bool LockForNewObject();
  // Plain lock and unlock; each returns the new count. An Unlock that brings
  // the count to 0 starts the idle time afresh.
  long Lock();
  long Unlock();
  long LockCount() const;
  // Starts the idle time afresh (when the server begins to serve).
  void RestartIdleTime();

  // Suspends the module when the count is 0 and has been 0 for the idle time
  // by the clock. True when suspended (now or before).
  bool SuspendIfIdle();
  bool suspended() const;

  // Blocks until SuspendIfIdle succeeds (true) or Stop() was called (false).
  // Waits on the real time, re-reading the clock after every wake-up.
  bool WaitUntilIdle();
  // Ends WaitUntilIdle early.
  void Stop();

 private:
  Clock& clock_;
  const uint64_t idle_ms_;
  mutable Mutex mutex_;
  CondVar changed_;
  long count_ GUARDED_BY(mutex_) = 0;
  uint64_t idle_since_ms_ GUARDED_BY(mutex_);
  bool suspended_ GUARDED_BY(mutex_) = false;
  bool stopped_ GUARDED_BY(mutex_) = false;
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_MODULE_H_
