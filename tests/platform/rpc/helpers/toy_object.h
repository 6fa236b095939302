#ifndef MV_TESTS_PLATFORM_RPC_HELPERS_TOY_OBJECT_H_
#define MV_TESTS_PLATFORM_RPC_HELPERS_TOY_OBJECT_H_

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/rpc/rpc_connection_point.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/rpc/rpc_server.h"

namespace mv {

// A small class served by the transport tests, in process and by the test
// server program.
inline constexpr char kToyProgId[] = "MvRpcTest.Toy.1";
inline constexpr char kOtherProgId[] = "MvRpcTest.Other.1";
inline constexpr char kToyAppId[] = "{6D1A7C80-5E0B-4C1F-9E35-00000000B001}";

// Methods of the toy class.
enum ToyMethod : DispId {
  kToyAdd = 1,         // (I4 a, I4 b) → a + b
  kToyEcho = 2,        // (v) → v
  kToyFill = 3,        // (I4 n, by-ref out) → out = R8 array 0, 0.5, …; input arrays zeroed
  kToyPid = 4,         // () → the server's process id
  kToyRaise = 5,       // (I4 dispid, v) → raises event dispid(v) on every sink; → sinks reached
  kToyRendezvous = 6,  // (I4 n) → true once n calls are inside at the same time
  kToyLive = 7,        // () → number of live toy objects in the server
  kToyThrow = 8,       // () throws
  kToyFail = 9,        // () → E_INVALIDARG with the text "bad argument"
  kToyWaitLive = 10,   // (I4 n) → true once exactly n toy objects live (20 s at most)
  // (I4 dispid, I4 count, I4 bytes[, I4 held]) → posts events dispid(I4 i,
  // UI1 array of `bytes`) for i = 0 … count-1 on every sink without waiting
  // for each (held: each as one of several ready at once, then the sink is
  // flushed), then waits for their answers (20 s at most) → how many answers
  // were not the HRESULT i (a handler answering i gives 0), or -1 when some
  // never came.
  kToyPost = 11,
  // (I4 dispid, I4 on) → on: starts a flood, a thread of the object that
  // posts events dispid(I4 i, empty UI1 array) for i = 0, 1, … to every sink
  // without end, one after another as the window lets it; off: asks the
  // flood to end and waits for its thread (10 s at most) → true once it
  // ended. Like a server that stops a sink's delivery thread.
  kToyFlood = 12,
  // (I4 n, by-ref out) → as kToyFill, but the answer says the arguments were
  // left unchanged (which they were not): the caller's stay as it sent them.
  kToyFillUnreported = 13,
  // () → S_OK; run where the call is read. Puts off work until its reply has
  // gone out (AfterReply): the work waits (20 s at most) until
  // g_toy_reply_seen is set, then sets g_toy_after_reply to 1 (-1 when it
  // was not set in time).
  kToyAfterReply = 14,
  // () → I4 how often the work such calls put off has run so far; run where
  // the call is read. Puts off work that counts its runs (AfterReply; one
  // run for the calls whose work waits at once).
  kToyPutOff = 15,
  // () → I4 the same count; not run where the call is read.
  kToyPutOffRuns = 16,
};

// Events the toy objects of this process have posted so far (Post returned).
extern std::atomic<int> g_toy_posted;

// The live toy objects of this process.
extern std::atomic<int> g_live_toys;
// Calls of kToyWaitLive inside the toy objects of this process now.
extern std::atomic<int> g_toy_waiting_live;
// What kToyAfterReply's work waits for, and what it found.
extern std::atomic<bool> g_toy_reply_seen;
extern std::atomic<int> g_toy_after_reply;
// How often kToyPutOff's work has run.
extern std::atomic<int> g_toy_put_off_runs;

class ToyObject : public DispatchObject {
 public:
  ToyObject();
  ~ToyObject() override;
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;
  bool RunsWhereRead(DispId dispid) const override {
    return dispid == kToyAfterReply || dispid == kToyPutOff;
  }
  HRESULT Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) override;
  HRESULT Unadvise(uint32_t cookie) override;

 private:
  InvokeResult PostEvents(DispId dispid, int count, int bytes, bool held);
  bool Flood(DispId dispid, bool on);
  std::vector<std::shared_ptr<EventSink>> Sinks();

  ConnectionPoint events_;
  std::mutex sinks_mutex_;
  std::map<uint32_t, std::shared_ptr<EventSink>> sinks_;  // the advised sinks, for posting
  std::mutex flood_control_;  // one start or stop of the flood at a time (both join flood_)
  std::mutex flood_mutex_;
  std::condition_variable flood_changed_;
  bool flood_stop_ = false;
  bool flooding_ = false;  // the flood thread runs
  std::thread flood_;
};

// The classes of the test server, with `idle_ms`.
LocalServerConfig ToyServerConfig(uint64_t idle_ms);

}  // namespace mv

#endif  // MV_TESTS_PLATFORM_RPC_HELPERS_TOY_OBJECT_H_
