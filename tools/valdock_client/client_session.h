#ifndef MV_TOOLS_VALDOCK_CLIENT_CLIENT_SESSION_H_
#define MV_TOOLS_VALDOCK_CLIENT_CLIENT_SESSION_H_

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/hresult.h"
#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_dispatch.h"
#include "tools/valdock_client/interface_catalog.h"
#include "tools/valdock_client/json_value.h"

namespace mv {

// One object the session created. The session owns it and calls it from
// its own thread only.
class ClientObject {
 public:
  virtual ~ClientObject() = default;
  // Calls method `dispid`; by-reference arguments come back changed.
  virtual InvokeResult Invoke(DispId dispid, ArgumentList& args) = 0;
  // Disconnects the object's sink and releases it in the server. No event
  // handler of the object runs once this returns.
  virtual void Release() = 0;
};

// Creates an object of `prog_id`; when `events` is set, connects it as the
// object's event handler (it may run on any thread). Returns S_OK and the
// object, or the failure with a text in `error`.
using ObjectFactory = std::function<HRESULT(const std::string& prog_id, EventHandler events,
                                            std::unique_ptr<ClientObject>* object,
                                            std::string* error)>;
// Writes one output line (without its line end). Called from the session's
// thread and from event handlers at once, so it must be thread-safe and
// write each line whole.
using LineWriter = std::function<void(const std::string& line)>;
// Lets `ms` milliseconds pass while events go on being written.
using Waiter = std::function<void(int64_t ms)>;

// The longest "wait" a command may ask for.
inline constexpr int64_t kMaxWaitMs = 3600 * 1000;

// The client's command interpreter: one JSON object per input line, one
// JSON answer line per command, plus a line per event of any object:
//
//   {"create": "<ProgID>", "as": "<name>"} -> {"ok": true} or
//       {"ok": false, "hr": "0x…", "error": "…"}
//   {"call": "<method or property>", "on": "<name>", "args": [...]} ->
//       {"hr": "0x…", "ret": <retval, when the method has one>,
//        "out": [<every argument after the call>], "error": "…" on failure}
//   {"release": "<name>"} -> {"ok": true}
//   {"wait": <ms>} -> {"ok": true} once the time has passed
//   events: {"event": "<name>", "on": "<name>", "args": [...]}
//
// Arguments are sent as written, in declared order without the retval: the
// table of the class marks which travel by reference; arguments left out at
// the end are left out of the call, and the server applies the declared
// defaults. Any line the session cannot act on is answered with
// {"ok": false, "error": "…"} and the session goes on. Not thread-safe:
// one thread feeds it lines.
class ClientSession {
 public:
  ClientSession(ObjectFactory factory, LineWriter writer, Waiter waiter);
  // Releases every object that is left.
  ~ClientSession();
  ClientSession(const ClientSession&) = delete;
  ClientSession& operator=(const ClientSession&) = delete;

  // Acts on one input line and writes its answer. Blank lines are skipped.
  void HandleLine(std::string_view line);
  // Releases every object (the end of input).
  void ReleaseAll();

 private:
  struct Entry {
    const InterfaceCatalog* catalog = nullptr;  // null: a class without a table
    std::unique_ptr<ClientObject> object;
  };

  JsonValue Create(const JsonValue& command);
  JsonValue Call(const JsonValue& command);
  JsonValue Release(const JsonValue& command);
  JsonValue Wait(const JsonValue& command);
  // The handler that writes the events of the object named `name`.
  EventHandler EventWriter(std::string name, const InterfaceCatalog* catalog);

  ObjectFactory factory_;
  LineWriter writer_;
  Waiter waiter_;
  std::map<std::string, Entry> objects_;
};

// {"ok": false, "error": text}, the answer to a line the client refuses.
JsonValue ClientError(const std::string& text);

}  // namespace mv

#endif  // MV_TOOLS_VALDOCK_CLIENT_CLIENT_SESSION_H_
