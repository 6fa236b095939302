#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_connection_point.h"
#include "platform/rpc/rpc_server.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

constexpr auto kDeadline = std::chrono::seconds(20);
constexpr char kGateProgId[] = "MvRpcTest.Gate.1";

// A served object whose Advise can be held at a gate, so a test can act
// while the server is inside it. The test keeps it, so its subscriptions
// stay visible after the client released it.
class GateObject : public DispatchObject {
 public:
  InvokeResult Invoke(DispId, ArgumentList&) override { return {}; }
  HRESULT Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      ++entered_;
      changed_.notify_all();
      changed_.wait_for(lock, kDeadline, [this] { return open_; });
    }
    return events_.Advise(std::move(sink), cookie);
  }
  HRESULT Unadvise(uint32_t cookie) override { return events_.Unadvise(cookie); }

  void SetOpen(bool open) {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = open;
    changed_.notify_all();
  }
  // True once an Advise has reached the gate.
  bool WaitEntered() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, kDeadline, [this] { return entered_ > 0; });
  }
  size_t Fire(DispId dispid) { return events_.Fire(dispid, {}); }
  size_t subscriptions() const { return events_.size(); }

 private:
  ConnectionPoint events_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = true;
  int entered_ = 0;
};

// Tells when the thread that armed it has ended: thread_local destructors
// run after everything else the thread ran.
class ThreadEnd {
 public:
  void ArmOnThisThread() {
    thread_local Probe probe;
    probe.state = state_;
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->cv.wait_for(lock, kDeadline, [this] { return state_->ended; });
  }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable cv;
    bool ended = false;
  };
  struct Probe {
    std::shared_ptr<State> state;
    ~Probe() {
      if (!state) return;
      std::lock_guard<std::mutex> lock(state->mutex);
      state->ended = true;
      state->cv.notify_all();
    }
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Polls `done` until it holds or the deadline passes: for effects of
// messages the server handles on threads of its own.
bool WaitFor(const std::function<bool()>& done) {
  return WaitUntil(done, std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline));
}

// Runs each event task at once on the thread that hands it over: the
// connection's reader.
void RunInline(std::function<void()> task) { task(); }

// A server on a thread of the test serving one shared gate object, and one
// client connection with a reference to it.
class RpcLife : public ::testing::Test {
 protected:
  void SetUp() override {
    LocalServerConfig config;
    config.app_id = "G";  // keeps the socket path short
    config.app_name = "GateServer";
    config.idle_ms = 3600000;
    config.home = home_;
    config.classes.push_back(ServedClass{
        {kGateProgId, "MvRpcTest.Gate", "{6D1A7C80-5E0B-4C1F-9E35-00000000C001}", "Gate Class"},
        [gate = gate_] { return gate; }});
    server_ = std::make_unique<LocalServer>(config);
    std::string error;
    ASSERT_EQ(S_OK, server_->AcquireInstance(&error)) << error;
    ASSERT_EQ(S_OK, server_->Bind(&error)) << error;
    serving_ = std::thread([this] { server_->Serve(); });
    ASSERT_EQ(S_OK, ClientConnection::Open(home_ + "/run/G.sock", &connection_, &error)) << error;
    ASSERT_EQ(S_OK, connection_->CreateObject(kGateProgId, &object_, &error)) << error;
  }

  void TearDown() override {
    object_.reset();
    connection_.reset();
    if (serving_.joinable()) {
      server_->RequestStop();
      serving_.join();
    }
    server_.reset();
  }

  ScopedTempDir home_dir_{"rl"};
  const std::string home_ = home_dir_.path();
  std::shared_ptr<GateObject> gate_ = std::make_shared<GateObject>();
  std::unique_ptr<LocalServer> server_;
  std::thread serving_;
  std::shared_ptr<ClientConnection> connection_;
  std::shared_ptr<RemoteObject> object_;
};

TEST_F(RpcLife, HandlerOnTheReaderThreadMayDropTheLastReference) {
  ThreadEnd reader_end;
  int events = 0;
  uint32_t cookie = 0;
  ASSERT_EQ(S_OK, object_->Advise(
                      [&](DispId, ArgumentList&) {
                        ++events;
                        reader_end.ArmOnThisThread();
                        // The object holds the last reference to the
                        // connection: both go here, under the reader loop.
                        std::shared_ptr<RemoteObject> last = std::move(object_);
                        last.reset();
                        return S_OK;
                      },
                      &cookie, RunInline));
  connection_.reset();
  // The event cannot be acknowledged any more; the raise must still end.
  EXPECT_EQ(0u, gate_->Fire(1));
  // The reader frees the connection and ends; it touches nothing freed
  // (the sanitizer build would report it).
  EXPECT_TRUE(reader_end.Wait());
  EXPECT_EQ(1, events);
  EXPECT_TRUE(WaitFor([&] { return gate_->subscriptions() == 0; }))
      << "the release reached the server";
}

TEST_F(RpcLife, HandlerOnTheReaderThreadGetsErrorsInsteadOfWaitingForItself) {
  int events = 0;
  HRESULT invoke_hr = S_OK, advise_hr = S_OK, unadvise_hr = E_FAIL;
  std::promise<void> handled;
  uint32_t cookie = 0;
  ASSERT_EQ(S_OK, object_->Advise(
                      [&](DispId, ArgumentList&) {
                        ++events;
                        ArgumentList args;
                        invoke_hr = object_->Invoke(1, args).hr;
                        uint32_t other = 0;
                        advise_hr = object_->Advise([](DispId, ArgumentList&) { return S_OK; },
                                                    &other);
                        unadvise_hr = object_->Unadvise(cookie);
                        handled.set_value();
                        return S_OK;
                      },
                      &cookie, RunInline));
  // The raise may end as soon as the server hears of the unadvise, before
  // the handler has returned.
  gate_->Fire(1);
  ASSERT_EQ(std::future_status::ready, handled.get_future().wait_for(kDeadline));
  EXPECT_EQ(1, events);
  EXPECT_EQ(kRpcCallOnReaderThread, invoke_hr);
  EXPECT_EQ(kRpcCallOnReaderThread, advise_hr);
  EXPECT_EQ(S_OK, unadvise_hr);
  // The unadvise was sent without waiting for its reply.
  ASSERT_TRUE(WaitFor([&] { return gate_->subscriptions() == 0; }));
  EXPECT_EQ(0u, gate_->Fire(1));
  EXPECT_EQ(1, events);
}

TEST_F(RpcLife, AdviseOverlappingReleaseFailsAndLeavesNoSubscription) {
  gate_->SetOpen(false);
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> handler_alive = token;
  EventHandler handler = [token](DispId, ArgumentList&) { return S_OK; };
  token.reset();
  HRESULT advise_hr = S_OK;
  uint32_t cookie = 0;
  std::thread adviser([&] { advise_hr = object_->Advise(std::move(handler), &cookie); });
  ASSERT_TRUE(gate_->WaitEntered());
  std::thread releaser([&] { object_->Release(); });
  // Release has begun once the object refuses calls.
  const bool refused = WaitFor([&] {
    ArgumentList args;
    return object_->Invoke(1, args).hr == RPC_E_DISCONNECTED;
  });
  gate_->SetOpen(true);
  adviser.join();
  releaser.join();
  ASSERT_TRUE(refused);
  EXPECT_EQ(RPC_E_DISCONNECTED, advise_hr);
  EXPECT_EQ(0u, gate_->subscriptions()) << "the server keeps no subscription";
  EXPECT_TRUE(handler_alive.expired()) << "the client keeps no sink";
  EXPECT_EQ(RPC_E_DISCONNECTED,
            object_->Advise([](DispId, ArgumentList&) { return S_OK; }, &cookie));
}

}  // namespace
}  // namespace mv
