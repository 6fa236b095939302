#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <future>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/byte_io.h"
#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_server.h"
#include "platform/rpc/rpc_server_connection.h"
#include "platform/rpc/rpc_sink_dispatcher.h"
#include "platform/rpc/rpc_socket.h"
#include "platform/rpc/shared_arrays.h"
#include "platform/variant_codec.h"
#include "platform/safe_array.h"
#include "platform/socket_io.h"
#include "platform/unique_fd.h"
#include "tests/platform/rpc/helpers/frame_of.h"
#include "tests/platform/rpc/helpers/toy_object.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// A client that writes and reads the frames on its socket itself, for
// messages and timings the client library never produces.
struct RawClient {
  UniqueFd s;
  std::vector<uint8_t> payload;
  RpcMessage reply;

  // Reads the next frame into `reply`.
  bool NextReply() {
    return ReadFrame(s.get(), &payload) == FrameStatus::kOk &&
           DecodeRpcMessage(payload.data(), payload.size(), &reply);
  }
};

// A server on a thread of the test and one client connection to it.
class InProcessServer : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.empty());
    LocalServerConfig config = ToyServerConfig(3600000);
    config.home = home_;
    server_ = std::make_unique<LocalServer>(config);
    std::string error;
    ASSERT_EQ(S_OK, server_->AcquireInstance(&error)) << error;
    ASSERT_EQ(S_OK, server_->Bind(&error)) << error;
    serving_ = std::thread([this] { server_->Serve(); });
    ASSERT_EQ(S_OK, ClientConnection::Open(home_ + "/run/" + kToyAppId + ".sock", &connection_, &error))
        << error;
    ASSERT_EQ(S_OK, connection_->CreateObject(kToyProgId, &toy_, &error)) << error;
  }

  void TearDown() override {
    toy_.reset();
    connection_.reset();
    server_->RequestStop();
    if (serving_.joinable()) serving_.join();
    server_.reset();
  }

  InvokeResult Call(DispId dispid, std::vector<Variant> values) {
    ArgumentList args;
    for (Variant& v : values) args.push_back(Argument{std::move(v), false});
    return toy_->Invoke(dispid, args);
  }

  // Connects `client` to the server on a socket of its own and says hello;
  // the hello's reply is in client->reply.
  void ConnectRaw(RawClient* client) {
    int raw = -1;
    std::string error;
    ASSERT_EQ(S_OK, ConnectTo(home_ + "/run/" + kToyAppId + ".sock", &raw, &error)) << error;
    client->s = UniqueFd(raw);
    const timeval limit{30, 0};
    ASSERT_EQ(0, ::setsockopt(client->s.get(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit));
    RpcMessage hello;
    hello.kind = RpcKind::kHello;
    hello.version = kRpcProtocolVersion;
    ASSERT_TRUE(WriteFrame(client->s.get(), FrameOf(hello)));
    ASSERT_TRUE(client->NextReply());
  }

  ScopedTempDir home_dir_{"mv-rpc"};
  const std::string home_ = home_dir_.path();
  std::unique_ptr<LocalServer> server_;
  std::thread serving_;
  std::shared_ptr<ClientConnection> connection_;
  std::shared_ptr<RemoteObject> toy_;
};

TEST_F(InProcessServer, CallsCarryResultsOutValuesAndErrors) {
  EXPECT_EQ(5, Call(kToyAdd, {Variant(2), Variant(3)}).value.I4());
  EXPECT_EQ(DISP_E_BADPARAMCOUNT, Call(kToyAdd, {}).hr);
  EXPECT_EQ(DISP_E_MEMBERNOTFOUND, Call(77, {}).hr);

  const InvokeResult failed = Call(kToyFail, {});
  EXPECT_EQ(E_INVALIDARG, failed.hr);
  EXPECT_EQ("bad argument", failed.error_text);
  EXPECT_EQ(RPC_E_SERVERFAULT, Call(kToyThrow, {}).hr);
  EXPECT_EQ(5, Call(kToyAdd, {Variant(2), Variant(3)}).value.I4()) << "the server goes on";
  // More arguments than a call carries are refused by the client itself:
  // the connection and its objects stay.
  EXPECT_EQ(E_INVALIDARG, Call(kToyEcho, std::vector<Variant>(kMaxRpcArguments + 1)).hr);
  EXPECT_EQ(5, Call(kToyAdd, {Variant(2), Variant(3)}).value.I4()) << "the connection stays";

  // Only by-reference arguments come back; the input array stays as sent.
  const SafeArray input = SafeArray::FromVector<int32_t>(VT_I4, {1, 2, 3});
  ArgumentList args = {Argument{Variant(3), false}, Argument{Variant(input), false},
                       Argument{Variant(), true}};
  ASSERT_EQ(S_OK, toy_->Invoke(kToyFill, args).hr);
  EXPECT_EQ(Variant(input), args[1].value);
  EXPECT_EQ(Variant(SafeArray::FromVector<double>(VT_R8, {0, 0.5, 1})), args[2].value);

  // An object that answers that it left its arguments as they came is not
  // answered with them: the caller keeps its own.
  args[2].value = Variant(input);
  ASSERT_EQ(S_OK, toy_->Invoke(kToyFillUnreported, args).hr);
  EXPECT_EQ(Variant(input), args[2].value);
}

// What the reader on the other side would take for a broken connection is
// never sent: the call fails with the reason and the connection stays.
TEST_F(InProcessServer, ValuesTheOtherSideCouldNotReadFailOnlyTheirCall) {
  Variant deep(1.0);
  for (int i = 0; i <= kMaxValueNesting; ++i) {
    SafeArray outer;
    ASSERT_EQ(SafeArray::Create(VT_VARIANT, {{1, 0}}, &outer), S_OK);
    ASSERT_EQ(outer.PutFlat(0, deep), S_OK);
    deep = Variant(std::move(outer));
  }
  const InvokeResult too_deep = Call(kToyEcho, {deep});
  EXPECT_EQ(E_INVALIDARG, too_deep.hr);
  EXPECT_NE(std::string::npos, too_deep.error_text.find("nests")) << too_deep.error_text;

  const Variant huge(SafeArray::Vector(VT_UI1, kMaxFrameBytes + 1));
  EXPECT_EQ(E_OUTOFMEMORY, Call(kToyEcho, {huge}).hr);

  // A result larger than a frame: the server answers with the reason.
  ArgumentList fill = {Argument{Variant(int32_t{kMaxFrameBytes / 8 + 1}), false},
                       Argument{Variant(), false}, Argument{Variant(), true}};
  const InvokeResult too_large = toy_->Invoke(kToyFill, fill);
  EXPECT_EQ(E_OUTOFMEMORY, too_large.hr);
  EXPECT_NE(std::string::npos, too_large.error_text.find("larger than")) << too_large.error_text;
  EXPECT_EQ(Variant(int32_t{kMaxFrameBytes / 8 + 1}), fill[0].value) << "the caller keeps its arguments";

  EXPECT_EQ(5, Call(kToyAdd, {Variant(2), Variant(3)}).value.I4()) << "the connection stays";
}

TEST_F(InProcessServer, CallsOfSeveralClientThreadsRunConcurrently) {
  constexpr int kThreads = 4;
  std::vector<std::thread> threads;
  std::vector<int> met(kThreads, 0);
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      ArgumentList args = {Argument{Variant(kThreads), false}};
      met[i] = toy_->Invoke(kToyRendezvous, args).value.Bool() != 0;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(std::vector<int>(kThreads, 1), met);
}

// Whether a reader thread reads the connection (once a sink is advised) or
// the callers read their replies themselves, a server that has gone is
// noticed, and calls then fail at once.
TEST_F(InProcessServer, AServerThatHasGoneIsNoticedWithOrWithoutASink) {
  for (const bool with_sink : {false, true}) {
    SCOPED_TRACE(with_sink ? "with a sink" : "without a sink");
    if (with_sink) {
      TearDown();  // a fresh server and connection
      SetUp();
      uint32_t cookie = 0;
      ASSERT_EQ(S_OK, toy_->Advise([](DispId, ArgumentList&) { return S_OK; }, &cookie));
    }
    EXPECT_EQ(5, Call(kToyAdd, {Variant(2), Variant(3)}).value.I4());
    EXPECT_TRUE(toy_->connected());
    server_->RequestStop();
    serving_.join();
    EXPECT_TRUE(WaitUntil([&] { return !toy_->connected(); }, std::chrono::seconds(10)));
    EXPECT_EQ(RPC_E_DISCONNECTED, Call(kToyAdd, {Variant(2), Variant(3)}).hr);
  }
}

TEST_F(InProcessServer, ReleasedObjectsLeaveTheServer) {
  std::shared_ptr<RemoteObject> second;
  std::string error;
  ASSERT_EQ(S_OK, connection_->CreateObject(kOtherProgId, &second, &error));
  EXPECT_EQ(2, server_->module().LockCount());
  second.reset();
  EXPECT_EQ(1, server_->module().LockCount());
  EXPECT_EQ(REGDB_E_CLASSNOTREG, connection_->CreateObject("No.Such.1", &second, &error));
  EXPECT_EQ(1, server_->module().LockCount());
}

// A call run where it is read has its reply written before the work it put
// off runs: the caller does not wait for that work.
TEST_F(InProcessServer, WorkACallPutsOffRunsOnceItsReplyHasGone) {
  g_toy_reply_seen = false;
  g_toy_after_reply = 0;
  EXPECT_EQ(S_OK, Call(kToyAfterReply, {}).hr);
  g_toy_reply_seen = true;
  ASSERT_TRUE(WaitUntil([] { return g_toy_after_reply != 0; }, std::chrono::seconds(30)));
  EXPECT_EQ(1, g_toy_after_reply.load()) << "the work ran before the reply went out";
}

// Work that a call run where it is read puts off may wait for the client's
// next call when that one has come whole already, but for no more: not for a
// second call, not for a message of another kind, not for a frame still on
// its way.
TEST_F(InProcessServer, PutOffWorkWaitsForNoMoreThanOneCallThatHasCome) {
  RawClient client;
  ASSERT_NO_FATAL_FAILURE(ConnectRaw(&client));
  const UniqueFd& s = client.s;
  const RpcMessage& reply = client.reply;
  const auto next_reply = [&] { return client.NextReply(); };
  RpcMessage create;
  create.kind = RpcKind::kCreateObject;
  create.id = 1;
  create.text = kToyProgId;
  ASSERT_TRUE(WriteFrame(s.get(), FrameOf(create)));
  ASSERT_TRUE(next_reply());
  ASSERT_EQ(S_OK, reply.hr);
  const uint32_t handle = reply.result.Ui4();

  // The frames of calls of `dispids`, from id `first` on, as one stream.
  const auto calls = [&](uint32_t first, std::vector<DispId> dispids) {
    std::vector<uint8_t> stream;
    for (const DispId dispid : dispids) {
      RpcMessage invoke;
      invoke.kind = RpcKind::kInvoke;
      invoke.id = first++;
      invoke.handle = handle;
      invoke.dispid = dispid;
      const std::vector<uint8_t> frame = FrameOf(invoke);
      uint8_t length[4];
      PutU32(length, static_cast<uint32_t>(frame.size()));
      stream.insert(stream.end(), length, length + 4);
      stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
  };
  const auto send = [&](std::span<const uint8_t> bytes) {
    return SendAll(s.get(), bytes.data(), bytes.size(), kNoDeadline).status == IoStatus::kDone;
  };
  // Each reply's count of runs of the work, by call id.
  std::map<uint32_t, int> runs;
  const auto read_replies = [&](size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (!next_reply() || reply.hr != S_OK) return false;
      runs[reply.id] = reply.result.I4();
    }
    return true;
  };
  g_toy_put_off_runs = 0;

  // Five calls in one write: some work runs between a call and the one two after it.
  ASSERT_TRUE(send(calls(10, {kToyPutOff, kToyPutOff, kToyPutOff, kToyPutOff, kToyPutOff})));
  ASSERT_TRUE(read_replies(5));
  for (uint32_t id = 10; id < 13; ++id) EXPECT_LT(runs[id], runs[id + 2]) << "call " << id;
  ASSERT_TRUE(WaitUntil([&] { return g_toy_put_off_runs > runs[14]; }, std::chrono::seconds(30)))
      << "the last call's work waits for nothing";

  // A call, then a message of another kind in the same write.
  ASSERT_TRUE(send(calls(20, {kToyPutOff, kToyPutOffRuns})));
  ASSERT_TRUE(read_replies(2));
  EXPECT_EQ(runs[20] + 1, runs[21]) << "the work ran before the other call was taken";

  // A call, then part of the next one's frame.
  const int before = g_toy_put_off_runs;
  const std::vector<uint8_t> stream = calls(30, {kToyPutOff, kToyPutOff});
  const size_t cut = stream.size() - 3;
  ASSERT_TRUE(send({stream.data(), cut}));
  ASSERT_TRUE(read_replies(1));
  EXPECT_TRUE(WaitUntil([&] { return g_toy_put_off_runs > before; }, std::chrono::seconds(30)))
      << "the work waited for a frame still on its way";
  ASSERT_TRUE(send({stream.data() + cut, 3}));
  ASSERT_TRUE(read_replies(1));
}

// A call's large arrays go through the area the connection shares with the
// server: they arrive intact call after call, a larger call gets a larger
// area, and calls of other threads meanwhile go through the socket.
TEST_F(InProcessServer, LargeArraysTravelThroughTheSharedAreaIntact) {
  const auto echoed = [this](uint32_t n, double first) {
    SafeArray values = SafeArray::Vector(VT_R8, n);
    for (uint32_t i = 0; i < n; ++i) values.Elements<double>()[i] = first + i;
    const InvokeResult r = Call(kToyEcho, {Variant(values)});
    return r.hr == S_OK && r.value.IsArray() && r.value.Array() == values;
  };
  EXPECT_TRUE(echoed(1000, 1));
  EXPECT_EQ(0u, connection_->shared_area_bytes()) << "too small to be worth an area";
  EXPECT_TRUE(echoed(30000, 2));
  const size_t first_area = connection_->shared_area_bytes();
  EXPECT_GT(first_area, 0u);
  EXPECT_TRUE(echoed(30000, 3));
  EXPECT_TRUE(echoed(400000, 4));
  EXPECT_GT(connection_->shared_area_bytes(), first_area);
  std::atomic<int> intact{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 10; ++i) intact += echoed(20000 + t, 100.0 * t + i) ? 1 : 0;
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(40, intact.load());
}

// The server offers shared arrays in its hello. An area it cannot map is
// refused in the offer's reply and the connection stays; a shared invoke
// without an area is a frame it cannot read, which ends the connection.
TEST_F(InProcessServer, SharedArrayMessagesItCannotTakeAreRefused) {
  RawClient client;
  ASSERT_NO_FATAL_FAILURE(ConnectRaw(&client));
  const UniqueFd& s = client.s;
  const RpcMessage& reply = client.reply;
  const auto next_reply = [&] { return client.NextReply(); };
  EXPECT_EQ(S_OK, reply.hr);
  EXPECT_TRUE(OffersSharedArrays(reply.text)) << reply.text;

  UniqueFd unsealed(::memfd_create("test-area", MFD_CLOEXEC));
  ASSERT_EQ(0, ::ftruncate(unsealed.get(), 1 << 20));
  RpcMessage offer;
  offer.kind = RpcKind::kShareArrays;
  offer.id = 1;
  offer.bytes = 1 << 20;
  ASSERT_TRUE(WriteFrameWithDescriptor(s.get(), FrameOf(offer), unsealed.get()));
  ASSERT_TRUE(next_reply());
  EXPECT_EQ(1u, reply.id);
  EXPECT_EQ(E_INVALIDARG, reply.hr);
  offer.id = 2;  // no descriptor with it
  ASSERT_TRUE(WriteFrame(s.get(), FrameOf(offer)));
  ASSERT_TRUE(next_reply());
  EXPECT_EQ(2u, reply.id);
  EXPECT_EQ(E_INVALIDARG, reply.hr);

  RpcMessage invoke;
  invoke.kind = RpcKind::kInvoke;
  invoke.id = 3;
  std::vector<uint8_t> shared = {static_cast<uint8_t>(RpcKind::kSharedInvoke), 0, 0, 0, 0};
  const std::vector<uint8_t> rest = FrameOf(invoke);
  shared.insert(shared.end(), rest.begin(), rest.end());
  ASSERT_TRUE(WriteFrame(s.get(), shared));
  EXPECT_EQ(FrameStatus::kClosed, ReadFrame(s.get(), &client.payload));
}

// Runs event tasks on a thread of its own, as a window program runs them on
// its UI thread.
class TaskThread {
 public:
  TaskThread() : thread_([this] { Run(); }) {}
  ~TaskThread() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  EventExecutor executor() {
    return [this](std::function<void()> task) {
      std::lock_guard<std::mutex> lock(mutex_);
      tasks_.push_back(std::move(task));
      cv_.notify_all();
    };
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      cv_.wait(lock, [this] { return done_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }
  std::mutex mutex_;
  std::condition_variable cv_;
  std::deque<std::function<void()>> tasks_;
  bool done_ = false;
  std::thread thread_;
};

class EventDelivery : public InProcessServer, public ::testing::WithParamInterface<bool> {
 protected:
  EventExecutor Executor() { return GetParam() ? tasks_.executor() : EventExecutor(); }
  TaskThread tasks_;
};

TEST_P(EventDelivery, HandlerRunsOffTheCallerAndMayCallTheServer) {
  std::vector<int32_t> sums;
  const std::thread::id caller = std::this_thread::get_id();
  bool on_caller = false;
  uint32_t cookie = 0;
  ASSERT_EQ(S_OK, toy_->Advise(
                      [&](DispId dispid, ArgumentList& args) {
                        on_caller = on_caller || std::this_thread::get_id() == caller;
                        ArgumentList add = {Argument{args.at(0).value, false},
                                            Argument{Variant(dispid), false}};
                        sums.push_back(toy_->Invoke(kToyAdd, add).value.I4());
                        return S_OK;
                      },
                      &cookie, Executor()));
  // The raising call returns only after the handler ran: events are
  // synchronous in effect.
  EXPECT_EQ(1, Call(kToyRaise, {Variant(7), Variant(100)}).value.I4());
  EXPECT_EQ(1, Call(kToyRaise, {Variant(8), Variant(200)}).value.I4());
  EXPECT_EQ((std::vector<int32_t>{107, 208}), sums);
  EXPECT_FALSE(on_caller);
  EXPECT_EQ(S_OK, toy_->Unadvise(cookie));
  EXPECT_EQ(0, Call(kToyRaise, {Variant(7), Variant(1)}).value.I4());
  EXPECT_EQ(CONNECT_E_NOCONNECTION, toy_->Unadvise(cookie));
}

TEST_P(EventDelivery, UnadvisingInsideAnOutstandingEventDoesNotDeadlock) {
  uint32_t cookie = 0;
  int events = 0;
  RemoteObject* toy = toy_.get();
  ASSERT_EQ(S_OK, toy_->Advise(
                      [&, toy](DispId, ArgumentList&) {
                        ++events;
                        EXPECT_EQ(S_OK, toy->Unadvise(cookie));
                        return S_OK;
                      },
                      &cookie, Executor()));
  // The raise returns although its event's sink went away meanwhile.
  Call(kToyRaise, {Variant(1), Variant(0)});
  EXPECT_EQ(0, Call(kToyRaise, {Variant(1), Variant(0)}).value.I4());
  EXPECT_EQ(1, events);
}

TEST_P(EventDelivery, PostedEventsKeepTheirOrderWithABoundedWindowOnTheirWay) {
  std::mutex mutex;
  std::condition_variable cv;
  bool open = false;
  std::vector<int32_t> seen;
  uint32_t cookie = 0;
  ASSERT_EQ(S_OK, toy_->Advise(
                      [&](DispId, ArgumentList& args) {
                        const int32_t i = args.at(0).value.I4();
                        std::unique_lock<std::mutex> lock(mutex);
                        seen.push_back(i);
                        // The first event holds the sink until the test opens it.
                        cv.wait_for(lock, std::chrono::seconds(20), [&] { return open; });
                        return static_cast<HRESULT>(i);
                      },
                      &cookie, Executor()));
  g_toy_posted = 0;
  constexpr int kCount = 100;
  std::future<InvokeResult> posting = std::async(std::launch::async, [&] {
    return Call(kToyPost, {Variant(int32_t{5}), Variant(int32_t{kCount}), Variant(int32_t{16})});
  });
  // While the handler holds its first event, the server sends no more than
  // the window ahead of it.
  ASSERT_TRUE(WaitUntil([] { return g_toy_posted >= static_cast<int>(kEventWindow); },
                        std::chrono::seconds(10)));
  EXPECT_EQ(static_cast<int>(kEventWindow), g_toy_posted.load());
  {
    std::lock_guard<std::mutex> lock(mutex);
    open = true;
  }
  cv.notify_all();
  // Every answer came back to the event it belongs to, and the handler saw
  // the events in the order they were posted.
  EXPECT_EQ(0, posting.get().value.I4());
  std::vector<int32_t> expected(kCount);
  for (int i = 0; i < kCount; ++i) expected[i] = i;
  std::lock_guard<std::mutex> lock(mutex);
  EXPECT_EQ(expected, seen);
}

// Events posted as several ready at once may leave together; they still
// reach the handler in order, each answered with its own result, whether
// small ones fill the window long before the connection's bound on what it
// keeps back or large ones pass that bound many times. The client decodes
// events into the arrays of events handled before: each handler still sees
// exactly its own event's array, after larger and after smaller ones.
TEST_P(EventDelivery, EventsPostedBackToBackArriveInOrderPastTheWindowAndTheKeptBound) {
  std::mutex mutex;
  std::vector<int32_t> seen;
  int32_t bytes = 0;
  int wrong_arrays = 0;
  uint32_t cookie = 0;
  ASSERT_EQ(S_OK, toy_->Advise(
                      [&](DispId, ArgumentList& args) {
                        const int32_t i = args.at(0).value.I4();
                        const std::span<const uint8_t> array =
                            args.at(1).value.Array().Elements<uint8_t>();
                        std::lock_guard<std::mutex> lock(mutex);
                        seen.push_back(i);
                        if (array.size() != static_cast<size_t>(bytes) ||
                            std::count(array.begin(), array.end(), 0x5A) != bytes) {
                          ++wrong_arrays;
                        }
                        return static_cast<HRESULT>(i);
                      },
                      &cookie, Executor()));
  constexpr int32_t kCount = 4 * static_cast<int32_t>(kEventWindow);
  std::vector<int32_t> expected(kCount);
  for (int32_t i = 0; i < kCount; ++i) expected[i] = i;
  const int32_t large = static_cast<int32_t>(kMaxHeldEventBytes / 8);
  for (const int32_t size : {int32_t{16}, large, int32_t{0}, large / 2}) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      seen.clear();
      bytes = size;
    }
    // Posted from another thread: until a handler has run on the executor,
    // the thread that advised is the sink's home, and a call it waited in
    // for long on a busy machine would have the events answered early.
    std::future<InvokeResult> posting = std::async(std::launch::async, [&] {
      return Call(kToyPost, {Variant(int32_t{5}), Variant(kCount), Variant(size), Variant(int32_t{1})});
    });
    EXPECT_EQ(0, posting.get().value.I4()) << size << " bytes";
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(expected, seen) << size << " bytes";
    EXPECT_EQ(0, wrong_arrays) << size << " bytes";
  }
}

// The thread that runs a sink's handlers calls the server while the server
// floods that sink, and the call waits for the flood to end, as a client
// unregistering its sink waits for the server's delivery thread. The events
// queued behind the caller cannot run until its call returns; they are
// answered meanwhile, so the flood is never stuck on a full window and every
// call comes back.
TEST_P(EventDelivery, CallsFromTheEventThreadAreAnsweredWhileTheServerFloodsIt) {
  constexpr int kRounds = 10;
  std::mutex mutex;
  std::condition_variable cv;
  // Each round floods under a dispid of its own: the events of an earlier
  // round still queued behind its call run afterwards and must not stop
  // the next round's flood.
  DispId armed = 0;
  std::vector<bool> stopped;
  uint32_t cookie = 0;
  RemoteObject* toy = toy_.get();
  ASSERT_EQ(S_OK, toy_->Advise(
                      [&, toy](DispId dispid, ArgumentList&) {
                        {
                          std::lock_guard<std::mutex> lock(mutex);
                          if (dispid != armed) return S_OK;
                          armed = 0;
                        }
                        // More events keep arriving while this call waits.
                        ArgumentList stop = {Argument{Variant(dispid), false},
                                             Argument{Variant(int32_t{0}), false}};
                        const bool ended = toy->Invoke(kToyFlood, stop).value.Bool() != 0;
                        std::lock_guard<std::mutex> lock(mutex);
                        stopped.push_back(ended);
                        cv.notify_all();
                        return S_OK;
                      },
                      &cookie, Executor()));
  for (int round = 0; round < kRounds; ++round) {
    const DispId dispid = 100 + round;
    {
      std::lock_guard<std::mutex> lock(mutex);
      armed = dispid;
    }
    ASSERT_TRUE(Call(kToyFlood, {Variant(int32_t{dispid}), Variant(int32_t{1})}).value.Bool());
    std::unique_lock<std::mutex> lock(mutex);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30),
                            [&] { return stopped.size() == static_cast<size_t>(round + 1); }))
        << "round " << round;
  }
  EXPECT_EQ(std::vector<bool>(kRounds, true), stopped);
  EXPECT_EQ(S_OK, toy_->Unadvise(cookie));
}

// A call made while nobody reads the connection reads its own reply. A
// sink advised while it waits gets its events all the same: the waiting
// caller hands the first one and the reading over to the connection's
// reader, which runs them as it runs every event.
TEST_P(EventDelivery, EventsComingWhileACallerReadsForItsReplyReachTheirSink) {
  ASSERT_EQ(0, g_toy_waiting_live.load());
  // Answered once a second toy object lives.
  std::future<InvokeResult> waiting = std::async(std::launch::async, [&] {
    return Call(kToyWaitLive, {Variant(int32_t{2})});
  });
  ASSERT_TRUE(WaitUntil([] { return g_toy_waiting_live == 1; }, std::chrono::seconds(10)));
  std::vector<int32_t> seen;
  uint32_t cookie = 0;
  ASSERT_EQ(S_OK, toy_->Advise(
                      [&](DispId, ArgumentList& args) {
                        seen.push_back(args.at(0).value.I4());
                        return S_OK;
                      },
                      &cookie, Executor()));
  // A raised event is answered by its handler before the raise returns.
  EXPECT_EQ(1, Call(kToyRaise, {Variant(7), Variant(100)}).value.I4());
  EXPECT_EQ(1, Call(kToyRaise, {Variant(8), Variant(200)}).value.I4());
  EXPECT_EQ((std::vector<int32_t>{100, 200}), seen);
  std::shared_ptr<RemoteObject> second;
  std::string error;
  ASSERT_EQ(S_OK, connection_->CreateObject(kToyProgId, &second, &error)) << error;
  EXPECT_TRUE(waiting.get().value.Bool());
  EXPECT_EQ(S_OK, toy_->Unadvise(cookie));
}

INSTANTIATE_TEST_SUITE_P(OwnThreadOrExecutor, EventDelivery, ::testing::Bool());

// A server that writes several posted events at once hears all their acks
// in one write: the client's sink thread runs them all before it answers,
// also when the write reaches the client in two parts, the first ending
// inside an event.
TEST(ClientAcks, EventsWrittenTogetherAreAcknowledgedInOneWrite) {
  ScopedTempDir dir{"mv-acks"};
  const std::string path = dir.path() + "/acks.sock";
  int listening = -1;
  std::string error;
  ASSERT_EQ(S_OK, ListenAt(path, &listening, &error)) << error;
  UniqueFd listener(listening);
  constexpr uint32_t kEvents = static_cast<uint32_t>(kMaxHeldAcks) - 1;
  std::promise<int> first_acks;  // bytes readable once the first ack came
  std::thread server([&] {
    UniqueFd fd(::accept(listener.get(), nullptr, nullptr));
    std::vector<uint8_t> payload;
    RpcMessage m;
    uint32_t sink = 0;
    // The greeting, the object's creation and the advice, each answered.
    for (int step = 0; step < 3; ++step) {
      if (ReadFrame(fd.get(), &payload) != FrameStatus::kOk ||
          !DecodeRpcMessage(payload.data(), payload.size(), &m)) {
        first_acks.set_value(-1);
        return;
      }
      RpcMessage reply;
      reply.kind = step == 0 ? RpcKind::kHelloReply : RpcKind::kReply;
      reply.id = m.id;
      reply.result = Variant(uint32_t{1});
      if (step == 2) sink = m.sink;
      (void)WriteFrame(fd.get(), FrameOf(reply));
    }
    std::vector<uint8_t> burst;
    for (uint32_t i = 0; i < kEvents; ++i) {
      RpcMessage event;
      event.kind = RpcKind::kPostedEvent;
      event.id = i + 1;
      event.sink = sink;
      event.dispid = 1;
      event.args.push_back(Argument{Variant(static_cast<int32_t>(i)), false});
      const std::vector<uint8_t> frame = FrameOf(event);
      uint8_t length[4];
      PutU32(length, static_cast<uint32_t>(frame.size()));
      burst.insert(burst.end(), length, length + sizeof length);
      burst.insert(burst.end(), frame.begin(), frame.end());
    }
    const size_t part = burst.size() / 2;
    (void)SendAll(fd.get(), burst.data(), part, kNoDeadline);
    // No answer comes for the events of the first part alone.
    pollfd p{fd.get(), POLLIN, 0};
    int readable = -1;
    if (::poll(&p, 1, 200) == 0) {
      (void)SendAll(fd.get(), burst.data() + part, burst.size() - part, kNoDeadline);
      if (::poll(&p, 1, 10000) == 1) (void)::ioctl(fd.get(), FIONREAD, &readable);
    }
    first_acks.set_value(readable);
    // Whatever else the client sends is answered until it goes.
    while (ReadFrame(fd.get(), &payload) == FrameStatus::kOk &&
           DecodeRpcMessage(payload.data(), payload.size(), &m)) {
      if (m.kind == RpcKind::kEventAck) continue;
      RpcMessage reply;
      reply.kind = RpcKind::kReply;
      reply.id = m.id;
      (void)WriteFrame(fd.get(), FrameOf(reply));
    }
  });
  // However the test ends, the server thread does.
  struct Joiner {
    std::thread& thread;
    int listener;
    ~Joiner() {
      ::shutdown(listener, SHUT_RDWR);
      thread.join();
    }
  } joiner{server, listener.get()};
  std::shared_ptr<ClientConnection> connection;
  std::shared_ptr<RemoteObject> object;
  ASSERT_EQ(S_OK, ClientConnection::Open(path, &connection, &error)) << error;
  ASSERT_EQ(S_OK, connection->CreateObject("Acks.Test", &object, &error)) << error;
  std::atomic<uint32_t> handled{0};
  uint32_t cookie = 0;
  ASSERT_EQ(S_OK, object->Advise(
                      [&](DispId, ArgumentList&) {
                        ++handled;
                        return S_OK;
                      },
                      &cookie));
  std::future<int> acks = first_acks.get_future();
  RpcMessage ack;
  ack.kind = RpcKind::kEventAck;
  const size_t ack_bytes = 4 + FrameOf(ack).size();
  EXPECT_EQ(static_cast<int>(kEvents * ack_bytes), acks.get());
  EXPECT_EQ(kEvents, handled.load());
  object.reset();
  connection.reset();
}

}  // namespace
}  // namespace mv
