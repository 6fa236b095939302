/*
 * Runs submitted tasks on threads started on demand up to a limit; destruction refuses new tasks
 * but lets the workers drain the queue before joining them.
 */
#include "platform/mutex.h"
#include "platform/rpc/rpc_call_pool.h"

namespace mv {

CallPool::CallPool(size_t max_threads) : max_threads_(max_threads == 0 ? 1 : max_threads) {}

CallPool::~CallPool() {
  std::vector<std::thread> threads;
  {
    MutexLock lock(mutex_);
    stopping_ = true;
    threads.swap(threads_);
  }
  ready_.NotifyAll();
  for (std::thread& t : threads) t.join();
}

void CallPool::Submit(std::function<void()> task) {
  MutexLock lock(mutex_);
  if (stopping_) return;
  tasks_.push_back(std::move(task));
  // A worker already woken still counts as idle: with one idle and two tasks queued, 1 < 2 starts
  // another thread.
  if (idle_ < tasks_.size() && threads_.size() < max_threads_) {
    threads_.emplace_back([this] { Work(); });
  } else {
    ready_.NotifyOne();
  }
}

void CallPool::Work() {
  MutexLock lock(mutex_);
  for (;;) {
    ++idle_;
    ready_.Wait(mutex_, [this]() REQUIRES(mutex_) { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) return;  // stopping and nothing left
    std::function<void()> task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.Unlock();
    task();
    // Destroys the task's captures while the mutex is free, so their destructors may call Submit.
    task = nullptr;
    lock.Lock();
  }
}

}  // namespace mv
