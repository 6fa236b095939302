// Network sharing between two real servers: a valdock process for PC 1
// (127.0.0.1) and one for PC 2 (127.0.0.2), each in a suite home of its own
// and started by creating a DataShare object through activation, sharing by
// TCP (ShareProtocol 1) or through NetworkShare objects (ShareProtocol 2).
// Every wait is on a condition with a deadline.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/channel_id.h"
#include "platform/clock.h"
#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/registry.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "server/core/peers/peer_network.h"
#include "server/core/base/server_settings.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/free_port.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

using std::chrono::milliseconds;

struct Event {
  DispId dispid;
  ArgumentList args;
};

// The events of one advised DataShare object, kept for waiting on.
class EventLog {
 public:
  HRESULT Add(DispId dispid, const ArgumentList& args) {
    std::lock_guard lock(mutex_);
    events_.push_back(Event{dispid, args});
    changed_.notify_all();
    return S_OK;
  }
  // Whether an event for which `match` holds arrived within the deadline.
  bool WaitFor(const std::function<bool(const Event&)>& match) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kE2eDeadline, [&] {
      for (const Event& e : events_) {
        if (match(e)) return true;
      }
      return false;
    });
  }
  // Every event so far, for failure messages.
  std::string Describe() {
    std::lock_guard lock(mutex_);
    std::string text;
    for (const Event& e : events_) {
      text += std::to_string(e.dispid) + "(";
      for (const Argument& a : e.args) text += a.value.DebugString() + " ";
      text += ")\n";
    }
    return text;
  }
  // Waits up to `timeout` for any new event.
  void WaitForNext(milliseconds timeout) {
    std::unique_lock lock(mutex_);
    const size_t seen = events_.size();
    changed_.wait_for(lock, timeout, [&] { return events_.size() != seen; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Event> events_;
};

Argument In(Variant v) { return Argument{std::move(v), false}; }
Argument Ref(Variant v) { return Argument{std::move(v), true}; }
template <typename T>
Argument RefArray(VARTYPE vt, const std::vector<T>& values) {
  return Ref(Variant(SafeArray::FromVector(vt, values)));
}

// The element `i` of an array argument, as a Variant.
Variant ElementOf(const Argument& a, uint32_t i) {
  Variant v;
  EXPECT_EQ(S_OK, a.value.Array().GetFlat(i, &v)) << "element " << i;
  return v;
}

// One PC: its suite home with the server's settings, and a DataShare object
// on its server with every event it raised.
struct Pc {
  uint32_t number = 0;
  std::unique_ptr<ScopedSuiteHome> suite_home;
  std::string home;
  std::shared_ptr<RemoteObject> share;
  std::shared_ptr<EventLog> events = std::make_shared<EventLog>();

  InvokeResult Call(DispIdNumber dispid, ArgumentList args = {}) {
    return share->Invoke(dispid, args);
  }
  InvokeResult Call(DispIdNumber dispid, ArgumentList* args) { return share->Invoke(dispid, *args); }

  // PCInfo of PCs 1 and 2 as this PC's server reports them.
  std::vector<int32_t> NetworkStatus() {
    ArgumentList args{Ref(Variant(int32_t{2})), Ref(Variant()), Ref(Variant()), Ref(Variant())};
    if (Call(kDispGetNetworkStatus, &args).value != Variant(true)) return {};
    return {ElementOf(args[1], 0).I4(), ElementOf(args[1], 1).I4()};
  }
  // Waits, with the deadline, until NetworkStatus() is `wanted`; polls again
  // whenever an event arrives (status changes raise one) and at least every
  // 100 ms.
  bool WaitForStatus(const std::vector<int32_t>& wanted) {
    const auto deadline = std::chrono::steady_clock::now() + kE2eDeadline;
    while (NetworkStatus() != wanted) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      events->WaitForNext(milliseconds(100));
    }
    return true;
  }
};

class Peers : public ::testing::TestWithParam<uint32_t> {
 protected:
  void SetUp() override {
    const uint16_t tcp_port = tcp_port_.port();
    const uint16_t object_port = object_port_.port();
    ASSERT_NE(0, tcp_port);
    ASSERT_NE(0, object_port);
    for (uint32_t n = 1; n <= 2; ++n) {
      Pc& pc = pcs_[n - 1];
      pc.number = n;
      pc.suite_home = std::make_unique<ScopedSuiteHome>("nw" + std::to_string(n));
      ASSERT_TRUE(pc.suite_home->ok()) << pc.suite_home->path();
      pc.home = pc.suite_home->path();
      Registry registry(pc.home);
      const auto dword = [&](const char* name, uint32_t v) {
        ASSERT_TRUE(registry.SetDword(Hive::kLocalMachine, kServerSettingsKey, name, v));
      };
      const auto text = [&](const std::string& name, const std::string& v) {
        ASSERT_TRUE(registry.SetString(Hive::kLocalMachine, kServerSettingsKey, name, v));
      };
      dword("ComputerID", n);
      dword("ShareProtocol", GetParam());
      dword("TCPPort", tcp_port);
      dword(kRemoteObjectPortValue, object_port);
      // A failed link retries after 100 ms three times, then every 1.2 s.
      // The timeout stays long: a loaded machine must not make the servers
      // give up on each other (a stopped server is noticed by its closed
      // connections, not by the timeout).
      dword("NetworkTimeout", 10000);
      dword("ReconnectDelay", 1200);
      text(NumberedSettingName("RemoteServerName", 1), "127.0.0.1");
      text(NumberedSettingName("RemoteServerName", 2), "127.0.0.2");
      text(kPeerBindAddressValue, n == 1 ? "127.0.0.1" : "127.0.0.2");
      // The diagnostic log tells what the links did should the test fail.
      ASSERT_TRUE(registry.SetDword(Hive::kLocalMachine, kSuiteSettingsKey, "COMErrorLog", 1));
      ASSERT_TRUE(pc.suite_home->Register(MV_VALDOCK_PATH));
    }
    for (Pc& pc : pcs_) ASSERT_NO_FATAL_FAILURE(Start(pc));
  }

  void TearDown() override {
    // The later home first: each puts MARVELT_HOME back as it found it.
    for (Pc* pc = std::end(pcs_); pc != std::begin(pcs_);) {
      --pc;
      pc->share.reset();
      // A failed test leaves the servers' logs behind for a look.
      if (HasFailure() && pc->suite_home) pc->suite_home->Keep();
      pc->suite_home.reset();
    }
  }

  // Creates the PC's DataShare object, which starts its server (the server
  // inherits MARVELT_HOME), and advises its events.
  static void Start(Pc& pc) {
    pc.suite_home->Enter();
    ActivationOptions options;
    options.home = pc.home;
    std::string error;
    ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &pc.share, &error, options)) << error;
    uint32_t cookie = 0;
    ASSERT_EQ(S_OK, pc.share->Advise([log = pc.events](DispId d, ArgumentList& a) {
      return log->Add(d, a);
    }, &cookie));
  }

  // Ends the PC's server the way a signal does: it shuts down cleanly.
  static void Stop(Pc& pc) {
    const std::vector<pid_t> servers = ServerProcesses(MV_VALDOCK_PATH, pc.home);
    ASSERT_EQ(1u, servers.size());
    ASSERT_EQ(0, ::kill(servers[0], SIGTERM));
    ASSERT_TRUE(WaitForProcessEnd(servers[0], kE2eDeadline));
    pc.share.reset();
  }

  ReservedPort tcp_port_{"127.0.0.1", "127.0.0.2"};
  ReservedPort object_port_{"127.0.0.1", "127.0.0.2"};
  Pc pcs_[2];
};

// Channels, values, trips and archive answers travel between the servers,
// and each reports the other connected until it stops.
TEST_P(Peers, Share) {
  Pc& one = pcs_[0];
  Pc& two = pcs_[1];
  const int32_t mask = dsskChannelChanges | dsskStatus | dsskTrips | dsskValues |
                       dsskArchiveRequests;
  ASSERT_EQ(S_OK, two.Call(kDispRegisterSinkType,
                           {In(Variant(mask)), In(Variant::Currency(1))}).hr);
  ASSERT_TRUE(one.WaitForStatus({kPcOwn, kPcConnected}));
  ASSERT_TRUE(two.WaitForStatus({kPcConnected, kPcOwn}));

  // A channel of PC 1 appears on PC 2.
  const InvokeResult source = one.Call(kDispRegisterSource, {In(Variant("Net|NET"))});
  ASSERT_EQ(S_OK, source.hr);
  const int32_t id = source.value.I4() + 1;
  ASSERT_EQ(static_cast<uint32_t>(id) >> kComputerIdShift, 1u);
  ASSERT_EQ(S_OK, one.Call(kDispAddChannel, {In(Variant(id)), In(Variant("Force"))}).hr);
  ASSERT_TRUE(two.events->WaitFor([&](const Event& e) {
    return e.dispid == kEventChannelChanged && e.args[0].value == Variant(id);
  }));

  // Its values reach PC 2's sink.
  const int64_t now = static_cast<int64_t>(SystemClock::Instance().Now());
  ArgumentList values{In(Variant(int32_t{1})), In(Variant(id)), RefArray(VT_R8, std::vector{2.5}),
                      RefArray(VT_CY, std::vector{now}), RefArray(VT_UI1, std::vector<uint8_t>{192})};
  ASSERT_EQ(S_OK, one.Call(kDispAddValuesSingleChannel, &values).hr);
  ASSERT_TRUE(two.events->WaitFor([&](const Event& e) {
    // One value comes as NewMeasValue, more as NewMeasValues.
    if (e.dispid == kEventNewMeasValue) {
      return e.args[0].value == Variant(id) && e.args[1].value == Variant(2.5);
    }
    return e.dispid == kEventNewMeasValues && ElementOf(e.args[1], 0) == Variant(id) &&
           ElementOf(e.args[2], 0) == Variant(2.5);
  })) << two.events->Describe();

  // So do its trips.
  ArgumentList trips{In(Variant(int32_t{1})), RefArray(VT_I4, std::vector{id}),
                     RefArray(VT_I2, std::vector<int16_t>{2}),
                     RefArray(VT_BOOL, std::vector<int16_t>{VARIANT_TRUE}),
                     RefArray(VT_CY, std::vector{now}),
                     RefArray(VT_VARIANT, std::vector{Variant(7.5)})};
  ASSERT_EQ(S_OK, one.Call(kDispNewTrips, &trips).hr);
  ASSERT_TRUE(two.events->WaitFor([&](const Event& e) {
    return e.dispid == kEventNewTrips && ElementOf(e.args[1], 0) == Variant(id) &&
           ElementOf(e.args[2], 0) == Variant(int16_t{2});
  })) << two.events->Describe();

  // PC 2 asks PC 1 for the channel's archive; the answer comes back to the
  // sink that asked.
  ArgumentList inject{In(Variant(int32_t{2})), In(Variant(id)),
                      RefArray(VT_R8, std::vector{4.0, 5.0}),
                      RefArray(VT_CY, std::vector{now - 20'000'000, now - 10'000'000}),
                      RefArray(VT_UI1, std::vector<uint8_t>{192, 192})};
  ASSERT_EQ(S_OK, one.Call(kDispInjectValues, &inject).hr);
  ArgumentList finish{In(Variant(int32_t{0})), In(Variant(id)), RefArray(VT_R8, std::vector<double>{}),
                      RefArray(VT_CY, std::vector<int64_t>{}), RefArray(VT_UI1, std::vector<uint8_t>{})};
  ASSERT_EQ(Variant(true), one.Call(kDispInjectValues, &finish).value);
  const InvokeResult asked = two.Call(
      kDispRequestArchiveTimeSpan,
      {In(Variant(id)), In(Variant(int32_t{10})), In(Variant::Currency(now - 30'000'000))});
  ASSERT_EQ(Variant(true), asked.value);
  ASSERT_TRUE(two.events->WaitFor([&](const Event& e) {
    return e.dispid == kEventRequestedArchiveValues && e.args[0].value == Variant(int32_t{2}) &&
           e.args[1].value == Variant(id) && ElementOf(e.args[2], 1) == Variant(5.0f);
  })) << two.events->Describe();

  // PC 1 stops: PC 2 sees it go.
  ASSERT_NO_FATAL_FAILURE(Stop(one));
  EXPECT_TRUE(two.events->WaitFor([](const Event& e) {
    return e.dispid == kEventNewNetworkStatus && e.args[0].value == Variant(int32_t{1}) &&
           e.args[2].value == Variant(int32_t{kPcDisconnected});
  }));
  EXPECT_EQ((std::vector<int32_t>{kPcDisconnected, kPcOwn}), two.NetworkStatus());
}

INSTANTIATE_TEST_SUITE_P(P, Peers, ::testing::Values(1u, 2u),
                         [](const auto& info) { return info.param == 1 ? "Tcp" : "Objects"; });

}  // namespace
}  // namespace mv
