#ifndef MV_PLATFORM_AFTER_REPLY_H_
#define MV_PLATFORM_AFTER_REPLY_H_

#include <cstddef>
#include <memory>

namespace mv {

// Work that the code answering a client's call puts off until the reply has
// gone out, so that the caller does not wait for it: waking the threads that
// deliver what the call produced, for one. (A thread asleep on an idle
// processor can take tens of microseconds to wake, and the waker pays much of
// it.) Whatever the work does must not be needed to answer the call.
//
// The server connection opens a scope around a call whose reply it writes on
// the same thread (kept open over the client's next such call when that one
// has come whole already, so both calls' work runs once, after its reply);
// the work put off in it runs on that thread when the scope closes, in the order it was put off, once per work and subject. Outside any scope
// work runs at once. Scopes nest: the innermost one collects. A thread's
// scopes are its own; putting work off allocates nothing once the thread has
// put off as much before.
class AfterReply {
 public:
  AfterReply();
  // Runs the work put off in this scope.
  ~AfterReply();

  AfterReply(const AfterReply&) = delete;
  AfterReply& operator=(const AfterReply&) = delete;

  // Calls `work(subject.get())` when this thread's innermost scope closes,
  // unless the same work on the same subject waits there already; at once
  // when no scope is open. The scope keeps the subject alive until then.
  static void Run(std::shared_ptr<void> subject, void (*work)(void* subject));

 private:
  AfterReply* outer_;
  size_t first_;  // this scope's first entry in the thread's list
};

}  // namespace mv

#endif  // MV_PLATFORM_AFTER_REPLY_H_
