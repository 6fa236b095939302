// The server as its clients meet it: real valdock processes started on
// demand by real valdock-client processes, each test in a suite home of its
// own. Waits are on conditions with deadlines; the only time measured is
// the server's idle shutdown.
#include <signal.h>
#include <sys/un.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "common/quality.h"
#include "common/server_types.h"
#include "server/core/archive/disk_history.h"
#include "tests/server/e2e/client_process.h"
#include "tests/server/e2e/valdock_home_test.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/unique_temp.h"
#include "tools/valdock_client/json_reader.h"

namespace mv {
namespace {

constexpr char kDataShare[] = "Valdock.DataShare.1";

std::string Str(int64_t v) { return std::to_string(v); }

// {"array": "<type>", "values": [<items>]}.
std::string Array(const std::string& type, const std::string& items) {
  return R"({"array": ")" + type + R"(", "values": [)" + items + "]}";
}

// The time stamps of `n` values 1 ms apart from now, as CURRENCY raw bits.
std::string Times(int n) {
  const int64_t now = static_cast<int64_t>(SystemClock::Instance().Now());
  std::string items;
  for (int i = 0; i < n; ++i) items += (i ? ", \"" : "\"") + Str(now + i * 10000) + "\"";
  return Array("cy", items);
}

// The arguments of AddValuesSingleChannel for `values` ("1.5, 2.5").
std::string SingleChannelValues(int32_t id, int n, const std::string& values) {
  std::string qualities;
  for (int i = 0; i < n; ++i) qualities += i ? ", 192" : "192";
  return "[" + Str(n) + ", " + Str(id) + ", " + Array("r8", values) + ", " + Times(n) + ", " +
         Array("ui1", qualities) + "]";
}

std::string Hr(const JsonValue& answer) {
  const JsonValue* hr = answer.Find("hr");
  return hr != nullptr ? hr->AsString() : answer.Write();
}

// The numbers of an array in its JSON form.
std::vector<double> Numbers(const JsonValue& array) {
  std::vector<double> numbers;
  if (const JsonValue* values = array.Find("values")) {
    for (const JsonValue& v : values->AsArray()) numbers.push_back(v.AsNumber());
  }
  return numbers;
}

// A NewMeasValues event of channel `id` whose values include `value`.
auto ValuesEventWith(int32_t id, double value) {
  return [id, value](const JsonValue& event) {
    const JsonValue& args = *event.Find("args");
    if (event.Find("event")->AsString() != "NewMeasValues" || args.AsArray().size() != 5) return false;
    const std::vector<double> ids = Numbers(args.AsArray()[1]);
    const std::vector<double> values = Numbers(args.AsArray()[2]);
    for (size_t i = 0; i < ids.size() && i < values.size(); ++i) {
      if (ids[i] == id && values[i] == value) return true;
    }
    return false;
  };
}

class Valdock : public ValdockHomeTest {
 protected:
  Valdock() : ValdockHomeTest("vd") {}

  void SetUp() override {
    ValdockHomeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Servers().empty());
  }

  using ValdockHomeTest::Create;
  static void Create(ClientProcess& client, const std::string& name) {
    Create(client, kDataShare, name);
  }

  // Registers the object as source `source` and returns its identifier.
  static int32_t RegisterSource(ClientProcess& client, const std::string& on, const std::string& source) {
    const JsonValue answer = Call(client, on, "RegisterSource", R"([")" + source + R"("])");
    EXPECT_EQ("0x00000000", Hr(answer)) << answer.Write();
    const JsonValue* ret = answer.Find("ret");
    return ret != nullptr ? static_cast<int32_t>(ret->AsInteger()) : 0;
  }

};

// Two client processes, no server running: the first creation starts the
// one server, and a value added by one client reaches the other's sink.
TEST_F(Valdock, SharedByTwoClients) {
  ClientProcess& watcher = Client();
  Create(watcher, "w");
  const std::vector<pid_t> servers = Servers();
  ASSERT_EQ(1u, servers.size());
  ASSERT_EQ("0x00000000", Hr(Call(watcher, "w", "RegisterSinkType", R"([8, {"cy": "1"}])")));

  ClientProcess& producer = Client();
  Create(producer, "p");
  const int32_t id = RegisterSource(producer, "p", "E2e|E2E") + 1;
  ASSERT_EQ("0x00000000", Hr(Call(producer, "p", "AddChannel", "[" + Str(id) + R"(, "Load"])")));
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": 1, "out": []})", Call(watcher, "w", "ChannelCount").Write());

  ASSERT_EQ("0x00000000",
            Hr(Call(producer, "p", "AddValuesSingleChannel", SingleChannelValues(id, 3, "1.5, 2.5, 3.5"))));
  const std::optional<JsonValue> event = watcher.WaitForEvent(ValuesEventWith(id, 3.5));
  ASSERT_TRUE(event.has_value());
  EXPECT_EQ("w", event->Find("on")->AsString());
  EXPECT_EQ(servers, Servers());
}

// Wrong calls are refused by the server with the interface's results, and
// the answers cross the wire intact.
TEST_F(Valdock, ArgumentErrors) {
  ClientProcess& client = Client();
  Create(client, "none");
  Create(client, "src");
  const int32_t id = RegisterSource(client, "src", "Errors|ERR") + 1;
  ASSERT_EQ("0x00000000", Hr(Call(client, "src", "AddChannel", "[" + Str(id) + "]")));
  const std::string ids = Array("i4", Str(id));
  const std::string quality = Array("ui1", "192");
  struct Row {
    const char* on;
    const char* method;
    std::string args;
    const char* hr;
  } rows[] = {
      {"none", "AddValues", "[1, " + ids + ", " + Array("r8", "1") + ", " + Times(1) + ", " + quality + "]",
       "0x80070005"},
      {"none", "UnregisterSink", "[]", "0x80070005"},
      {"src", "AddValues", "[0, " + ids + ", " + Array("r8", "1") + ", " + Times(1) + ", " + quality + "]",
       "0x80070057"},
      {"src", "AddValues",
       "[1, " + ids + R"(, {"array": "r8", "values": [1, 2], "dims": [1, 2]}, )" + Times(1) + ", " + quality + "]",
       "0x8002000b"},
      {"src", "AddValues",
       "[1, " + ids + R"(, {"array": "r8", "values": [1], "lbound": 1}, )" + Times(1) + ", " + quality + "]",
       "0x8002000b"},
      {"src", "AddValues", "[1, " + ids + ", " + Array("r4", "1") + ", " + Times(1) + ", " + quality + "]",
       "0x80020005"},
      {"src", "AddTyValue", "[" + Str(id + (1 << 24)) + ", 1.5]", "0x80070006"},
      {"src", "RemoveChannel", "[" + Str(id) + ", 1]", "0x8002000e"},
  };
  for (const Row& row : rows) {
    const JsonValue answer = Call(client, row.on, row.method, row.args);
    EXPECT_EQ(row.hr, Hr(answer)) << row.method << " " << row.args << " -> " << answer.Write();
  }
  // The server still serves, and the accepted channel is still there.
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": 1, "out": []})", Call(client, "src", "ChannelCount").Write());
}

// After the last client has gone the server stays for its idle time, then
// ends and leaves the values of its rings in the archive.
TEST_F(Valdock, IdleExitArchives) {
  const std::string archive = home_ + "/arch";
  std::filesystem::create_directories(archive);
  ClientProcess& client = Client();
  Create(client, "a");
  const std::vector<pid_t> servers = Servers();
  ASSERT_EQ(1u, servers.size());
  const int32_t id = RegisterSource(client, "a", "Archive|ARC") + 1;
  ASSERT_EQ("0x00000000", Hr(Call(client, "a", "SetArchiveDirectory", R"([")" + archive + R"(", 0, 0])")));
  ASSERT_EQ("0x00000000", Hr(Call(client, "a", "AddChannel", "[" + Str(id) + R"(, "Kept"])")));
  ASSERT_EQ("0x00000000", Hr(Call(client, "a", "ForceArchiving", "[" + Str(id) + ", -1, true]")));
  ASSERT_EQ("0x00000000",
            Hr(Call(client, "a", "AddValuesSingleChannel", SingleChannelValues(id, 4, "1.25, 2.5, 3.75, 5"))));
  ASSERT_EQ(0, client.CloseAndWait());

  const auto released = std::chrono::steady_clock::now();
  ASSERT_TRUE(WaitForProcessEnd(servers[0], kE2eDeadline));
  EXPECT_GE(std::chrono::steady_clock::now() - released, std::chrono::milliseconds(4500));

  // The archive holds the values behind the marker that opens a run.
  CDiskHistory history(PosixArchiveFs::Instance(), archive);
  std::vector<float> values;
  for (const ValueRecord& r : history.ReadLatest(id, dstyReal32, 10)) {
    if (r.quality != kQualityOutOfService) values.push_back(r.value);
  }
  EXPECT_EQ((std::vector<float>{1.25f, 2.5f, 3.75f, 5.0f}), values);
}

// A client that releases and creates again within the idle time, or a new
// client that comes within it, finds the same process and its channels.
TEST_F(Valdock, RecreateKeepsServer) {
  ClientProcess& first = Client();
  Create(first, "a");
  const std::vector<pid_t> servers = Servers();
  ASSERT_EQ(1u, servers.size());
  const int32_t id = RegisterSource(first, "a", "Again|AGN") + 1;
  ASSERT_EQ("0x00000000", Hr(Call(first, "a", "AddChannel", "[" + Str(id) + "]")));
  ASSERT_EQ(R"({"ok": true})", first.Command(R"({"release": "a"})").Write());
  Create(first, "b");
  const JsonValue ids = Call(first, "b", "GetChannelIDs", "[1, " + Array("i4", "") + "]");
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": 1, "out": [1, )" + Array("i4", Str(id)) + "]}", ids.Write());
  ASSERT_EQ(0, first.CloseAndWait());

  ClientProcess& second = Client();
  Create(second, "c");
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": 1, "out": []})", Call(second, "c", "ChannelCount").Write());
  EXPECT_EQ(servers, Servers());
}

// A client killed while it streams values costs the others nothing.
TEST_F(Valdock, KilledClientHarmless) {
  ClientProcess& watcher = Client();
  Create(watcher, "w");
  const std::vector<pid_t> servers = Servers();
  ASSERT_EQ("0x00000000", Hr(Call(watcher, "w", "RegisterSinkType", R"([8, {"cy": "1"}])")));

  ClientProcess& victim = Client();
  Create(victim, "v");
  const int32_t victim_id = RegisterSource(victim, "v", "Victim|VIC") + 1;
  ASSERT_EQ("0x00000000", Hr(Call(victim, "v", "AddChannel", "[" + Str(victim_id) + "]")));
  const std::string batch = R"({"call": "AddValuesSingleChannel", "on": "v", "args": )" +
                            SingleChannelValues(victim_id, 10, "1, 2, 3, 4, 5, 6, 7, 8, 9, 10") + "}";
  for (int i = 0; i < 200; ++i) victim.Send(batch);
  ASSERT_EQ("0x00000000", Hr(victim.Answer()));
  ASSERT_TRUE(watcher.WaitForEvent(ValuesEventWith(victim_id, 10)).has_value());
  victim.Kill();

  ClientProcess& survivor = Client();
  Create(survivor, "s");
  const int32_t id = RegisterSource(survivor, "s", "Survivor|SRV") + 1;
  ASSERT_EQ("0x00000000", Hr(Call(survivor, "s", "AddChannel", "[" + Str(id) + "]")));
  ASSERT_EQ("0x00000000", Hr(Call(survivor, "s", "AddValuesSingleChannel", SingleChannelValues(id, 1, "42.5"))));
  EXPECT_TRUE(watcher.WaitForEvent([id](const JsonValue& event) {
    // One value may come as the single-value event.
    const JsonValue::Array& args = event.Find("args")->AsArray();
    if (event.Find("event")->AsString() == "NewMeasValue") {
      return args.size() == 4 && args[0].AsInteger() == id && args[1].AsNumber() == 42.5;
    }
    return ValuesEventWith(id, 42.5)(event);
  }).has_value());
  EXPECT_EQ("0x00000000", Hr(Call(watcher, "w", "ChannelCount")));
  EXPECT_EQ(servers, Servers());
}

}  // namespace
}  // namespace mv
