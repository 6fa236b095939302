#include "platform/rpc/rpc_sink_dispatcher.h"

#include "platform/mutex.h"

namespace mv {

SinkDispatcher::SinkDispatcher(std::weak_ptr<ClientConnection> connection, EventHandler handler,
                               EventExecutor executor)
    : connection_(std::move(connection)),
      handler_(std::move(handler)),
      executor_(std::move(executor)) {}

SinkDispatcher::~SinkDispatcher() {
  MutexLock join_lock(join_mutex_);
  if (thread_.joinable()) {
    // Only the sink's own thread can hold the last reference.
    thread_.detach();
  }
}

void SinkDispatcher::Start() {
  if (executor_) {
    // An executor usually runs its tasks on the thread that subscribes.
    MutexLock lock(mutex_);
    MoveHomeHere();
    return;
  }
  thread_ = std::thread([self = shared_from_this()] { self->Loop(); });
}

void SinkDispatcher::MoveHomeHere() {
  home_ = CallingThread::Current();
  home_->AddSink(weak_from_this());
}

void SinkDispatcher::Post(RpcMessage event, size_t bytes, bool wake) {
  std::vector<uint32_t> early;
  {
    MutexLock lock(mutex_);
    queue_.push_back(Queued{std::move(event), bytes + sizeof(Queued), false});
    // Its thread waits for a reply: the server hears of the event now.
    if (home_ && home_->waiting()) AnswerEarly(&early);
    arriving_ = !wake;
    if (wake) changed_.NotifyAll();
  }
  SendAcks(early, S_OK);
  if (executor_) executor_([self = shared_from_this()] { self->RunNext(); });
}

void SinkDispatcher::Wake() {
  MutexLock lock(mutex_);
  arriving_ = false;
  changed_.NotifyAll();
}

void SinkDispatcher::ThreadWaits(const CallingThread* thread) {
  std::vector<uint32_t> early;
  std::vector<EventAck> held;
  {
    MutexLock lock(mutex_);
    if (home_.get() != thread) return;  // moved on to another thread since
    AnswerEarly(&early);
    held.swap(held_);
  }
  for (uint32_t id : early) held.push_back(EventAck{id, S_OK});
  SendAcks(held);
}

void SinkDispatcher::AnswerEarly(std::vector<uint32_t>* ids) {
  for (; early_looked_ < queue_.size(); ++early_looked_) {
    Queued& q = queue_[early_looked_];
    if (q.event.kind != RpcKind::kPostedEvent) continue;  // its raiser waits for the handler
    if (early_bytes_ + q.charge > kMaxEarlyAnsweredBytes) return;
    q.answered = true;
    early_bytes_ += q.charge;
    ids->push_back(q.event.id);
  }
}

SinkDispatcher::Queued SinkDispatcher::PopFront() {
  Queued next = std::move(queue_.front());
  queue_.pop_front();
  if (early_looked_ > 0) --early_looked_;
  if (next.answered) early_bytes_ -= next.charge;
  return next;
}

void SinkDispatcher::SendAcks(const std::vector<uint32_t>& ids, HRESULT hr) {
  if (ids.empty()) return;
  std::vector<EventAck> acks;
  acks.reserve(ids.size());
  for (uint32_t id : ids) acks.push_back(EventAck{id, hr});
  SendAcks(acks);
}

void SinkDispatcher::SendAcks(std::span<const EventAck> acks) {
  if (acks.empty()) return;
  std::shared_ptr<ClientConnection> connection = connection_.lock();
  if (connection) connection->SendAcks(acks);
}

void SinkDispatcher::MarkStopped() {
  MutexLock lock(mutex_);
  stopped_ = true;
  changed_.NotifyAll();
}

bool SinkDispatcher::Stop() {
  MarkStopped();
  const std::thread::id me = std::this_thread::get_id();
  {
    MutexLock lock(mutex_);
    if (running_ && running_thread_ == me) return false;  // unadvising from inside the handler
    changed_.Wait(mutex_, [&]() REQUIRES(mutex_) { return !running_; });
  }
  MutexLock join_lock(join_mutex_);
  if (thread_.joinable()) {
    if (thread_.get_id() == me) {
      thread_.detach();
      return false;
    }
    thread_.join();
  }
  return true;
}

void SinkDispatcher::Loop() {
  MutexLock lock(mutex_);
  MoveHomeHere();
  for (;;) {
    // Acknowledgements held for events still arriving leave once they have
    // all come (Wake) and been run.
    changed_.Wait(mutex_, [this]() REQUIRES(mutex_) {
      return stopped_ || !queue_.empty() || (!held_.empty() && !arriving_);
    });
    if (queue_.empty() && !held_.empty()) {
      std::vector<EventAck> acks;
      acks.swap(held_);
      lock.Unlock();
      SendAcks(acks);
      lock.Lock();
      continue;
    }
    if (queue_.empty()) return;
    Queued next = PopFront();
    lock.Unlock();
    Run(next);
    Recycle(next);
    lock.Lock();
  }
}

void SinkDispatcher::RunNext() {
  Queued next;
  {
    MutexLock lock(mutex_);
    // One task per event, run in order; a task the executor dropped leaves
    // its event to the next one.
    if (queue_.empty()) return;
    if (home_ != CallingThread::Current()) MoveHomeHere();
    next = PopFront();
  }
  Run(next);
  Recycle(next);
}

void SinkDispatcher::Recycle(Queued& queued) {
  if (queued.charge > kMaxRecycledEventBytes) return;
  std::shared_ptr<ClientConnection> connection = connection_.lock();
  if (connection) connection->Recycle(std::move(queued.event));
}

void SinkDispatcher::Run(Queued& queued) {
  bool active;
  {
    MutexLock lock(mutex_);
    active = !stopped_;
    if (active) {
      running_ = true;
      running_thread_ = std::this_thread::get_id();
    }
  }
  HRESULT hr = CONNECT_E_NOCONNECTION;
  if (active) {
    try {
      hr = handler_(queued.event.dispid, queued.event.args);
    } catch (...) {
      hr = DISP_E_EXCEPTION;
    }
    MutexLock lock(mutex_);
    running_ = false;
    changed_.NotifyAll();
  }
  if (queued.answered) return;
  std::vector<EventAck> acks;
  {
    MutexLock lock(mutex_);
    held_.push_back(EventAck{queued.event.id, hr});
    // While the next event waits already, or is still being read, the
    // acknowledgements of posted events wait for it and then leave
    // together: one write here and one wake-up of the server for several
    // events. Those of a burst go once its last event has run, as do those
    // held when the thread begins to wait for a reply (ThreadWaits). Not
    // with an executor, which may drop the task that would send them.
    const bool hold = !executor_ && queued.event.kind == RpcKind::kPostedEvent && !stopped_ &&
                      (!queue_.empty() || arriving_) && held_.size() < kMaxHeldAcks;
    if (hold) return;
    acks.swap(held_);
  }
  SendAcks(acks);
}

}  // namespace mv
