#ifndef MV_SERVER_CORE_DELIVERY_SINK_PUSHER_THREAD_H_
#define MV_SERVER_CORE_DELIVERY_SINK_PUSHER_THREAD_H_

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "server/core/delivery/mailbox.h"
#include "server/core/delivery/sink_connection_point.h"
#include "server/core/delivery/value_columns.h"

namespace mv {

// The delivery thread of one sink: reads the sink's mailbox "PUSHER" and
// raises the events on the sink's handlers, so a slow client holds up only
// its own sink. It never takes the server's global lock.
//
// Between a batch-begins and its batch-ends marker the thread waits until
// the end marker heads the queue (markers travel above the value items), so
// it can take the batch's values at once and raise one event for them.
// Items queued before that begin (values of earlier batches the markers
// overtook) are delivered meanwhile, without waiting. The wait is bounded:
// should an end marker never come, the thread goes on after kBatchWait
// rather than hang.
//
// The thread's state (mailbox, stop flag) is shared with the thread itself,
// so Stop() can give up waiting for a thread stuck in a handler without
// killing it: the thread then ends on its own once the handler returns, and
// raises no further event.
class CSinkPusherThread {
 public:
  static constexpr std::chrono::milliseconds kBatchWait{500};
  static constexpr std::chrono::milliseconds kStopWait{1000};

  // Starts the thread at once.
  explicit CSinkPusherThread(std::shared_ptr<SinkConnectionPoint> connection_point);
  // Stop(kStopWait).
  ~CSinkPusherThread();

  CSinkPusherThread(const CSinkPusherThread&) = delete;
  CSinkPusherThread& operator=(const CSinkPusherThread&) = delete;

  // The mailbox the server posts the sink's items to.
  Mailbox& mailbox() { return state_->mailbox; }
  // Wakes the thread for items posted with the wake-up put off, once the
  // reply to the client call being answered on this thread has gone out
  // (see AfterReply), or at once outside such a call.
  void WakeAfterReply();

  // Sets the stop flag, queues the stop item, wakes the reader and waits up
  // to `timeout` for the thread to end. True when it ended (it is joined);
  // false when it is still inside a handler (it is let go and ends by
  // itself). Idempotent.
  [[nodiscard]] bool Stop(std::chrono::milliseconds timeout);

  // True until the thread has left its loop.
  bool IsRunning() const;

 private:
  struct State {
    explicit State(std::shared_ptr<SinkConnectionPoint> cp)
        : mailbox("PUSHER"), connection_point(std::move(cp)) {}
    Mailbox mailbox;
    std::shared_ptr<SinkConnectionPoint> connection_point;
    std::atomic<bool> stop{false};
    mutable Mutex mutex;
    CondVar ended_cv;
    bool ended = false;
    // The columns the mailbox reads a value event's entries into, and its
    // values as doubles; kept across events so their memory is reused. Delivery
    // thread only.
    ValueColumns columns;
    std::vector<double> doubles;
  };

  static void ThreadLoop(std::shared_ptr<State> state);
  static void Deliver(State& state, const MailboxItem& item, uint64_t* batch_begun);

  std::shared_ptr<State> state_;
  std::thread thread_;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_SINK_PUSHER_THREAD_H_
