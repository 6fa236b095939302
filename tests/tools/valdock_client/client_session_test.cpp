/*
 * Drives a client session one JSON line at a time, with no server process behind it. The fixture
 * gives the session three callbacks, for creating an object, writing a line and waiting, and each
 * of them records what it receives. The objects handed to the session all report to one shared
 * fake server, so a test scripts a result there, sends a line, and then checks both the answer and
 * the calls that arrived. Many answers are compared as whole strings, so the order of keys and the
 * spacing count too.
 */
#include "tools/valdock_client/client_session.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/safe_array.h"
#include "tools/valdock_client/json_reader.h"

namespace mv {
namespace {

// Stands in for a server object: records each call, answers with the
// scripted result and doubles every by-reference I4 it receives.
struct FakeServer {
  struct Call {
    DispId dispid;
    ArgumentList args;
  };
  std::vector<Call> calls;
  // Stays in force for call after call until a test replaces it, which is why the early answers
  // show "ret": 3.
  InvokeResult next{S_OK, Variant(int32_t{3}), ""};
  std::vector<std::string> created;
  std::vector<std::string> released;
  EventHandler events;  // of the last object created
  HRESULT create_result = S_OK;
};

class FakeObject : public ClientObject {
 public:
  FakeObject(FakeServer* server, std::string prog_id) : server_(server), prog_id_(std::move(prog_id)) {}
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override {
    // Recorded before the loop changes anything, so `calls` keeps the arguments as they were sent,
    // while the session sees the changes through the reference.
    server_->calls.push_back({dispid, args});
    for (Argument& a : args) {
      // Only a by-reference scalar I4 changes, so 5 comes back as 10; a by-value argument, an
      // array or an empty value stays as it was.
      if (a.by_ref && a.value.vt() == VT_I4) a.value = Variant(a.value.I4() * 2);
    }
    return server_->next;
  }
  void Release() override { server_->released.push_back(prog_id_); }

 private:
  // Not owned: the fixture holds the server and must outlive the objects that point to it.
  FakeServer* server_;
  std::string prog_id_;
};

class ClientSessionTest : public ::testing::Test {
 protected:
  ClientSessionTest()
      : session_(
            [this](const std::string& prog_id, EventHandler events, std::unique_ptr<ClientObject>* object,
                   std::string* error) {
              // Leaves before anything is recorded: `created` and `events` keep what the last
              // successful creation put there, and `*object` stays unset.
              if (FAILED(server_.create_result)) {
                *error = "no such class";
                return server_.create_result;
              }
              server_.created.push_back(prog_id);
              // Overwritten by each successful creation, also with an empty handler, so a test can
              // tell that a class was created without a sink.
              server_.events = std::move(events);
              *object = std::make_unique<FakeObject>(&server_, prog_id);
              return S_OK;
            },
            [this](const std::string& line) { lines_.push_back(line); },
            [this](int64_t ms) { waits_.push_back(ms); }) {}

  // The answer to `line`.
  std::string Send(const std::string& line) {
    // Clearing first makes the count below cover this line alone, whatever answers or events came
    // before it.
    lines_.clear();
    session_.HandleLine(line);
    EXPECT_EQ(1u, lines_.size()) << line;
    // A failed EXPECT does not end the function, so the empty case must be handled before back()
    // is called.
    return lines_.empty() ? std::string() : lines_.back();
  }

  // Declared before `session_`, because members are destroyed in reverse order: objects the
  // session still holds at the end can reach the server until they are gone.
  FakeServer server_;
  std::vector<std::string> lines_;
  std::vector<int64_t> waits_;
  ClientSession session_;
};

TEST_F(ClientSessionTest, CallsSendArgumentsInDeclaredOrderAndShowTheServersChanges) {
  ASSERT_EQ(R"({"ok": true})", Send(R"({"create": "Valdock.DataShare.1", "as": "a"})"));

  // GetChannelIDs(nChannels, ChannelIDs [in, out], [retval] nChannelsReturned).
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": 3, "out": [4, {"array": "i4", "values": []}]})",
            Send(R"({"call": "GetChannelIDs", "on": "a", "args": [4, {"array": "i4", "values": []}]})"));
  ASSERT_EQ(1u, server_.calls.size());
  EXPECT_EQ(kDispGetChannelIDs, server_.calls[0].dispid);
  ASSERT_EQ(2u, server_.calls[0].args.size());
  // The JSON line says nothing about direction; the session takes it from the method's
  // declaration, where the count is plain input and the array is [in, out].
  EXPECT_FALSE(server_.calls[0].args[0].by_ref);
  EXPECT_TRUE(server_.calls[0].args[1].by_ref);

  // A by-reference scalar comes back as the server left it.
  const std::string history = Send(
      R"({"call": "GetChannelHistory", "on": "a", "args": [7, 5, null, null, null]})");
  // The 7 went by value and returns unchanged, the by-reference 5 was doubled to 10, and the nulls
  // are no I4, so the fake left them alone.
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": 3, "out": [7, 10, null, null, null]})", history);

  // A property get by its name; optional arguments left out stay out, and
  // arguments beyond the declaration still travel for the server to refuse.
  server_.next = InvokeResult{E_INVALIDARG, Variant(), "nValues must be positive"};
  EXPECT_EQ(R"({"hr": "0x80070057", "ret": null, "out": [], "error": "nValues must be positive"})",
            Send(R"({"call": "ChannelCount", "on": "a"})"));
  EXPECT_EQ(kDispChannelCount, server_.calls.back().dispid);
  Send(R"({"call": "AddValue", "on": "a", "args": [1, 2.5]})");
  EXPECT_EQ(2u, server_.calls.back().args.size());
  server_.next = InvokeResult{DISP_E_BADPARAMCOUNT, Variant(), ""};
  // All three arguments reached the server and come back in "out"; unlike the answers above, this
  // one has no "ret" key at all.
  EXPECT_EQ(R"({"hr": "0x8002000e", "out": [1, 2, 3], "error": "Invalid number of parameters."})",
            Send(R"({"call": "RemoveLogGroup", "on": "a", "args": [1, 2, 3]})"));
}

// Calls the handler captured at creation just as a server would, so the lines appear without any
// command having been sent.
TEST_F(ClientSessionTest, EventsAreWrittenWithTheirNameAndObject) {
  ASSERT_EQ(R"({"ok": true})", Send(R"({"create": "Valdock.DataShare", "as": "watcher"})"));
  ASSERT_TRUE(server_.events);
  lines_.clear();
  ArgumentList args = {{Variant(int32_t{1}), false},
                       {Variant(SafeArray::FromVector<int32_t>(VT_I4, {0x01000005})), true}};
  EXPECT_EQ(S_OK, server_.events(kEventNewMeasValues, args));
  // An id that has no known name does not get lost: it is written as a bare number in place of the
  // name.
  EXPECT_EQ(S_OK, server_.events(4242, args));
  // The array element 0x01000005 is 16777216 + 5, hence 16777221 in the text.
  EXPECT_EQ((std::vector<std::string>{
                R"({"event": "NewMeasValues", "on": "watcher", "args": [1, {"array": "i4", "values": [16777221]}]})",
                R"({"event": 4242, "on": "watcher", "args": [1, {"array": "i4", "values": [16777221]}]})"}),
            lines_);

  // A class without events gets no sink.
  ASSERT_EQ(R"({"ok": true})", Send(R"({"create": "Valdock.NetworkShare.1", "as": "n"})"));
  EXPECT_FALSE(server_.events);
}

TEST_F(ClientSessionTest, RefusedLinesAreAnsweredAndTheSessionGoesOn) {
  ASSERT_EQ(R"({"ok": true})", Send(R"({"create": "Valdock.DataShare.1", "as": "a"})"));
  std::string too_many = R"({"call": "AddValues", "on": "a", "args": [0)";
  // One zero is already in the text and the loop adds 256 more, which makes 257 arguments, one
  // over the limit.
  for (int i = 1; i < 257; ++i) too_many += ", 0";
  too_many += "]}";
  struct Row {
    const char* line;
    const char* says;
  } rows[] = {
      {too_many.c_str(), "at most 256 arguments"},
      {"{\"create\": ", "malformed line: at byte 10"},
      {"[1]", "a command is a JSON object"},
      {R"({"frobnicate": 1})", "a command needs"},
      {R"({"create": "Valdock.DataShare.1", "as": "a"})", "the name \"a\" is in use"},
      {R"({"create": "Valdock.DataShare.1"})", "needs a name"},
      {R"({"create": "Valdock.DataShare.1", "as": "b", "call": "x"})", "unexpected key \"call\""},
      {R"({"call": "AddValues", "on": "zz"})", "no object is named \"zz\""},
      {R"({"call": "NoSuchMethod", "on": "a"})", "\"NoSuchMethod\" is no method"},
      {R"({"call": "AddValues", "on": "a", "args": 5})", "\"args\" must be an array"},
      {R"({"call": "AddValues", "on": "a", "args": [1, [2]]})", "argument 2 (ChannelIDs):"},
      {R"({"release": "zz"})", "no object is named \"zz\""},
      {R"({"wait": -1})", "milliseconds"},
      {R"({"wait": 1.5})", "milliseconds"},
  };
  for (const Row& row : rows) {
    const std::string answer = Send(row.line);
    JsonValue json;
    std::string error;
    ASSERT_TRUE(ParseJson(answer, &json, &error)) << answer;
    // Exactly "ok" and "error": a refusal by the session itself carries no "hr", since no server
    // result stands behind it.
    ASSERT_EQ(2u, json.AsObject().size()) << answer;
    EXPECT_EQ(JsonValue::Bool(false), *json.Find("ok")) << answer;
    EXPECT_NE(std::string::npos, json.Find("error")->AsString().find(row.says)) << row.line << " -> " << answer;
  }
  // No refused line may have had an effect. In particular the line with both "create" and "call"
  // must be turned down before its object "b" is made, so only the first creation counts.
  EXPECT_TRUE(server_.calls.empty());
  EXPECT_EQ(1u, server_.created.size());

  lines_.clear();
  // Goes to the session directly because Send expects exactly one answer for its line.
  session_.HandleLine("   \r");
  EXPECT_TRUE(lines_.empty());  // a blank line gets no answer
  EXPECT_EQ(R"({"ok": true})", Send(R"({"wait": 250})"));
  // Holds only the 250, so the refused waits of -1 and 1.5 never reached the callback; no real
  // time passes here.
  EXPECT_EQ(std::vector<int64_t>{250}, waits_);
}

TEST_F(ClientSessionTest, FailedCreationsReportTheResultAndEveryObjectIsReleasedOnce) {
  server_.create_result = REGDB_E_CLASSNOTREG;
  // A class that is not one of the server's own gets the creator's error text unchanged, without a
  // hint about registering.
  EXPECT_EQ(R"({"ok": false, "hr": "0x80040154", "error": "no such class"})",
            Send(R"({"create": "Nobody.Here.1", "as": "x"})"));
  // For the server's own classes the answer says how to register the server.
  const struct {
    HRESULT hr;
    const char* hint;
  } hints[] = {
      {CO_E_CLASSSTRING, "no such class; register the server once for this suite home with "
                         "'valdock -RegServer'"},
      {REGDB_E_CLASSNOTREG, "no such class; register the server once"},
      {CO_E_SERVER_EXEC_FAILURE, "no such class; when the server program has moved, register "
                                 "it again with 'valdock -RegServer'"},
  };
  // The name "a" is used in each round and once more afterwards, which works only because a failed
  // creation does not take the name.
  for (const auto& row : hints) {
    server_.create_result = row.hr;
    EXPECT_NE(std::string::npos,
              Send(R"({"create": "Valdock.DataShare.1", "as": "a"})").find(row.hint))
        << row.hint;
  }
  server_.create_result = S_OK;
  Send(R"({"create": "Valdock.DataShare.1", "as": "a"})");
  Send(R"({"create": "Other.Class.1", "as": "b"})");
  // No table for this class: it can be created and released, not called.
  EXPECT_NE(std::string::npos, Send(R"({"call": "Foo", "on": "b"})").find("knows no methods"));
  EXPECT_EQ(R"({"ok": true})", Send(R"({"release": "a"})"));
  // Succeeds because the release above freed the name "a".
  EXPECT_EQ(R"({"ok": true})", Send(R"({"create": "Valdock.DataShare.1", "as": "a"})"));
  session_.ReleaseAll();
  // The first entry comes from the release command, the other two from ReleaseAll, so the object
  // already released is not released again. The new "a" goes before "b" although it was created
  // later.
  EXPECT_EQ((std::vector<std::string>{"Valdock.DataShare.1", "Valdock.DataShare.1", "Other.Class.1"}),
            server_.released);
}

}  // namespace
}  // namespace mv
