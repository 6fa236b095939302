#ifndef MV_PLATFORM_RPC_RPC_SINK_DISPATCHER_H_
#define MV_PLATFORM_RPC_RPC_SINK_DISPATCHER_H_

#include <cstddef>
#include <deque>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "platform/rpc/rpc_calling_thread.h"
#include "platform/rpc/rpc_client.h"

namespace mv {

// Bytes of events a sink may hold answered ahead of their handler (see
// SinkDispatcher): beyond them its events wait for the handler again, so a
// client whose thread stays in a call holds no more than this per sink.
inline constexpr size_t kMaxEarlyAnsweredBytes = 8u << 20;

// Most acknowledgements of posted events that leave in one write. A sink's
// own thread holds back fewer than this while its next event is queued or
// still arriving, so the server's window (kEventWindow, twice this) keeps
// room to post ahead.
inline constexpr size_t kMaxHeldAcks = 16;

// Events up to this size on the wire leave their message, once handled, for
// the connection to decode a later event into.
inline constexpr size_t kMaxRecycledEventBytes = 256u << 10;

// Runs the events of one advised sink in the client, in arrival order, one
// at a time: on a thread of its own, or through the client's executor. After
// each event it acknowledges to the server with the handler's HRESULT
// (DISP_E_EXCEPTION when the handler threw; CONNECT_E_NOCONNECTION without
// running it once the sink is stopped). On its own thread, the
// acknowledgements of posted events run back to back leave several at a
// time (kMaxHeldAcks): held while the next event is queued or still being
// read (events posted without waking the thread, until Wake), sent once the
// last event of a burst has run or when the thread begins to wait for a
// reply.
//
// The sink's home is the thread that runs its handlers: its own thread, or
// with an executor the thread that advised it until a task runs elsewhere.
// While the home waits for the reply to a call (beyond a short patience, so
// that quick calls leave the server's window in force), the posted events the sink
// holds and those arriving are acknowledged at once with S_OK (up to
// kMaxEarlyAnsweredBytes) and still run, in order, once the call has
// returned: the server, whose window of unacknowledged posted events would
// otherwise stay full, never waits for a handler that waits for it. A
// raised event is always acknowledged with its handler's result.
// Thread-safe.
class SinkDispatcher : public std::enable_shared_from_this<SinkDispatcher> {
 public:
  SinkDispatcher(std::weak_ptr<ClientConnection> connection, EventHandler handler,
                 EventExecutor executor);
  ~SinkDispatcher();

  // Starts the sink's thread, or with an executor makes the calling thread
  // its home.
  void Start();
  // Queues one event message of `bytes` on the wire and, with `wake`, wakes
  // the sink's thread for it; without, more events are on their way and
  // Wake follows once they have come. Called by the connection's reader;
  // never blocks on a handler.
  void Post(RpcMessage event, size_t bytes, bool wake);
  // Wakes the sink's thread for the events posted without waking it.
  void Wake();
  // From now on events are acknowledged without running the handler.
  void MarkStopped();
  // MarkStopped, then waits until no handler of this sink runs on another
  // thread and the sink's thread has ended; true then. From inside the
  // sink's own handler it does not wait (the handler finishes after the
  // caller) and returns false. Several threads may call it at once.
  bool Stop();
  // Called by ReplyWait when `thread` begins to wait for a reply: when it
  // is this sink's home, acknowledges the events held.
  void ThreadWaits(const CallingThread* thread);

 private:
  struct Queued {
    RpcMessage event;
    size_t charge = 0;      // counted against kMaxEarlyAnsweredBytes once answered
    bool answered = false;  // acknowledged ahead of its handler
  };

  void Loop();
  // Runs the oldest queued event. Executor tasks; one per posted event.
  void RunNext();
  void Run(Queued& queued);
  // Gives the message of an event handled to the connection to decode a
  // later one into.
  void Recycle(Queued& queued);
  // Marks the queued posted events not looked at yet answered while the
  // budget lasts and adds their ids to `ids`.
  void AnswerEarly(std::vector<uint32_t>* ids) REQUIRES(mutex_);
  // Takes the oldest queued event.
  Queued PopFront() REQUIRES(mutex_);
  void SendAcks(const std::vector<uint32_t>& ids, HRESULT hr);
  void SendAcks(std::span<const EventAck> acks);
  // Makes the current thread the home.
  void MoveHomeHere() REQUIRES(mutex_);

  const std::weak_ptr<ClientConnection> connection_;
  const EventHandler handler_;
  const EventExecutor executor_;
  Mutex join_mutex_;  // one joiner of thread_ at a time
  std::thread thread_;
  Mutex mutex_;
  CondVar changed_;
  std::deque<Queued> queue_ GUARDED_BY(mutex_);
  // Acknowledgements of events run, held back while the next is queued or
  // arriving (fewer than kMaxHeldAcks; see Run).
  std::vector<EventAck> held_ GUARDED_BY(mutex_);
  // Events were posted without waking the thread: the connection reads more
  // of them and wakes it (Wake) once they have come.
  bool arriving_ GUARDED_BY(mutex_) = false;
  std::shared_ptr<CallingThread> home_ GUARDED_BY(mutex_);
  size_t early_bytes_ GUARDED_BY(mutex_) = 0;  // charges of the answered events queued
  // The queued events from the front that AnswerEarly has looked at.
  size_t early_looked_ GUARDED_BY(mutex_) = 0;
  bool stopped_ GUARDED_BY(mutex_) = false;
  bool running_ GUARDED_BY(mutex_) = false;
  std::thread::id running_thread_ GUARDED_BY(mutex_);
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_SINK_DISPATCHER_H_
