#ifndef MV_PLATFORM_RPC_RPC_CALL_POOL_H_
#define MV_PLATFORM_RPC_RPC_CALL_POOL_H_

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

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
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;  // guarded by mutex_
  std::vector<std::thread> threads_;         // guarded by mutex_
  size_t idle_ = 0;                          // guarded by mutex_
  bool stopping_ = false;                    // guarded by mutex_
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_CALL_POOL_H_
