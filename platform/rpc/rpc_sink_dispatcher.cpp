#include "platform/mutex.h"
#include "platform/rpc/rpc_sink_dispatcher.h"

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
  if (!executor_) thread_ = std::thread([self = shared_from_this()] { self->Loop(); });
}

void SinkDispatcher::Post(RpcMessage event) {
  if (executor_) {
    executor_([self = shared_from_this(), event = std::move(event)]() mutable {
      self->Run(event);
    });
    return;
  }
  MutexLock lock(mutex_);
  queue_.push_back(std::move(event));
  changed_.NotifyAll();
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
  for (;;) {
    changed_.Wait(mutex_, [this]() REQUIRES(mutex_) { return stopped_ || !queue_.empty(); });
    if (queue_.empty()) return;
    RpcMessage event = std::move(queue_.front());
    queue_.pop_front();
    lock.Unlock();
    Run(event);
    lock.Lock();
  }
}

void SinkDispatcher::Run(RpcMessage& event) {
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
      hr = handler_(event.dispid, event.args);
    } catch (...) {
      hr = DISP_E_EXCEPTION;
    }
    MutexLock lock(mutex_);
    running_ = false;
    changed_.NotifyAll();
  }
  if (std::shared_ptr<ClientConnection> connection = connection_.lock()) {
    RpcMessage ack;
    ack.kind = RpcKind::kEventAck;
    ack.id = event.id;
    ack.hr = hr;
    connection->Send(ack);
  }
}

}  // namespace mv
