/*
 * Turns each non-blank input line into one action on a named object and one answer line.
 * HandleLine parses the line, picks a handler by the command key it finds and writes the JSON that
 * handler returns, so refusals are answers too. The handlers share objects_: Create fills it, Call
 * and Release look names up in it, and ReleaseAll empties it. The catalog stored with an object at
 * creation decides which methods Call can reach and which arguments go by reference. Events bypass
 * this path, since the closure made by EventWriter writes its own lines from whatever thread runs
 * it.
 */
#include "tools/valdock_client/client_session.h"

#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/ascii.h"
#include "platform/rpc/rpc_message.h"
#include "tools/valdock_client/json_reader.h"
#include "tools/valdock_client/variant_json.h"

namespace mv {
namespace {

// Both hints start with "; " because Create appends them to an error text that is already
// complete.
constexpr const char* kRegisterHint =
    "; register the server once for this suite home with 'valdock -RegServer' "
    "(after the build: build/server/valdock -RegServer)";
constexpr const char* kRegisterAgainHint =
    "; when the server program has moved, register it again with 'valdock -RegServer'";
constexpr const char* kCommandKeys = "\"create\", \"call\", \"release\" or \"wait\"";

// True when `command` has no key outside `keys`; otherwise names the first
// stray key in `error`.
bool OnlyKeys(const JsonValue& command, std::initializer_list<std::string_view> keys,
              std::string* error) {
  // The first entry of `keys` must be the command's own key, since the error text uses it to name
  // the command.
  for (const JsonValue::Member& member : command.AsObject()) {
    bool known = false;
    for (std::string_view key : keys) known = known || member.first == key;
    if (!known) {
      *error = "unexpected key \"" + member.first + "\" in a \"" + std::string(*keys.begin()) +
               "\" command";
      return false;
    }
  }
  return true;
}

// The non-empty string under `key`, or null.
const std::string* NameAt(const JsonValue& command, std::string_view key) {
  // A missing key, a value of another type and an empty string all give null, so callers have one
  // case to refuse. The pointer leads into `command` and is good only as long as that value lives.
  const JsonValue* value = command.Find(key);
  if (value == nullptr || !value->IsString() || value->AsString().empty()) return nullptr;
  return &value->AsString();
}

}  // namespace

// Carries no "hr", which tells a line refused by the client from a failed create or call, whose
// answer has one.
JsonValue ClientError(const std::string& text) {
  return JsonValue::MakeObject().Add("ok", JsonValue::Bool(false)).Add("error", JsonValue::String(text));
}

ClientSession::ClientSession(ObjectFactory factory, LineWriter writer, Waiter waiter)
    : factory_(std::move(factory)), writer_(std::move(writer)), waiter_(std::move(waiter)) {}

ClientSession::~ClientSession() { ReleaseAll(); }

void ClientSession::ReleaseAll() {
  // Release comes before clear() because destroying a ClientObject is not documented to release it
  // in the server. The pointers are not null, as Create stores no entry without an object. A
  // second run finds the map empty and does nothing.
  for (auto& [name, entry] : objects_) entry.object->Release();
  objects_.clear();
}

void ClientSession::HandleLine(std::string_view line) {
  // Trimming first makes a line of blanks count as empty, and such a line gets no answer at all.
  line = Trim(line, kLineBlanks);
  if (line.empty()) return;
  JsonValue command;
  std::string error;
  JsonValue answer;
  if (!ParseJson(line, &command, &error)) {
    answer = ClientError("malformed line: " + error);
  } else if (!command.IsObject()) {
    answer = ClientError(std::string("a command is a JSON object with ") + kCommandKeys);
  } else if (command.Find("create")) {
    // The first match in this order wins, whatever value the key has. A line with both "create"
    // and "call" lands here, and OnlyKeys then refuses it for the stray "call".
    answer = Create(command);
  } else if (command.Find("call")) {
    answer = Call(command);
  } else if (command.Find("release")) {
    answer = Release(command);
  } else if (command.Find("wait")) {
    answer = Wait(command);
  } else {
    answer = ClientError(std::string("a command needs ") + kCommandKeys);
  }
  writer_(answer.Write());
}

JsonValue ClientSession::Create(const JsonValue& command) {
  std::string error;
  if (!OnlyKeys(command, {"create", "as"}, &error)) return ClientError(error);
  const std::string* prog_id = NameAt(command, "create");
  const std::string* name = NameAt(command, "as");
  if (prog_id == nullptr) return ClientError("\"create\" needs a ProgID");
  if (name == nullptr) return ClientError("\"create\" needs a name in \"as\"");
  // Checked before the factory runs: emplace would not replace an existing entry, so an object
  // made for a taken name would be dropped without its Release.
  if (objects_.count(*name) != 0) return ClientError("the name \"" + *name + "\" is in use");

  Entry entry;
  entry.catalog = CatalogForProgId(*prog_id);
  // Stays empty for a class without a table or without events, which tells the factory to connect
  // no handler.
  EventHandler events;
  if (entry.catalog != nullptr && entry.catalog->has_events) {
    events = EventWriter(*name, entry.catalog);
  }
  // The handler is connected inside this call, so an event line can be written before the answer
  // to "create".
  const HRESULT hr = factory_(*prog_id, std::move(events), &entry.object, &error);
  // A success code without an object counts as a failure too. It is shown as E_UNEXPECTED, because
  // the success code itself would contradict "ok": false.
  if (FAILED(hr) || entry.object == nullptr) {
    const HRESULT shown = FAILED(hr) ? hr : E_UNEXPECTED;
    std::string text = error.empty() ? HResultText(shown) : error;
    // A class of the suite's own server that the registry does not know:
    // nearly always a server that was never registered in this suite home;
    // one that cannot be started may have been moved since.
    if (entry.catalog != nullptr && (shown == CO_E_CLASSSTRING || shown == REGDB_E_CLASSNOTREG)) {
      text += kRegisterHint;
    } else if (entry.catalog != nullptr && shown == CO_E_SERVER_EXEC_FAILURE) {
      text += kRegisterAgainHint;
    }
    return JsonValue::MakeObject()
        .Add("ok", JsonValue::Bool(false))
        .Add("hr", JsonValue::String(HResultHex(shown)))
        .Add("error", JsonValue::String(text));
  }
  // `name` points into `command`, so the map takes its own copy as the key, while ownership of the
  // object moves in with the entry.
  objects_.emplace(*name, std::move(entry));
  return JsonValue::MakeObject().Add("ok", JsonValue::Bool(true));
}

JsonValue ClientSession::Call(const JsonValue& command) {
  std::string error;
  if (!OnlyKeys(command, {"call", "on", "args"}, &error)) return ClientError(error);
  const std::string* method_name = NameAt(command, "call");
  const std::string* name = NameAt(command, "on");
  if (method_name == nullptr) return ClientError("\"call\" needs a method name");
  if (name == nullptr) return ClientError("\"call\" needs the object's name in \"on\"");
  const auto found = objects_.find(*name);
  if (found == objects_.end()) return ClientError("no object is named \"" + *name + "\"");
  const Entry& entry = found->second;
  // An object of a class without a table can be created and released, but not called, because
  // there is no DISPID to look up.
  if (entry.catalog == nullptr) return ClientError("the client knows no methods of \"" + *name + "\"");
  const MethodInfo* method = entry.catalog->find_method(*method_name);
  if (method == nullptr) return ClientError("\"" + *method_name + "\" is no method of \"" + *name + "\"");

  const JsonValue* args_json = command.Find("args");
  if (args_json != nullptr && !args_json->IsArray()) return ClientError("\"args\" must be an array");
  // The server would take a longer call for a broken connection and drop
  // every object of this client with it.
  if (args_json != nullptr && args_json->AsArray().size() > kMaxRpcArguments) {
    return ClientError("a call carries at most " + std::to_string(kMaxRpcArguments) + " arguments");
  }
  // With the retval left out, position i here matches position i in "args". For declared
  // parameters (a, retval r, b), the second JSON argument pairs with b.
  std::vector<const ParamInfo*> params;
  for (const ParamInfo& param : method->params) {
    if (param.dir != ParamDir::kRetval) params.push_back(&param);
  }
  ArgumentList args;
  if (args_json != nullptr) {
    const JsonValue::Array& items = args_json->AsArray();
    for (size_t i = 0; i < items.size(); ++i) {
      Argument arg;
      if (!VariantFromJson(items[i], &arg.value, &error)) {
        // The text counts from 1 and adds the declared name when there is one: i = 0 gives
        // "argument 1 (name): ...". Nothing has been sent at this point, so a bad argument leaves
        // the object untouched.
        const std::string which = i < params.size() ? " (" + std::string(params[i]->name) + ")" : "";
        return ClientError("argument " + std::to_string(i + 1) + which + ": " + error);
      }
      // Arguments beyond the declaration still go out, so that the server's
      // answer to a wrong count can be seen.
      arg.by_ref = i < params.size() && params[i]->dir == ParamDir::kInOut;
      args.push_back(std::move(arg));
    }
  }

  // Invoke changes by-reference arguments inside `args` itself, so "out" must be built after it.
  InvokeResult result = entry.object->Invoke(method->dispid, args);
  JsonValue answer = JsonValue::MakeObject();
  answer.Add("hr", JsonValue::String(HResultHex(result.hr)));
  // Depends on the declaration and not on the outcome, so a failed call to a method with a retval
  // still carries "ret".
  if (RetvalOf(*method) != nullptr) answer.Add("ret", VariantToJson(result.value));
  JsonValue out = JsonValue::MakeArray();
  // Lists by-value arguments as well, so positions in "out" line up with those in "args".
  for (const Argument& arg : args) out.Append(VariantToJson(arg.value));
  answer.Add("out", std::move(out));
  // A success code other than S_OK shows up in "hr" alone and adds no "error".
  if (FAILED(result.hr)) {
    answer.Add("error", JsonValue::String(result.error_text.empty() ? HResultText(result.hr)
                                                                     : result.error_text));
  }
  return answer;
}

JsonValue ClientSession::Release(const JsonValue& command) {
  std::string error;
  if (!OnlyKeys(command, {"release"}, &error)) return ClientError(error);
  const std::string* name = NameAt(command, "release");
  if (name == nullptr) return ClientError("\"release\" needs the object's name");
  const auto found = objects_.find(*name);
  if (found == objects_.end()) return ClientError("no object is named \"" + *name + "\"");
  // Must precede the erase: once Release returns, no event handler of the object runs, and the
  // object can be destroyed. The name is then free for another "create".
  found->second.object->Release();
  objects_.erase(found);
  return JsonValue::MakeObject().Add("ok", JsonValue::Bool(true));
}

JsonValue ClientSession::Wait(const JsonValue& command) {
  std::string error;
  if (!OnlyKeys(command, {"wait"}, &error)) return ClientError(error);
  // Not null, because HandleLine comes here only after finding "wait" in the command.
  const JsonValue* ms = command.Find("wait");
  // The reader makes a double of any number with a fraction or exponent, so 5 is accepted while
  // 5.0 and 1e3 are refused.
  if (!ms->IsInteger() || ms->AsInteger() < 0 || ms->AsInteger() > kMaxWaitMs) {
    return ClientError("\"wait\" needs milliseconds from 0 to " + std::to_string(kMaxWaitMs));
  }
  // Blocks the session's thread, so the next line is not handled until the time has passed.
  waiter_(ms->AsInteger());
  return JsonValue::MakeObject().Add("ok", JsonValue::Bool(true));
}

// The closure uses no session member, since it may run while the session's thread is changing
// objects_. `catalog` must not be null, which Create checks, and it points to a constant table
// that lasts as long as the program.
EventHandler ClientSession::EventWriter(std::string name, const InterfaceCatalog* catalog) {
  // The handler outlives nothing it captures: it holds its own copies.
  return [writer = writer_, name = std::move(name), catalog](DispId dispid, ArgumentList& args) {
    JsonValue line = JsonValue::MakeObject();
    const EventInfo* event = catalog->find_event(dispid);
    // An event missing from the table is still reported, with its DISPID as a number in place of
    // the name.
    line.Add("event", event != nullptr ? JsonValue::String(std::string(event->name))
                                       : JsonValue::Integer(dispid));
    line.Add("on", JsonValue::String(name));
    JsonValue values = JsonValue::MakeArray();
    for (const Argument& arg : args) values.Append(VariantToJson(arg.value));
    line.Add("args", std::move(values));
    writer(line.Write());
    return S_OK;
  };
}

}  // namespace mv
