/*
 * Implements a test object whose methods provoke what the transport has to cope with: overlapping
 * calls, bulk events, work put off past a reply, thrown and returned errors. Invoke chooses by
 * dispid. A sink is registered both with the connection point, through which events are raised,
 * and in a map, from which they are posted. The counters are shared by all toy objects of the
 * process. Each wait for a condition has a time limit, so a failed expectation becomes an answer
 * instead of a hang.
 */
#include "tests/platform/rpc/helpers/toy_object.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "platform/after_reply.h"
#include "platform/safe_array.h"
#include "tests/testing/wait.h"

namespace mv {

// Changed only under g_live_mutex, so WaitLive cannot miss a change; atomic so that others may
// read it without the mutex.
std::atomic<int> g_live_toys{0};
std::atomic<int> g_toy_posted{0};
std::atomic<int> g_toy_waiting_live{0};
std::atomic<bool> g_toy_reply_seen{false};
std::atomic<int> g_toy_after_reply{0};
std::atomic<int> g_toy_put_off_runs{0};

namespace {

std::mutex g_rendezvous_mutex;
std::condition_variable g_rendezvous_cv;
int g_inside = 0;

bool Rendezvous(int n) {
  std::unique_lock<std::mutex> lock(g_rendezvous_mutex);
  ++g_inside;
  // Wakes the calls already waiting, whose condition may now hold. The wait below gives up the
  // mutex, which lets further calls in.
  g_rendezvous_cv.notify_all();
  const bool met = g_rendezvous_cv.wait_for(lock, std::chrono::seconds(20),
                                            [&] { return g_inside >= n; });
  return met;
}

std::mutex g_live_mutex;
std::condition_variable g_live_cv;

// kToyAfterReply's work.
void AwaitReplySeen(void*) {
  const bool seen = WaitUntil([] { return g_toy_reply_seen.load(); }, std::chrono::seconds(20));
  g_toy_after_reply = seen ? 1 : -1;
}

bool WaitLive(int n) {
  std::unique_lock<std::mutex> lock(g_live_mutex);
  // Raised with the mutex held: whoever sees it and then creates or destroys an object gets the
  // mutex only once this call is waiting or done.
  ++g_toy_waiting_live;
  const bool met = g_live_cv.wait_for(lock, std::chrono::seconds(20), [&] { return g_live_toys == n; });
  --g_toy_waiting_live;
  return met;
}

}  // namespace

ToyObject::ToyObject() {
  std::lock_guard<std::mutex> lock(g_live_mutex);
  ++g_live_toys;
  g_live_cv.notify_all();
}

ToyObject::~ToyObject() {
  (void)Flood(0, false);
  // Flood gives up after 10 s while a post still blocks, so the thread may need joining here;
  // destroying a joinable std::thread would end the process.
  if (flood_.joinable()) flood_.join();  // its posts fail once the client has gone
  std::lock_guard<std::mutex> lock(g_live_mutex);
  --g_live_toys;
  g_live_cv.notify_all();
}

InvokeResult ToyObject::Invoke(DispId dispid, ArgumentList& args) {
  InvokeResult r;
  switch (dispid) {
    case kToyAdd:
      if (args.size() != 2) {
        r.hr = DISP_E_BADPARAMCOUNT;
        break;
      }
      r.value = Variant(args[0].value.I4() + args[1].value.I4());
      break;
    case kToyEcho:
      if (!args.empty()) r.value = args[0].value;
      break;
    case kToyFillUnreported:
    case kToyFill: {
      // n = 3 gives 0, 0.5, 1; n below 1 gives an empty array.
      const int n = args.empty() ? 0 : args[0].value.I4();
      std::vector<double> values;
      for (int i = 0; i < n; ++i) values.push_back(i * 0.5);
      for (Argument& a : args) {
        if (a.by_ref) a.value = Variant(SafeArray::FromVector(VT_R8, values));
        else if (SafeArray* array = a.value.MutableArray()) *array = SafeArray();
      }
      r.arguments_unchanged = dispid == kToyFillUnreported;
      break;
    }
    case kToyPid:
      r.value = Variant(static_cast<int32_t>(::getpid()));
      break;
    case kToyRaise: {
      if (args.size() != 2) {
        r.hr = DISP_E_BADPARAMCOUNT;
        break;
      }
      ArgumentList event{Argument{args[1].value, false}};
      r.value = Variant(static_cast<int32_t>(events_.Fire(args[0].value.I4(), event)));
      break;
    }
    case kToyRendezvous:
      r.value = Variant(Rendezvous(args.empty() ? 1 : args[0].value.I4()));
      break;
    case kToyLive:
      r.value = Variant(static_cast<int32_t>(g_live_toys.load()));
      break;
    case kToyWaitLive:
      r.value = Variant(WaitLive(args.empty() ? 0 : args[0].value.I4()));
      break;
    case kToyPost:
      if (args.size() != 3 && args.size() != 4) {
        r.hr = DISP_E_BADPARAMCOUNT;
        break;
      }
      return PostEvents(args[0].value.I4(), args[1].value.I4(), args[2].value.I4(),
                        args.size() == 4 && args[3].value.I4() != 0);
    case kToyFlood:
      if (args.size() != 2) {
        r.hr = DISP_E_BADPARAMCOUNT;
        break;
      }
      r.value = Variant(Flood(args[0].value.I4(), args[1].value.I4() != 0));
      break;
    case kToyAfterReply:
      AfterReply::Run(nullptr, &AwaitReplySeen);
      break;
    case kToyPutOff:
      // Read before the work is put off, so the answer leaves out this call's own run.
      r.value = Variant(int32_t{g_toy_put_off_runs.load()});
      AfterReply::Run(nullptr, [](void*) { ++g_toy_put_off_runs; });
      break;
    case kToyPutOffRuns:
      r.value = Variant(int32_t{g_toy_put_off_runs.load()});
      break;
    case kToyThrow:
      throw std::runtime_error("toy fault");
    case kToyFail:
      r.hr = E_INVALIDARG;
      r.error_text = "bad argument";
      break;
    default:
      r.hr = DISP_E_MEMBERNOTFOUND;
      break;
  }
  return r;
}

HRESULT ToyObject::Advise(std::shared_ptr<EventSink> sink, uint32_t* cookie) {
  const HRESULT hr = events_.Advise(sink, cookie);
  if (SUCCEEDED(hr)) {
    std::lock_guard<std::mutex> lock(sinks_mutex_);
    sinks_[*cookie] = std::move(sink);
  }
  return hr;
}

HRESULT ToyObject::Unadvise(uint32_t cookie) {
  {
    // Taken out of the map first, so later copies lack it; a copy already made by Sinks can still
    // post to it.
    std::lock_guard<std::mutex> lock(sinks_mutex_);
    sinks_.erase(cookie);
  }
  return events_.Unadvise(cookie);
}

std::vector<std::shared_ptr<EventSink>> ToyObject::Sinks() {
  std::vector<std::shared_ptr<EventSink>> sinks;
  // Returns a copy, so callers can post without holding sinks_mutex_, and the shared pointers keep
  // the sinks alive meanwhile.
  std::lock_guard<std::mutex> lock(sinks_mutex_);
  for (auto& [cookie, sink] : sinks_) sinks.push_back(sink);
  return sinks;
}

bool ToyObject::Flood(DispId dispid, bool on) {
  std::lock_guard<std::mutex> control(flood_control_);
  std::unique_lock<std::mutex> lock(flood_mutex_);
  if (!on) {
    // On a timeout the request stands, and the thread ends once its posts return.
    flood_stop_ = true;
    flood_changed_.notify_all();
    if (!flood_changed_.wait_for(lock, std::chrono::seconds(10), [&] { return !flooding_; })) {
      return false;
    }
    lock.unlock();
    if (flood_.joinable()) flood_.join();
    return true;
  }
  if (flooding_) return true;
  // A thread that ended after a timed-out stop is still joinable, and assigning over it would end
  // the process.
  if (flood_.joinable()) flood_.join();
  flood_stop_ = false;
  // Set before the thread starts, so a stop that follows at once still waits for it.
  flooding_ = true;
  flood_ = std::thread([this, dispid] {
    for (int32_t i = 0;; ++i) {
      {
        std::lock_guard<std::mutex> flood_lock(flood_mutex_);
        if (flood_stop_) break;
      }
      // Fetched anew each round, so advising and unadvising take effect during the flood. i also
      // rises while there are no sinks, so a late one need not start at 0.
      const std::vector<std::shared_ptr<EventSink>> sinks = Sinks();
      if (sinks.empty()) std::this_thread::yield();
      for (const std::shared_ptr<EventSink>& sink : sinks) {
        ArgumentList event{Argument{Variant(i), false},
                           Argument{Variant(SafeArray::Vector(VT_UI1, 0)), false}};
        sink->Post(dispid, std::move(event), [](HRESULT) {});
      }
    }
    std::lock_guard<std::mutex> flood_lock(flood_mutex_);
    flooding_ = false;
    flood_changed_.notify_all();
  });
  return true;
}

InvokeResult ToyObject::PostEvents(DispId dispid, int count, int bytes, bool held) {
  const std::vector<std::shared_ptr<EventSink>> sinks = Sinks();
  struct Answers {
    std::mutex mutex;
    std::condition_variable cv;
    int answered = 0;
    int wrong = 0;
  };
  // Shared with every callback, since answers may still arrive after the wait has timed out and
  // this method has returned.
  auto answers = std::make_shared<Answers>();
  // Without the clamp a negative size would become a huge size_t.
  const std::vector<uint8_t> payload(static_cast<size_t>(std::max(bytes, 0)), 0x5A);
  for (const std::shared_ptr<EventSink>& sink : sinks) {
    for (int i = 0; i < count; ++i) {
      ArgumentList event{Argument{Variant(int32_t{i}), false},
                         Argument{Variant(SafeArray::FromVector(VT_UI1, payload)), false}};
      auto done = [answers, i](HRESULT hr) {
        std::lock_guard<std::mutex> lock(answers->mutex);
        ++answers->answered;
        if (hr != static_cast<HRESULT>(i)) ++answers->wrong;
        answers->cv.notify_all();
      };
      if (held) {
        sink->PostKeepingHeld(dispid, &event, std::move(done));
      } else {
        sink->Post(dispid, std::move(event), std::move(done));
      }
      ++g_toy_posted;
    }
    if (held) sink->FlushPosted();
  }
  // For example, 3 events to 2 sinks expect 6 answers; without sinks 0 are expected and the wait
  // ends at once.
  const int expected = count * static_cast<int>(sinks.size());
  std::unique_lock<std::mutex> lock(answers->mutex);
  const bool all = answers->cv.wait_for(lock, std::chrono::seconds(20),
                                        [&] { return answers->answered == expected; });
  InvokeResult r;
  r.value = Variant(static_cast<int32_t>(all ? answers->wrong : -1));
  return r;
}

LocalServerConfig ToyServerConfig(uint64_t idle_ms) {
  LocalServerConfig config;
  config.app_id = kToyAppId;
  config.app_name = "RpcTestServer";
  config.idle_ms = idle_ms;
  // Both classes share this factory, so they serve the same kind of object and the same counters.
  auto make = [] { return std::make_shared<ToyObject>(); };
  config.classes.push_back(ServedClass{
      {kToyProgId, "MvRpcTest.Toy", "{6D1A7C80-5E0B-4C1F-9E35-00000000B002}", "Toy Class"}, make});
  config.classes.push_back(ServedClass{
      {kOtherProgId, "MvRpcTest.Other", "{6D1A7C80-5E0B-4C1F-9E35-00000000B003}", "Other Class"},
      make});
  return config;
}

}  // namespace mv
