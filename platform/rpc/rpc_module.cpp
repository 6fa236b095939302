#include "platform/rpc/rpc_module.h"

#include <chrono>

namespace mv {

LocalServerModule::LocalServerModule(Clock& clock, uint64_t idle_ms)
    : clock_(clock), idle_ms_(idle_ms), idle_since_ms_(clock.MonotonicMillis()) {}

bool LocalServerModule::LockForNewObject() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (suspended_) return false;
  ++count_;
  return true;
}

long LocalServerModule::Lock() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ++count_;
}

long LocalServerModule::Unlock() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (count_ > 0 && --count_ == 0) {
    idle_since_ms_ = clock_.MonotonicMillis();
    changed_.notify_all();
  }
  return count_;
}

long LocalServerModule::LockCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return count_;
}

void LocalServerModule::RestartIdleTime() {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_since_ms_ = clock_.MonotonicMillis();
  changed_.notify_all();
}

bool LocalServerModule::SuspendIfIdle() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!suspended_ && count_ == 0 && clock_.MonotonicMillis() - idle_since_ms_ >= idle_ms_) {
    suspended_ = true;
  }
  return suspended_;
}

bool LocalServerModule::suspended() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return suspended_;
}

bool LocalServerModule::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stopped_) return false;
    if (count_ == 0) {
      const uint64_t idle = clock_.MonotonicMillis() - idle_since_ms_;
      if (idle >= idle_ms_) {
        suspended_ = true;
        return true;
      }
      changed_.wait_for(lock, std::chrono::milliseconds(idle_ms_ - idle));
    } else {
      changed_.wait(lock);
    }
  }
}

void LocalServerModule::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

}  // namespace mv
