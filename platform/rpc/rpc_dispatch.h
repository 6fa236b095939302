#ifndef MV_PLATFORM_RPC_RPC_DISPATCH_H_
#define MV_PLATFORM_RPC_RPC_DISPATCH_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/variant.h"

namespace mv {

// The number of a method or event of a dispatch interface.
using DispId = int32_t;

// One argument of a call or event. `by_ref` marks an argument the callee may
// change (an [in, out] or [out] parameter): only those travel back to the
// caller, so input-only arrays are sent once. A parameter that was left out
// is Variant::Missing().
struct Argument {
  Variant value;
  bool by_ref = false;
};

// Arguments in declaration order (the first parameter first).
using ArgumentList = std::vector<Argument>;

// What a method returns: its HRESULT, the [out, retval] value (VT_EMPTY when
// there is none) and, on failure, a text for the user.
struct InvokeResult {
  HRESULT hr = S_OK;
  Variant value;
  std::string error_text;
  // The call left every by-reference argument as it came: the reply carries
  // none of them back, and the caller keeps its own (the same values).
  bool arguments_unchanged = false;
};

// What became of an event raised without waiting (EventSink::Post).
using EventDone = std::function<void(HRESULT)>;

// An event's argument list given as the bytes it takes in a frame (see
// rpc_argument_bytes.h), for a raiser that writes them straight from arrays
// of its own instead of building an ArgumentList first.
class ArgumentBytes {
 public:
  virtual ~ArgumentBytes() = default;
  // How many bytes the list takes.
  virtual size_t size() const = 0;
  // Appends exactly size() bytes to `out`.
  virtual void AppendTo(std::vector<uint8_t>* out) const = 0;
};

// The server's view of a client's event handler, handed to an object when a
// client advises a sink on it. Invoke raises one event and returns once the
// client's handler has finished with the handler's HRESULT, or with
// RPC_E_DISCONNECTED / CONNECT_E_NOCONNECTION when the client went away or
// released the sink meanwhile. Thread-safe; may be called on any thread,
// and never with a lock held that a client call could need.
class EventSink {
 public:
  virtual ~EventSink() = default;
  [[nodiscard]] virtual HRESULT Invoke(DispId dispid, const ArgumentList& args) = 0;

  // Raises one event without waiting for the handler to finish, for a
  // raiser that sends a stream of events. Events posted on one sink reach
  // the handler in the order they were posted. `done` (may be empty) hears
  // exactly once what became of the event: the handler's HRESULT, or the
  // failure that kept it from running. It is called on whichever thread
  // learns that (the caller's, before Post returns, when the event could
  // not go at all) and must neither block nor call the sink. A sink bounds
  // how many of its posted events may be outstanding: at that bound Post
  // waits until the oldest has been answered. The default invokes and
  // reports.
  virtual void Post(DispId dispid, ArgumentList args, EventDone done) {
    const HRESULT hr = Invoke(dispid, args);
    if (done) done(hr);
  }
  // Post for a raiser that builds each event in the memory of the one
  // before: takes the arguments from `*args` and leaves there what it is
  // done with, so arrays reshaped in place need no new memory. The default
  // posts the list and leaves `*args` empty; a remote sink hands the list
  // back once its frame is written.
  virtual void PostKeeping(DispId dispid, ArgumentList* args, EventDone done) {
    Post(dispid, std::move(*args), std::move(done));
    args->clear();
  }
  // PostKeeping for a raiser with more events ready to follow at once: the
  // sink may keep the event back and send it together with the following
  // ones. A raiser that posts this way calls FlushPosted once it has posted
  // what it had ready, before it waits for anything else. The default posts
  // at once.
  virtual void PostKeepingHeld(DispId dispid, ArgumentList* args, EventDone done) {
    PostKeeping(dispid, args, std::move(done));
  }
  // PostKeepingHeld of an event whose arguments come as their bytes: a
  // remote sink writes them straight into the frame it sends. The default
  // reads them into an argument list and posts that; arguments that do not
  // read answer `done` with E_INVALIDARG.
  virtual void PostWrittenHeld(DispId dispid, const ArgumentBytes& args, EventDone done);
  // Sends the events kept back by PostKeepingHeld. The default keeps none.
  virtual void FlushPosted() {}
};

// An object served to clients: the dispatch side of a COM object. Invoke may
// run on several threads at once (calls of one or several clients arrive
// concurrently); the object brings its own locking. Exceptions that escape
// Invoke are turned into RPC_E_SERVERFAULT by the transport, but objects are
// expected to return failures as HRESULTs.
class DispatchObject {
 public:
  virtual ~DispatchObject() = default;

  // Runs method `dispid`. By-reference arguments may be replaced; their new
  // values are returned to the caller.
  virtual InvokeResult Invoke(DispId dispid, ArgumentList& args) = 0;

  // Whether a call of `dispid` may run on the thread that read it from the
  // connection rather than be handed to the call pool: true only for
  // methods that never wait for a client (nor for anything that may wait for
  // one), since the connection reads nothing more until the call returns.
  // Saves a hand-over and a wake-up per call. Default: none.
  virtual bool RunsWhereRead(DispId dispid) const {
    (void)dispid;
    return false;
  }

  // The connection point of the object's event interface. Advise keeps
  // `sink` and returns a non-zero cookie for Unadvise. The defaults refuse:
  // an object without events answers CONNECT_E_NOCONNECTION.
  [[nodiscard]] virtual HRESULT Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie);
  virtual HRESULT Unadvise(uint32_t cookie);
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_DISPATCH_H_
