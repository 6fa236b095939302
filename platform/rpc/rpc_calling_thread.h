#ifndef MV_PLATFORM_RPC_RPC_CALLING_THREAD_H_
#define MV_PLATFORM_RPC_RPC_CALLING_THREAD_H_

#include <atomic>
#include <memory>
#include <vector>

#include "platform/mutex.h"

namespace mv {

class SinkDispatcher;

// What the transport knows of one client thread: whether it waits for the
// reply to a call now, and which sinks run their handlers on it. A thread
// that waits for a reply runs no handler, so the events those sinks hold
// would wait for the call, while the server may only answer the call once
// it could post them (a window of unanswered events is full). The sinks
// therefore answer their events while their thread waits (see
// SinkDispatcher::ThreadWaits) and run them once the call has returned.
// Thread-safe.
class CallingThread {
 public:
  // The record of the thread that calls this; made on first use, kept alive
  // by the thread and by the sinks homed on it.
  static std::shared_ptr<CallingThread> Current();

  // True while the thread waits for a reply.
  bool waiting() const { return waiting_.load() > 0; }
  // Adds `sink` to the sinks whose handlers run on this thread. A sink that
  // has moved on to another thread since is skipped by its own check.
  void AddSink(std::weak_ptr<SinkDispatcher> sink);
  // True when sinks may run their handlers on this thread (some of them
  // may have moved on to another since).
  bool HomesSinks();

 private:
  friend class ReplyWait;
  // The sinks still alive; forgets the others.
  std::vector<std::shared_ptr<SinkDispatcher>> LiveSinks();

  std::atomic<int> waiting_{0};
  Mutex mutex_;
  std::vector<std::weak_ptr<SinkDispatcher>> sinks_ GUARDED_BY(mutex_);
};

// Marks the current thread as waiting for a reply while it lives. On entry
// it has the sinks homed on this thread answer the events they hold; events
// arriving meanwhile are answered as they come (SinkDispatcher::Post).
class ReplyWait {
 public:
  ReplyWait();
  ~ReplyWait();
  ReplyWait(const ReplyWait&) = delete;
  ReplyWait& operator=(const ReplyWait&) = delete;

 private:
  const std::shared_ptr<CallingThread> thread_;
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_CALLING_THREAD_H_
