#ifndef MV_TESTS_TESTING_TASK_QUEUE_H_
#define MV_TESTS_TESTING_TASK_QUEUE_H_

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "platform/rpc/rpc_client.h"

namespace mv {

// The event tasks of a control's server connection, queued by its executor
// and run on the test's thread when the test drains them.
class TaskQueue {
 public:
  EventExecutor Executor() {
    return [this](std::function<void()> task) {
      std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
      posted_.notify_all();
    };
  }
  // Runs posted tasks until `done` holds; false when `deadline` passed first.
  bool DrainUntil(const std::function<bool()>& done,
                  std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!done()) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        if (!posted_.wait_until(lock, end, [this] { return !tasks_.empty(); })) return false;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace mv

#endif  // MV_TESTS_TESTING_TASK_QUEUE_H_
