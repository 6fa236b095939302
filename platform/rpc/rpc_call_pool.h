#ifndef MV_PLATFORM_RPC_RPC_CALL_POOL_H_
#define MV_PLATFORM_RPC_RPC_CALL_POOL_H_

#include <cstddef>
#include <deque>
#include <functional>
#include <thread>
#include <vector>

#include "platform/mutex.h"

namespace mv {

// The threads that run the server's incoming calls. A call must never wait
// for a free thread while other calls block (a method may wait for an event
// that another call triggers), so the pool grows a thread whenever none is
// idle, up to `max_threads`; beyond that, calls queue. Threads stay until
// the pool is destroyed. Thread-safe.
class CallPool {
 public:
  explicit CallPool(size_t max_threads = 256);
  // Runs the queued tasks, then joins every thread.
  ~CallPool();
  CallPool(const CallPool&) = delete;
  CallPool& operator=(const CallPool&) = delete;

  void Submit(std::function<void()> task);

 private:
  void Work();

  const size_t max_threads_;
  Mutex mutex_;
  CondVar ready_;
  std::deque<std::function<void()>> tasks_ GUARDED_BY(mutex_);
  std::vector<std::thread> threads_ GUARDED_BY(mutex_);
  size_t idle_ GUARDED_BY(mutex_) = 0;
  bool stopping_ GUARDED_BY(mutex_) = false;
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_CALL_POOL_H_
