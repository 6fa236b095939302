/*
 * Counts locks under one mutex and turns a long enough stretch at zero into a suspension that is
 * not undone. Unlock and RestartIdleTime move the start of that stretch and wake WaitUntilIdle,
 * which then works out its sleep anew. After suspension LockForNewObject refuses, while Lock still
 * counts.
 */
#include "platform/mutex.h"
#include "platform/rpc/rpc_module.h"

#include <chrono>

namespace mv {

LocalServerModule::LocalServerModule(Clock& clock, uint64_t idle_ms)
    : clock_(clock), idle_ms_(idle_ms), idle_since_ms_(clock.MonotonicMillis()) {}

bool LocalServerModule::LockForNewObject() {
  MutexLock lock(mutex_);
  if (suspended_) return false;
  ++count_;
  return true;
}

long LocalServerModule::Lock() {
  MutexLock lock(mutex_);
  return ++count_;
}

long LocalServerModule::Unlock() {
  MutexLock lock(mutex_);
  // An extra Unlock at 0 neither goes negative nor restarts the idle time.
  if (count_ > 0 && --count_ == 0) {
    idle_since_ms_ = clock_.MonotonicMillis();
    changed_.NotifyAll();
  }
  return count_;
}

long LocalServerModule::LockCount() const {
  MutexLock lock(mutex_);
  return count_;
}

void LocalServerModule::RestartIdleTime() {
  MutexLock lock(mutex_);
  idle_since_ms_ = clock_.MonotonicMillis();
  changed_.NotifyAll();
}

bool LocalServerModule::SuspendIfIdle() {
  MutexLock lock(mutex_);
  if (!suspended_ && count_ == 0 && clock_.MonotonicMillis() - idle_since_ms_ >= idle_ms_) {
    suspended_ = true;
  }
  return suspended_;
}

bool LocalServerModule::suspended() const {
  MutexLock lock(mutex_);
  return suspended_;
}

bool LocalServerModule::WaitUntilIdle() {
  MutexLock lock(mutex_);
  for (;;) {
    if (stopped_) return false;
    if (count_ == 0) {
      const uint64_t idle = clock_.MonotonicMillis() - idle_since_ms_;
      if (idle >= idle_ms_) {
        // Set under the same lock that saw the count at 0, so no LockForNewObject slips in
        // between.
        suspended_ = true;
        return true;
      }
      // With idle_ms_ 5000 and 1200 ms idle, sleeps at most 3800 ms.
      changed_.WaitFor(mutex_, std::chrono::milliseconds(idle_ms_ - idle));
    } else {
      changed_.Wait(mutex_);
    }
  }
}

void LocalServerModule::Stop() {
  MutexLock lock(mutex_);
  // Stays set, so a later WaitUntilIdle returns false at once.
  stopped_ = true;
  changed_.NotifyAll();
}

}  // namespace mv
