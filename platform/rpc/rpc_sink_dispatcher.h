#ifndef MV_PLATFORM_RPC_RPC_SINK_DISPATCHER_H_
#define MV_PLATFORM_RPC_RPC_SINK_DISPATCHER_H_

#include <deque>
#include <memory>
#include <thread>

#include "platform/mutex.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// Runs the events of one advised sink in the client, in arrival order, one
// at a time: on a thread of its own, or through the client's executor. After
// each event it acknowledges to the server with the handler's HRESULT
// (DISP_E_EXCEPTION when the handler threw; CONNECT_E_NOCONNECTION without
// running it once the sink is stopped). Thread-safe.
class SinkDispatcher : public std::enable_shared_from_this<SinkDispatcher> {
 public:
  SinkDispatcher(std::weak_ptr<ClientConnection> connection, EventHandler handler,
                 EventExecutor executor);
  ~SinkDispatcher();

  // Starts the sink's thread (none with an executor).
  void Start();
  // Queues one event message. Called by the connection's reader; never blocks
  // on a handler.
  void Post(RpcMessage event);
  // From now on events are acknowledged without running the handler.
  void MarkStopped();
  // MarkStopped, then waits until no handler of this sink runs on another
  // thread and the sink's thread has ended; true then. From inside the
  // sink's own handler it does not wait (the handler finishes after the
  // caller) and returns false. Several threads may call it at once.
  bool Stop();

 private:
  void Loop();
  void Run(RpcMessage& event);

  const std::weak_ptr<ClientConnection> connection_;
  const EventHandler handler_;
  const EventExecutor executor_;
  Mutex join_mutex_;  // one joiner of thread_ at a time
  std::thread thread_;
  Mutex mutex_;
  CondVar changed_;
  std::deque<RpcMessage> queue_ GUARDED_BY(mutex_);
  bool stopped_ GUARDED_BY(mutex_) = false;
  bool running_ GUARDED_BY(mutex_) = false;
  std::thread::id running_thread_ GUARDED_BY(mutex_);
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_SINK_DISPATCHER_H_
