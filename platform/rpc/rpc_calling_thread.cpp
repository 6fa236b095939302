/*
 * Records, per client thread, the sinks homed on it; a ReplyWait raises that thread's waiting
 * count, then calls ThreadWaits on each live sink. Sinks are held weakly, so being listed keeps
 * none alive.
 */
#include "platform/rpc/rpc_calling_thread.h"

#include <algorithm>

#include "platform/rpc/rpc_sink_dispatcher.h"

namespace mv {

std::shared_ptr<CallingThread> CallingThread::Current() {
  thread_local const std::shared_ptr<CallingThread> current = std::make_shared<CallingThread>();
  return current;
}

void CallingThread::AddSink(std::weak_ptr<SinkDispatcher> sink) {
  MutexLock lock(mutex_);
  // Pruning on each add keeps dead entries from piling up on a long-lived thread.
  std::erase_if(sinks_, [](const std::weak_ptr<SinkDispatcher>& s) { return s.expired(); });
  sinks_.push_back(std::move(sink));
}

bool CallingThread::HomesSinks() {
  MutexLock lock(mutex_);
  return std::any_of(sinks_.begin(), sinks_.end(),
                     [](const std::weak_ptr<SinkDispatcher>& s) { return !s.expired(); });
}

std::vector<std::shared_ptr<SinkDispatcher>> CallingThread::LiveSinks() {
  std::vector<std::shared_ptr<SinkDispatcher>> live;
  MutexLock lock(mutex_);
  // Locking each entry once both tests it and pins it, so the caller can use the sinks after
  // mutex_ is released.
  std::erase_if(sinks_, [&live](const std::weak_ptr<SinkDispatcher>& s) {
    std::shared_ptr<SinkDispatcher> sink = s.lock();
    if (!sink) return true;
    live.push_back(std::move(sink));
    return false;
  });
  return live;
}

ReplyWait::ReplyWait() : thread_(CallingThread::Current()) {
  // Set before the sinks look, so an event that arrives meanwhile is
  // answered either by its sink's Post or by the loop below.
  thread_->waiting_.fetch_add(1);
  for (const std::shared_ptr<SinkDispatcher>& sink : thread_->LiveSinks()) {
    sink->ThreadWaits(thread_.get());
  }
}

// A count rather than a flag: with two waits nested, ending one leaves 1 and waiting() stays true.
ReplyWait::~ReplyWait() { thread_->waiting_.fetch_sub(1); }

}  // namespace mv
