// Virtual channels as clients meet them: a real valdock serving DataShare
// and VChannels objects to valdock-client processes, in a suite home of its
// own per test.
#include <signal.h>
#include <sys/un.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "tests/server/e2e/client_process.h"
#include "tests/server/e2e/valdock_home_test.h"
#include "tests/testing/unique_temp.h"

namespace mv {
namespace {

std::string Str(int64_t v) { return std::to_string(v); }

// `items` is pasted in as it stands, so callers quote strings themselves: Array("bstr", R"("t")")
// gives {"array": "bstr", "values": ["t"]}. The spacing has to match what JsonValue::Write prints,
// because the tests also use this text as the expected answer.
std::string Array(const std::string& type, const std::string& items) {
  return R"({"array": ")" + type + R"(", "values": [)" + items + "]}";
}

// An answer without "hr" comes back whole, so it cannot equal a result code and the failed check
// prints what the client said instead.
std::string Hr(const JsonValue& answer) {
  const JsonValue* hr = answer.Find("hr");
  return hr != nullptr ? hr->AsString() : answer.Write();
}

// A value event (single or batch) of channel `id` with `value`.
auto ValueEvent(int32_t id, double value) {
  // Captures by value, so the predicate stays valid after ValueEvent has returned and WaitForEvent
  // runs it on one event after another.
  return [id, value](const JsonValue& event) {
    const std::string name = event.Find("event")->AsString();
    const std::vector<JsonValue>& args = event.Find("args")->AsArray();
    if (name == "NewMeasValue" && args.size() == 4) {
      // The value is compared exactly, so tests need sums that binary floating point holds without
      // rounding, such as 3.75 or 4.5.
      return args[0].AsNumber() == id && args[1].AsNumber() == value;
    }
    if (name != "NewMeasValues" || args.size() != 5) return false;
    const std::vector<JsonValue>& ids = args[1].Find("values")->AsArray();
    const std::vector<JsonValue>& values = args[2].Find("values")->AsArray();
    // Identifiers and values are parallel arrays: entry i of one belongs to entry i of the other.
    // The shorter array bounds the loop.
    for (size_t i = 0; i < ids.size() && i < values.size(); ++i) {
      if (ids[i].AsNumber() == id && values[i].AsNumber() == value) return true;
    }
    return false;
  };
}

// The helpers expect the source object to be called "p" in the client they are given: Producer
// creates it and AddPair calls it, so Producer has to come first.
class VChannels : public ValdockHomeTest {
 protected:
  VChannels() : ValdockHomeTest("vc") {}

  // A DataShare "p" registered as a source with channels "Load1" and
  // "Load2"; returns the first channel's identifier.
  static int32_t Producer(ClientProcess& client) {
    Create(client, "Valdock.DataShare.1", "p");
    const JsonValue source = Call(client, "p", "RegisterSource", R"(["E2e|E2E"])");
    // The channels take the two identifiers right behind the one RegisterSource returns. The
    // checks below are EXPECT_ because gtest's ASSERT_ macros do not compile in a function that
    // returns a value, so a failure here does not stop the caller.
    const int32_t id = static_cast<int32_t>(source.Find("ret")->AsInteger()) + 1;
    EXPECT_EQ("0x00000000", Hr(Call(client, "p", "AddChannel", "[" + Str(id) + R"(, "Load1"])")));
    EXPECT_EQ("0x00000000", Hr(Call(client, "p", "AddChannel", "[" + Str(id + 1) + R"(, "Load2"])")));
    return id;
  }

  // Both producer channels take one value at the same time stamp.
  static void AddPair(ClientProcess& client, int32_t id, double a, double b) {
    // One reading of the clock serves both values, so the two operands of a formula carry an
    // identical stamp. It travels as a quoted decimal inside {"cy": ...}.
    const int64_t now = static_cast<int64_t>(SystemClock::Instance().Now());
    // std::to_string writes six decimals: 1.5 goes out as 1.500000, and a value with finer digits
    // would be rounded before the server sees it.
    const JsonValue answer =
        Call(client, "p", "AddValuesSingleTime",
             "[2, " + Array("i4", Str(id) + ", " + Str(id + 1)) + ", " +
                 Array("r8", std::to_string(a) + ", " + std::to_string(b)) + R"(, {"cy": ")" +
                 Str(now) + R"("}, )" + Array("ui1", "192, 192") + "]");
    ASSERT_EQ("0x00000000", Hr(answer)) << answer.Write();
  }
};

// A formula channel over two source channels delivers its values to a sink;
// its block, set into a restarted server, brings it back.
TEST_F(VChannels, FormulaAndRestart) {
  // One client process holds three objects here: the sink "w", the source "p" and the virtual
  // channels "v".
  ClientProcess& client = Client();
  Create(client, "Valdock.DataShare.1", "w");
  // The sink is registered before any value is added, so the event for the sum cannot pass before
  // someone listens.
  ASSERT_EQ("0x00000000", Hr(Call(client, "w", "RegisterSinkType", R"([8, {"cy": "1"}])")));
  const int32_t load = Producer(client);
  Create(client, "Valdock.VChannels.1", "v");

  const JsonValue mask = Call(client, "v", "GetSourceMask");
  ASSERT_EQ("0x00000000", Hr(mask));
  const int32_t source = static_cast<int32_t>(mask.Find("ret")->AsInteger());
  // At least one of bits 24 to 26 has to be set in the mask.
  EXPECT_NE(0, source & 0x07000000);

  // -1 asks for a new channel. The argument is in and out, so the identifier given to it is read
  // from out[0]; the first one equals the source mask itself.
  const JsonValue made = Call(client, "v", "SetChannel", R"([-1, "Sum", "both loads", "kN"])");
  ASSERT_EQ("0x00000000", Hr(made)) << made.Write();
  const int32_t sum = static_cast<int32_t>(made.Find("out")->AsArray()[0].AsInteger());
  EXPECT_EQ(source, sum);

  // Channel names match without regard to case, and the formula comes back in normal form:
  // "load1+LOAD2" turns into "Load1 + Load2", with the channels' own spelling and spaces around
  // the operator.
  const JsonValue check = Call(client, "v", "CheckFormula", R"([false, "Sum", "load1+LOAD2", 0, 0, 0])");
  EXPECT_EQ(R"({"hr": "0x00000000", "out": [false, "Sum", "Load1 + Load2", {"i2": 0}, {"i2": 0}, {"i2": 0}]})", check.Write());
  // A formula with a missing operand is not a failed call: the HRESULT stays 0, the text comes
  // back unchanged and the last three arguments, sent as 0, report the error.
  const JsonValue bad = Call(client, "v", "CheckFormula", R"([false, "Sum", "Load1 +", 0, 0, 0])");
  EXPECT_EQ(R"({"hr": "0x00000000", "out": [false, "Sum", "Load1 +", {"i2": 7}, {"i2": 6}, {"i2": 1}]})",
            bad.Write());

  // The formula is already in normal form, so the out arguments repeat the input. Success shows in
  // "ret", which is 4 here and -1 for the missing channel in ArgumentErrors.
  const JsonValue set = Call(client, "v", "SetChannelFormula", "[" + Str(sum) + R"(, "Load1 + Load2", {"cy": "0"}])");
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": {"i2": 4}, "out": [)" + Str(sum) + R"(, "Load1 + Load2", {"cy": "0"}]})",
            set.Write());
  // The call sends an empty text and a cy of 5, neither of which is stored, so an answer that
  // merely echoed its arguments would fail the comparison.
  const JsonValue formula = Call(client, "v", "GetChannelFormula", "[" + Str(sum) + R"(, "", {"cy": "5"}])");
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": true, "out": [)" + Str(sum) + R"(, "Load1 + Load2", {"cy": "0"}]})",
            formula.Write());

  // 1.5 + 2.25 gives the 3.75 awaited on the sum channel, which shows that the formula was worked
  // out and its result delivered.
  AddPair(client, load, 1.5, 2.25);
  ASSERT_TRUE(client.WaitForEvent(ValueEvent(sum, 3.75)).has_value());

  const JsonValue properties = Call(client, "v", "GetProperties");
  ASSERT_EQ("0x00000000", Hr(properties));
  // The block is kept as JSON text because it goes back unchanged as the argument of
  // SetProperties. It has to be fetched while the first server still runs.
  const std::string block = properties.Find("ret")->Write();

  // The server ends cleanly and a new one starts for the next client.
  const std::vector<pid_t> servers = Servers();
  // Guards servers[0] below, and makes sure the signal goes to the one server of this home.
  ASSERT_EQ(1u, servers.size());
  ::kill(servers[0], SIGTERM);
  // Without this wait the next client could still meet the old process, and the restart would not
  // be tested.
  ASSERT_TRUE(WaitForProcessEnd(servers[0], kE2eDeadline));
  // Destroys the client whose objects lived in the ended server. `client` refers into this vector,
  // so it must not be used from here on.
  clients_.clear();

  ClientProcess& again = Client();
  Create(again, "Valdock.DataShare.1", "w");
  ASSERT_EQ("0x00000000", Hr(Call(again, "w", "RegisterSinkType", R"([8, {"cy": "1"}])")));
  // The formula names Load1 and Load2, so the source channels are made again before the block is
  // set. They have to get their old identifiers, since `load` is used again below.
  ASSERT_EQ(load, Producer(again));
  Create(again, "Valdock.VChannels.1", "v");
  // The new server starts without virtual channels, so the one listed after SetProperties can only
  // come from the block.
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": 0, "out": [-1, {"array": "i4", "values": []}]})",
            Call(again, "v", "GetChannelIDs", R"([-1, {"array": "i4", "values": []}])").Write());
  ASSERT_EQ("0x00000000", Hr(Call(again, "v", "SetProperties", "[" + block + "]")));
  EXPECT_EQ(R"({"hr": "0x00000000", "ret": 1, "out": [-1, {"array": "i4", "values": [)" + Str(sum) + "]}]}",
            Call(again, "v", "GetChannelIDs", R"([-1, {"array": "i4", "values": []}])").Write());
  // 4 + 0.5 gives 4.5, a sum that differs from the first run's. No formula was set by hand in this
  // server, so the block must have carried it.
  AddPair(again, load, 4, 0.5);
  ASSERT_TRUE(again.WaitForEvent(ValueEvent(sum, 4.5)).has_value());
}

// Wrong calls of IVChannels are refused with the interface's results, and
// channels that do not exist are reported in the results, not the HRESULT.
TEST_F(VChannels, ArgumentErrors) {
  ClientProcess& client = Client();
  Create(client, "Valdock.VChannels.1", "v");
  const JsonValue made = Call(client, "v", "SetChannel", R"([-1, "T"])");
  const int32_t id = static_cast<int32_t>(made.Find("out")->AsArray()[0].AsInteger());
  const std::string chan = Str(id);
  // Each array holds one element. Rows vary the count or swap in an array of another type or lower
  // bound, so that one argument at a time is wrong.
  const std::string types = Array("i2", "1");
  const std::string names = Array("bstr", R"("t")");
  const std::string levels = Array("r8", "1");
  const std::string timeouts = Array("cy", "0");
  // Builds the seven arguments shared by the trip calls. The count is separate from the arrays, so
  // a row can claim 2 trips while each array holds one.
  auto trips = [&](const std::string& count, const std::string& t, const std::string& n,
                   const std::string& l, const std::string& h, const std::string& o) {
    return "[" + chan + ", " + count + ", " + t + ", " + n + ", " + l + ", " + h + ", " + o + "]";
  };
  // The rows run in order against one channel and leave state behind: the accepted SetChannelTrips
  // stores the timeout 7, and the accepted SetOutput stores 1.5. Both are read back after the
  // loop, so a new row that changes them has to come before these or adjust the checks below.
  struct Row {
    const char* method;
    std::string args;
    const char* hr;
    const char* ret;  // the retval's JSON, or "" to skip
  } rows[] = {
      {"SetChannelTrips", trips("0", types, names, levels, levels, timeouts), "0x80070057", ""},
      {"SetChannelTrips", trips("2", types, names, levels, levels, timeouts), "0x8002000b", ""},
      {"SetChannelTrips", trips("1", Array("i4", "1"), names, levels, levels, timeouts), "0x80020005", ""},
      {"SetChannelTrips",
       trips("1", R"({"array": "i2", "values": [1], "lbound": 1})", names, levels, levels, timeouts),
       "0x8002000b", ""},
      {"SetChannelTrips", trips("1", types, names, levels, levels, Array("i8", "7")), "0x00000000", ""},
      {"GetChannelTrips", trips("-1", types, names, levels, levels, timeouts), "0x80070057", ""},
      {"GetChannelTrips", trips("0", types, names, levels, levels, timeouts), "0x00000000", "false"},
      {"SetRosette", "[7, 0.3, 0.3, 2, 210000, 1, 2, 3, " + Array("bstr", "") + ", " + Array("bstr", "") + "]", "0x80070057", ""},
      {"SetProperties", "[" + Array("ui1", "9, 0, 0, 0, 65") + "]", "0x80070057", ""},
      {"SetProperties", R"(["not a block"])", "0x00000000", ""},
      {"SetChannelFormula", R"([5, "1", {"cy": "0"}])", "0x00000000", R"({"i2": -1})"},
      {"GetChannelInformation", R"([5, "", "", "", 0, 0, 0, 0])", "0x00000000", "false"},
      {"SetOutput", "[" + chan + R"(, {"r8": "NaN"}])", "0x00000000", "false"},
      {"SetOutput", R"([5, 1.5])", "0x00000000", "false"},
      {"SetOutput", "[" + chan + ", 1.5]", "0x00000000", "true"},
      {"IsRosetteChannel", "[" + chan + "]", "0x00000000", "false"},
  };
  for (const Row& row : rows) {
    const JsonValue answer = Call(client, "v", row.method, row.args);
    EXPECT_EQ(row.hr, Hr(answer)) << row.method << " " << row.args << " -> " << answer.Write();
    if (row.ret[0] != '\0') {
      const JsonValue* ret = answer.Find("ret");
      // A missing "ret" is compared as "none", so it shows up as a mismatch instead of a null
      // access.
      EXPECT_EQ(row.ret, ret != nullptr ? ret->Write() : "none") << row.method << " " << row.args;
    }
  }
  // A foreign identifier comes back as -1.
  const JsonValue foreign = Call(client, "v", "SetChannel", R"([5, "X"])");
  EXPECT_EQ(-1, foreign.Find("out")->AsArray()[0].AsInteger());
  // GetChannelTrips fills what the channel has and replaces a short array.
  const JsonValue read = Call(client, "v", "GetChannelTripsDN", trips("6", Array("i2", ""), Array("bstr", ""), Array("r8", ""), Array("r8", ""),
                                                             Array("i8", "")));
  ASSERT_EQ("0x00000000", Hr(read)) << read.Write();
  const std::vector<JsonValue>& out = read.Find("out")->AsArray();
  // Six trips are asked for with empty arrays while the channel has one, so each array comes back
  // with six elements: the stored one first, then zeros or empty strings. Indexes 0 and 1 of "out"
  // are the channel and the count.
  EXPECT_EQ(Array("i2", "1, 0, 0, 0, 0, 0"), out[2].Write());
  EXPECT_EQ(Array("bstr", R"("t", "", "", "", "", "")"), out[3].Write());
  // The 7 was sent as a plain number, but i8 values are written as strings in the answer.
  EXPECT_EQ(Array("i8", R"("7", "0", "0", "0", "0", "0")"), out[6].Write());
  // The printed value of the output and its quality.
  const JsonValue vtq = Call(client, "v", "GetChannelVTQ", "[" + chan + R"(, 0, {"cy": "0"}, 0])");
  // The 0 sent in this place has been replaced by the 1.5 of the accepted SetOutput row.
  EXPECT_EQ(1.5, vtq.Find("out")->AsArray()[1].AsNumber()) << vtq.Write();
  EXPECT_EQ(R"({"ui1": 195})", vtq.Find("out")->AsArray()[3].Write());
}

}  // namespace
}  // namespace mv
