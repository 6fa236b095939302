// Values through a running valdock across processes: one producer process
// adds batches of 10 values for each of 1000 channels, four consumer
// processes receive them as NewMeasValues events of their sinks. When the
// build found hiredis and redis-server, the same batches then go through a
// private redis-server's pub/sub to four subscriber processes that decode
// them into columns, and the ratios ours / Redis are printed.
//
// For each system the run prints:
//  - back to back: the producer calls as fast as it can; values per second
//    each consumer received (from the first call's start to its last value)
//    and the values each lost;
//  - latency at 200 k values/s: batches called at an absolute schedule
//    every 50 ms; the time from the start of the producer's call to the
//    whole batch being in a consumer's handler (median, p99), and how long
//    one call of 10,000 values took;
//  - offered rates from 250 k values/s upwards, each for about
//    `sweep_seconds` (at least 3 s: a shorter step lets a server that falls
//    behind slowly pass), in steps of x1.2: what was offered and achieved,
//    values lost, p99 latency, the server's CPU (share of one core, read to
//    the nanosecond from its process CPU-time clock) and its CPU time per
//    value, and resident memory; the highest rate at which every consumer
//    got every value while the producer kept to its schedule, printed as
//    the range up to the next step, which did not.
// The summary line of each system gives the values lost in each phase; a
// ratio ours / Redis is printed only for phases where neither lost values.
// Medians of an even count are the mean of the two middle values.
//
//   valdock_e2e_bench [throughput_batches=200] [latency_batches=100] [sweep_seconds=3] [with_redis=1]
//
// MV_BENCH_VALDOCK, when set, names another valdock program to measure (for
// A/B runs against an older build).
//
// The program starts its own servers in a private directory and re-runs
// itself as the producers and the consumers. Times are steady-clock
// nanoseconds, which all processes of the machine share.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#ifdef MV_HAVE_HIREDIS
#include <hiredis/hiredis.h>
#endif

#include "platform/clock.h"
#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "tests/testing/run_program.h"
#include "tests/testing/process_info.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/wait.h"

extern char** environ;

namespace mv {
namespace {

constexpr int kChannels = 1000;
constexpr int kValuesPerChannel = 10;
constexpr int kBatchValues = kChannels * kValuesPerChannel;
constexpr int kConsumers = 4;
constexpr int64_t kTicksPerMs = 10000;  // FILETIME ticks
constexpr int64_t kLatencyRate = 200'000;  // values/s of the latency phase
// The shortest step of the rate sweep, in seconds: over 1-s steps a server
// that falls behind slowly still passes a rate it cannot hold.
constexpr double kMinSweepSeconds = 3.0;
constexpr int kQuietMs = 2000;  // a phase ends when consumers stay quiet this long

const char* ValdockPath() {
  const char* other = std::getenv("MV_BENCH_VALDOCK");
  return other != nullptr && *other != '\0' ? other : MV_VALDOCK_PATH;
}

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void SleepUntilNs(int64_t ns) {
  std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(ns)));
}

// Reads a line from `in` into `line`; false at the end.
bool ReadLine(std::FILE* in, std::string* line) {
  line->clear();
  int c;
  while ((c = std::fgetc(in)) != EOF) {
    if (c == '\n') return true;
    line->push_back(static_cast<char>(c));
  }
  return !line->empty();
}

void Say(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

int Fail(const std::string& what, HRESULT hr, const std::string& error = "") {
  std::fprintf(stderr, "%s failed: %s %s\n", what.c_str(), HResultHex(hr).c_str(), error.c_str());
  return 1;
}

// ---- what every consumer does with the values it receives -------------------

// Counts values per batch (a value's number is its batch) and says when a
// batch is whole. Thread-safe.
class BatchCounter {
 public:
  void Add(std::span<const double> values, int64_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    total_ += static_cast<int64_t>(values.size());
    last_ = now;
    for (size_t i = 0; i < values.size();) {
      const int batch = static_cast<int>(values[i]);
      size_t j = i;
      while (j < values.size() && static_cast<int>(values[j]) == batch) ++j;
      if (batch >= 0) {
        if (static_cast<size_t>(batch) >= counts_.size()) counts_.resize(static_cast<size_t>(batch) * 2 + 64);
        counts_[static_cast<size_t>(batch)] += static_cast<int>(j - i);
        if (counts_[static_cast<size_t>(batch)] == kBatchValues) {
          Say("batch " + std::to_string(batch) + " " + std::to_string(now));
        }
      }
      i = j;
    }
  }
  void Report() {
    std::lock_guard<std::mutex> lock(mutex_);
    Say("values " + std::to_string(total_) + " " + std::to_string(last_));
  }

 private:
  std::mutex mutex_;
  std::vector<int> counts_;
  int64_t total_ = 0;
  int64_t last_ = 0;
};

// Answers the coordinator: "count" reports the totals, "stop" ends.
void ServeCoordinator(BatchCounter& counter) {
  std::string line;
  while (ReadLine(stdin, &line) && line != "stop") {
    if (line == "count") counter.Report();
  }
}

// The producer's side: a batch's columns, the same for every system. Each
// producer writes them into the memory its system's client sends from and
// keeps that memory from batch to batch, as a data source would.
struct BatchColumns {
  std::span<int32_t> ids;
  std::span<double> values;
  std::span<int64_t> times;
  std::span<uint8_t> qualities;

  // Writes batch `batch` of the channels after `base` into the columns.
  void Fill(int32_t base, int64_t t0, int batch) const {
    std::fill(values.begin(), values.end(), static_cast<double>(batch));
    std::fill(qualities.begin(), qualities.end(), uint8_t{192});
    for (int i = 0; i < kBatchValues; ++i) {
      ids[i] = base + 1 + i / kValuesPerChannel;
      times[i] = t0 + (static_cast<int64_t>(batch) * kValuesPerChannel + i % kValuesPerChannel) * kTicksPerMs;
    }
  }
};

// A producer's allocator keeps the memory of a call's large buffers (the
// client library's own, such as hiredis's formatted command) for the next
// call, as it does in a process that has freed buffers of that size before,
// instead of giving it back to the system and faulting it in afresh on every
// call. Page faults are costly enough on some machines to dominate a call.
void KeepLargeBuffers() {
  ::mallopt(M_MMAP_THRESHOLD, 64 << 20);
  ::mallopt(M_TRIM_THRESHOLD, 256 << 20);
}

// Runs the producer's commands: "run first count period_ns" calls `send`
// for batches first.. at an absolute schedule (period 0: back to back) and
// reports each call's start and end; "stop" ends. `prepare` builds a batch's
// message before the clock starts.
int ServeProducer(const std::function<void(int batch)>& prepare, const std::function<HRESULT()>& send) {
  KeepLargeBuffers();
  Say("ready");
  std::string line;
  while (ReadLine(stdin, &line) && line != "stop") {
    long long first = 0, count = 0, period = 0;
    if (std::sscanf(line.c_str(), "run %lld %lld %lld", &first, &count, &period) != 3) continue;
    std::vector<std::pair<int64_t, int64_t>> calls;
    const int64_t t0 = NowNs() + 1'000'000;
    for (long long i = 0; i < count; ++i) {
      prepare(static_cast<int>(first + i));
      if (period > 0) SleepUntilNs(t0 + i * period);
      const int64_t begin = NowNs();
      const HRESULT hr = send();
      calls.emplace_back(begin, NowNs());
      if (FAILED(hr)) return Fail("sending a batch", hr);
    }
    std::string out;
    for (long long i = 0; i < count; ++i) {
      out += "call " + std::to_string(first + i) + " " + std::to_string(calls[i].first) + " " +
             std::to_string(calls[i].second) + "\n";
    }
    std::fputs(out.c_str(), stdout);
    Say("done");
  }
  return 0;
}

// ---- valdock consumer and producer ------------------------------------------

int RunConsumer() {
  std::shared_ptr<RemoteObject> object;
  std::string error;
  HRESULT hr = CreateObject(kDataShareProgId, &object, &error);
  if (FAILED(hr)) return Fail("CreateObject", hr, error);
  BatchCounter counter;
  uint32_t cookie = 0;
  hr = object->Advise(
      [&](DispId dispid, ArgumentList& args) -> HRESULT {
        const int64_t now = NowNs();
        if (dispid == kEventNewMeasValues && args.size() == 5) {
          counter.Add(args[2].value.Array().Elements<double>(), now);
        } else if (dispid == kEventNewMeasValue && args.size() == 4) {
          const double v = args[1].value.R8();
          counter.Add(std::span<const double>(&v, 1), now);
        }
        return S_OK;
      },
      &cookie);
  if (FAILED(hr)) return Fail("Advise", hr);
  ArgumentList sink = {{Variant(int32_t{dsskValues}), false}, {Variant::Currency(1), false}};
  hr = object->Invoke(kDispRegisterSinkType, sink).hr;
  if (FAILED(hr)) return Fail("RegisterSinkType", hr);
  Say("ready");
  ServeCoordinator(counter);
  // The measurement is done; the server drops the advice with the connection anyway.
  (void)object->Unadvise(cookie);
  object->Release();
  return 0;
}

int RunProducer() {
  std::shared_ptr<RemoteObject> object;
  std::string error;
  HRESULT hr = CreateObject(kDataShareProgId, &object, &error);
  if (FAILED(hr)) return Fail("CreateObject", hr, error);
  ArgumentList source = {{Variant("Bench|BNCH"), false}};
  InvokeResult registered = object->Invoke(kDispRegisterSource, source);
  if (FAILED(registered.hr)) return Fail("RegisterSource", registered.hr);
  const int32_t base = registered.value.I4();
  for (int c = 1; c <= kChannels; ++c) {
    ArgumentList channel = {{Variant(base + c), false}};
    hr = object->Invoke(kDispAddChannel, channel).hr;
    if (FAILED(hr)) return Fail("AddChannel", hr);
  }
  const int64_t t0 = static_cast<int64_t>(SystemClock::Instance().Now());
  // The batch is written straight into the call's arrays, which stay from
  // call to call.
  ArgumentList args = {{Variant(int32_t{kBatchValues}), false},
                       {Variant(SafeArray::Vector(VT_I4, kBatchValues)), true},
                       {Variant(SafeArray::Vector(VT_R8, kBatchValues)), true},
                       {Variant(SafeArray::Vector(VT_CY, kBatchValues)), true},
                       {Variant(SafeArray::Vector(VT_UI1, kBatchValues)), true}};
  const int result = ServeProducer(
      [&](int batch) {
        const BatchColumns c{args[1].value.MutableArray()->Elements<int32_t>(),
                             args[2].value.MutableArray()->Elements<double>(),
                             args[3].value.MutableArray()->Elements<int64_t>(),
                             args[4].value.MutableArray()->Elements<uint8_t>()};
        c.Fill(base, t0, batch);
      },
      [&] { return object->Invoke(kDispAddValues, args).hr; });
  object->Release();
  return result;
}

// ---- Redis subscriber and publisher -------------------------------------------

#ifdef MV_HAVE_HIREDIS
constexpr char kRedisChannel[] = "values";

// A batch as one message: n, then the ids, values, times and qualities.
// `out` keeps its memory from batch to batch.
void PackBatch(const BatchColumns& c, std::string* out) {
  const int32_t n = kBatchValues;
  out->clear();
  out->append(reinterpret_cast<const char*>(&n), sizeof n);
  out->append(reinterpret_cast<const char*>(c.ids.data()), c.ids.size_bytes());
  out->append(reinterpret_cast<const char*>(c.values.data()), c.values.size_bytes());
  out->append(reinterpret_cast<const char*>(c.times.data()), c.times.size_bytes());
  out->append(reinterpret_cast<const char*>(c.qualities.data()), c.qualities.size_bytes());
}

int RunRedisConsumer(const std::string& socket) {
  redisContext* ctx = redisConnectUnix(socket.c_str());
  if (ctx == nullptr || ctx->err) return Fail("redisConnectUnix", E_FAIL, ctx ? ctx->errstr : "");
  auto* reply = static_cast<redisReply*>(redisCommand(ctx, "SUBSCRIBE %s", kRedisChannel));
  if (reply == nullptr) return Fail("SUBSCRIBE", E_FAIL);
  freeReplyObject(reply);
  BatchCounter counter;
  std::thread reader([&] {
    void* r = nullptr;
    std::vector<int32_t> ids;
    std::vector<double> values;
    std::vector<int64_t> times;
    std::vector<uint8_t> qualities;
    while (redisGetReply(ctx, &r) == REDIS_OK && r != nullptr) {
      auto* message = static_cast<redisReply*>(r);
      const int64_t now = NowNs();
      if (message->type == REDIS_REPLY_ARRAY && message->elements == 3 &&
          message->element[2]->type == REDIS_REPLY_STRING && message->element[2]->len >= 4) {
        // Decoded into columns, as a client of ours gets them.
        const char* p = message->element[2]->str;
        int32_t n = 0;
        std::memcpy(&n, p, sizeof n);
        p += sizeof n;
        if (n > 0 && message->element[2]->len == 4 + static_cast<size_t>(n) * 21) {
          const size_t count = static_cast<size_t>(n);
          ids.resize(count);
          values.resize(count);
          times.resize(count);
          qualities.resize(count);
          std::memcpy(ids.data(), p, count * 4);
          std::memcpy(values.data(), p + count * 4, count * 8);
          std::memcpy(times.data(), p + count * 12, count * 8);
          std::memcpy(qualities.data(), p + count * 20, count);
          counter.Add(values, now);
        }
      }
      freeReplyObject(r);
    }
  });
  Say("ready");
  ServeCoordinator(counter);
  std::fflush(stdout);
  std::_Exit(0);  // the reader stays blocked in its socket
}

int RunRedisProducer(const std::string& socket) {
  redisContext* ctx = redisConnectUnix(socket.c_str());
  if (ctx == nullptr || ctx->err) return Fail("redisConnectUnix", E_FAIL, ctx ? ctx->errstr : "");
  const int64_t t0 = static_cast<int64_t>(SystemClock::Instance().Now());
  // The producer's columns, packed into the message each batch.
  std::vector<int32_t> ids(kBatchValues);
  std::vector<double> values(kBatchValues);
  std::vector<int64_t> times(kBatchValues);
  std::vector<uint8_t> qualities(kBatchValues);
  const BatchColumns c{ids, values, times, qualities};
  std::string message;
  const int result = ServeProducer(
      [&](int batch) {
        c.Fill(0x01010000, t0, batch);
        PackBatch(c, &message);
      },
      [&] {
        auto* reply = static_cast<redisReply*>(
            redisCommand(ctx, "PUBLISH %s %b", kRedisChannel, message.data(), message.size()));
        if (reply == nullptr) return E_FAIL;
        freeReplyObject(reply);
        return S_OK;
      });
  redisFree(ctx);
  return result;
}
#endif

// ---- coordinator --------------------------------------------------------------

struct Child {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output
  std::string pending;  // output read but not yet taken as lines
};

Child Spawn(const std::vector<std::string>& argv, bool quiet = false) {
  const PipedChild started = SpawnPiped(argv, quiet);
  Child child;
  child.pid = started.pid;
  child.in = started.in;
  child.out = started.out;
  return child;
}

void Tell(Child& child, const std::string& line) {
  const std::string text = line + "\n";
  if (::write(child.in, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    std::fprintf(stderr, "a child no longer reads its input\n");
  }
}

// Moves a complete line of the child's output read so far into `line`.
bool TakeLine(Child& child, std::string* line) {
  const size_t end = child.pending.find('\n');
  if (end == std::string::npos) return false;
  *line = child.pending.substr(0, end);
  child.pending.erase(0, end + 1);
  return true;
}

// Reads what the child has written (at least one byte, or it closed its
// output: false).
bool ReadOutput(Child& child) {
  char chunk[65536];
  const ssize_t n = ::read(child.out, chunk, sizeof chunk);
  if (n <= 0) return false;
  child.pending.append(chunk, static_cast<size_t>(n));
  return true;
}

// The child's next output line, waiting at most `ms` (-1: without limit).
// False when none came in time or the child closed its output.
bool NextLine(Child& child, std::string* line, int ms = -1) {
  while (!TakeLine(child, line)) {
    pollfd p{child.out, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1 || !ReadOutput(child)) return false;
  }
  return true;
}

void Reap(Child& child) {
  ::close(child.in);
  ::close(child.out);
  ::waitpid(child.pid, nullptr, 0);
}

// A line "Key: N kB" of /proc/<pid>/status, in MiB.
double StatusMiB(pid_t pid, const std::string& key) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(file, line)) {
    if (line.rfind(key + ":", 0) == 0) return std::atof(line.c_str() + key.size() + 1) / 1024.0;
  }
  return 0;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

// The median; with an even count the mean of the two middle values.
double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double Mean(const std::vector<double>& v) {
  double sum = 0;
  for (double x : v) sum += x;
  return v.empty() ? 0 : sum / static_cast<double>(v.size());
}

struct PhaseResult {
  int batches = 0;
  double offered = 0;                // values/s the schedule asked for (0: back to back)
  double achieved = 0;               // values/s the producer's calls got through
  std::vector<double> per_consumer;  // values/s each consumer received
  std::vector<double> between_us;    // the producer's time from one call's end to the next's start
  int64_t lost = 0;                  // values not received, over all consumers
  std::vector<double> latency_us;    // call start to whole batch in a handler
  std::vector<double> call_us;       // call start to its return
  double cpu = 0;                    // server CPU seconds / active seconds
  double cpu_us_per_value = 0;       // server CPU microseconds per value added
  double rss_mib = 0;
  double peak_rss_mib = 0;
};

// One system under test: its server process, producer and consumers.
class Rig {
 public:
  Rig(std::string name, pid_t server, Child producer, std::vector<Child> consumers)
      : name_(std::move(name)), server_(server), producer_(std::move(producer)),
        consumers_(std::move(consumers)) {}

  const std::string& name() const { return name_; }

  // Calls batches [next, next + count) every `period_ns` (0: back to back)
  // and waits until every consumer has the last or all stayed quiet.
  // A phase of no batches (asked for with a count of 0) measures nothing.
  PhaseResult Run(int count, int64_t period_ns) {
    if (count <= 0) return PhaseResult{};
    const int first = next_batch_;
    next_batch_ += count;
    PhaseResult r;
    r.batches = count;
    r.offered = period_ns > 0 ? kBatchValues * 1e9 / static_cast<double>(period_ns) : 0;
    const std::vector<int64_t> before = Counts(nullptr);
    const double cpu_before = ProcessCpuSeconds(server_);
    Tell(producer_, "run " + std::to_string(first) + " " + std::to_string(count) + " " +
                        std::to_string(period_ns));
    std::map<int, std::pair<int64_t, int64_t>> calls;
    std::string line;
    while (NextProducerLine(&line) && line != "done") {
      long long b = 0, begin = 0, end = 0;
      if (std::sscanf(line.c_str(), "call %lld %lld %lld", &b, &begin, &end) == 3) {
        calls[static_cast<int>(b)] = {begin, end};
      }
    }
    if (static_cast<int>(calls.size()) != count) {
      std::fprintf(stderr, "%s: the producer ended early\n", name_.c_str());
      return r;
    }
    const int last = first + count - 1;
    while (!AllHave(last)) {
      std::vector<pollfd> fds;
      for (const Child& c : consumers_) fds.push_back(pollfd{c.out, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), kQuietMs) <= 0) break;
    }
    std::vector<int64_t> last_at;
    const std::vector<int64_t> after = Counts(&last_at);
    const double cpu_after = ProcessCpuSeconds(server_);
    r.rss_mib = StatusMiB(server_, "VmRSS");
    r.peak_rss_mib = StatusMiB(server_, "VmHWM");

    const int64_t start = calls.begin()->second.first;
    int64_t active_end = calls.rbegin()->second.second;
    r.achieved = kBatchValues * static_cast<double>(count) * 1e9 / static_cast<double>(active_end - start);
    for (size_t i = 0; i < consumers_.size(); ++i) {
      const int64_t got = after[i] - before[i];
      r.lost += static_cast<int64_t>(count) * kBatchValues - got;
      active_end = std::max(active_end, last_at[i]);
      r.per_consumer.push_back(last_at[i] > start ? static_cast<double>(got) * 1e9 /
                                                        static_cast<double>(last_at[i] - start)
                                                  : 0);
      for (int b = first; b <= last; ++b) {
        auto whole = complete_[i].find(b);
        if (whole != complete_[i].end()) {
          r.latency_us.push_back(static_cast<double>(whole->second - calls[b].first) / 1000.0);
        }
      }
    }
    int64_t previous_end = 0;
    for (const auto& [b, call] : calls) {
      r.call_us.push_back(static_cast<double>(call.second - call.first) / 1000.0);
      if (previous_end != 0) r.between_us.push_back(static_cast<double>(call.first - previous_end) / 1000.0);
      previous_end = call.second;
    }
    r.cpu = (cpu_after - cpu_before) / (static_cast<double>(active_end - start) / 1e9);
    r.cpu_us_per_value = (cpu_after - cpu_before) * 1e6 / (static_cast<double>(count) * kBatchValues);
    return r;
  }

  void Stop() {
    for (Child& c : consumers_) Tell(c, "stop");
    Tell(producer_, "stop");
    for (Child& c : consumers_) Reap(c);
    Reap(producer_);
  }

 private:
  // Takes the consumers' pending "batch" lines.
  void Drain(size_t i, int ms) {
    std::string line;
    while (NextLine(consumers_[i], &line, ms)) {
      long long b = 0, ns = 0;
      if (std::sscanf(line.c_str(), "batch %lld %lld", &b, &ns) == 2) complete_[i][static_cast<int>(b)] = ns;
      ms = 0;
    }
  }
  // The producer's next line. The consumers' lines are taken meanwhile: a
  // consumer whose output pipe filled up would stop in its handler, and its
  // sink would lose values to the bench rather than to the server.
  bool NextProducerLine(std::string* line) {
    std::vector<pollfd> fds(1 + consumers_.size());
    std::vector<bool> closed(consumers_.size(), false);
    while (!TakeLine(producer_, line)) {
      fds[0] = pollfd{producer_.out, POLLIN, 0};
      for (size_t i = 0; i < consumers_.size(); ++i) {
        fds[i + 1] = pollfd{closed[i] ? -1 : consumers_[i].out, POLLIN, 0};
      }
      if (::poll(fds.data(), fds.size(), -1) <= 0) return false;
      for (size_t i = 0; i < consumers_.size(); ++i) {
        if (fds[i + 1].revents == 0) continue;
        if (!ReadOutput(consumers_[i])) closed[i] = true;
        Drain(i, 0);
      }
      if (fds[0].revents != 0 && !ReadOutput(producer_)) return false;
    }
    return true;
  }
  bool AllHave(int batch) {
    bool all = true;
    for (size_t i = 0; i < consumers_.size(); ++i) {
      Drain(i, 0);
      all = all && complete_[i].count(batch) != 0;
    }
    return all;
  }
  // Each consumer's count of values so far (and the time of its last one).
  std::vector<int64_t> Counts(std::vector<int64_t>* last_at) {
    std::vector<int64_t> counts;
    for (size_t i = 0; i < consumers_.size(); ++i) {
      Tell(consumers_[i], "count");
      std::string line;
      long long n = 0, at = 0;
      while (NextLine(consumers_[i], &line, 10000)) {
        long long b = 0, ns = 0;
        if (std::sscanf(line.c_str(), "batch %lld %lld", &b, &ns) == 2) complete_[i][static_cast<int>(b)] = ns;
        if (std::sscanf(line.c_str(), "values %lld %lld", &n, &at) == 2) break;
      }
      counts.push_back(n);
      if (last_at) last_at->push_back(at);
    }
    return counts;
  }

  std::string name_;
  pid_t server_;
  Child producer_;
  std::vector<Child> consumers_;
  std::map<int, int64_t> complete_[kConsumers];
  int next_batch_ = 0;
};

struct Summary {
  double per_consumer = 0;  // median of the back-to-back rates
  int64_t lost_back_to_back = 0;
  double latency_median_us = 0;
  double latency_p99_us = 0;
  double call_median_us = 0;
  int64_t lost_paced = 0;  // in the 200k/s phase
  double cpu_250k = 0;
  double cpu_us_per_value_250k = 0;
  int64_t lost_250k = 0;
  // The sweep's result: the highest offered rate with nothing lost (0: not
  // even the first) and the next step, which lost values or fell behind (0:
  // none did up to the last step).
  double best_rate = 0;
  double failed_rate = 0;
};

void PrintPhase(const char* what, const PhaseResult& r) {
  if (r.batches == 0) {
    std::printf("  %-12s not run\n", what);
    return;
  }
  std::string each;
  for (double v : r.per_consumer) {
    if (!each.empty()) each += ' ';
    each += std::to_string(static_cast<int64_t>(v / 1000));
    each += 'k';
  }
  std::printf("  %-12s offered %7.0fk/s achieved %7.0fk/s | per consumer [%s] values/s | lost %lld of %lld"
              " | latency median %.0f us p99 %.0f us | call median %.0f us mean %.0f p90 %.0f p99 %.0f, between"
              " calls %.0f us | server CPU %.1f %% (%.3f us per value) RSS %.0f MiB (peak %.0f)\n",
              what, r.offered / 1000, r.achieved / 1000, each.c_str(), static_cast<long long>(r.lost),
              static_cast<long long>(r.batches) * kBatchValues * kConsumers, Percentile(r.latency_us, 0.5),
              Percentile(r.latency_us, 0.99), Percentile(r.call_us, 0.5), Mean(r.call_us),
              Percentile(r.call_us, 0.9), Percentile(r.call_us, 0.99), Median(r.between_us), r.cpu * 100,
              r.cpu_us_per_value, r.rss_mib,
              r.peak_rss_mib);
  std::fflush(stdout);
}

std::string FormatMillions(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", rate / 1e6);
  return text;
}

Summary RunAll(Rig& rig, int batches, int latency_batches, double sweep_seconds) {
  Summary s;
  std::printf("%s: %d channels x %d values per batch, %d consumer processes\n", rig.name().c_str(),
              kChannels, kValuesPerChannel, kConsumers);
  const PhaseResult full = rig.Run(batches, 0);
  PrintPhase("back to back", full);
  s.per_consumer = Median(full.per_consumer);
  s.lost_back_to_back = full.lost;
  const PhaseResult paced = rig.Run(latency_batches, 1'000'000'000LL * kBatchValues / kLatencyRate);
  PrintPhase("200k/s", paced);
  s.latency_median_us = Median(paced.latency_us);
  s.latency_p99_us = Percentile(paced.latency_us, 0.99);
  s.call_median_us = Median(paced.call_us);
  s.lost_paced = paced.lost;
  // Steps of x1.2 from 250k/s, so that the lossless rate is found within 20 %.
  for (int64_t rate = 250'000; rate <= 16'000'000; rate = rate * 6 / 5 / 1000 * 1000) {
    const int count = std::max(10, static_cast<int>(static_cast<double>(rate) * sweep_seconds / kBatchValues));
    const PhaseResult r = rig.Run(count, 1'000'000'000LL * kBatchValues / rate);
    PrintPhase((std::to_string(rate / 1000) + "k/s").c_str(), r);
    if (rate == 250'000) {
      s.cpu_250k = r.cpu;
      s.cpu_us_per_value_250k = r.cpu_us_per_value;
      s.lost_250k = r.lost;
    }
    if (r.lost != 0 || r.achieved < 0.9 * r.offered) {
      s.failed_rate = static_cast<double>(rate);
      break;
    }
    s.best_rate = static_cast<double>(rate);
  }
  std::string best = s.best_rate == 0 ? "below 0.25 M" : s.failed_rate == 0
      ? "at least " + FormatMillions(s.best_rate) + " M"
      : FormatMillions(s.best_rate) + "-" + FormatMillions(s.failed_rate) + " M";
  std::printf("%s: per consumer %.2f M values/s back to back (lost %lld); at 200k/s call-to-handler "
              "median %.2f ms p99 %.2f ms, one call of %d values %.2f ms (lost %lld); server CPU at 250k/s "
              "%.2f %% of a core, %.3f us per value (lost %lld); highest offered rate with nothing lost "
              "%s values/s (steps of %.0f s)\n",
              rig.name().c_str(), s.per_consumer / 1e6, static_cast<long long>(s.lost_back_to_back),
              s.latency_median_us / 1000, s.latency_p99_us / 1000, kBatchValues, s.call_median_us / 1000,
              static_cast<long long>(s.lost_paced), s.cpu_250k * 100, s.cpu_us_per_value_250k,
              static_cast<long long>(s.lost_250k), best.c_str(), sweep_seconds);
  std::fflush(stdout);
  return s;
}

std::optional<Summary> RunValdock(const std::string& self, int batches, int latency_batches, double sweep) {
  char pattern[] = "/tmp/mv-vdbench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return std::nullopt;
  const std::string home = pattern;
  const ScopedEnv home_env("MARVELT_HOME", home);
  {
    Child reg = Spawn({ValdockPath(), "-RegServer"});
    int status = 0;
    ::waitpid(reg.pid, &status, 0);
    Reap(reg);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      Fail("valdock -RegServer", E_FAIL);
      return std::nullopt;
    }
  }
  std::vector<Child> consumers;
  for (int i = 0; i < kConsumers; ++i) consumers.push_back(Spawn({self, "consumer"}));
  std::string line;
  for (Child& c : consumers) {
    if (!NextLine(c, &line) || line != "ready") {
      Fail("consumer start", E_FAIL);
      return std::nullopt;
    }
  }
  Child producer = Spawn({self, "producer"});
  if (!NextLine(producer, &line) || line != "ready") {
    Fail("producer start", E_FAIL);
    return std::nullopt;
  }
  const std::vector<pid_t> servers = ProcessesOfHome(ValdockPath(), home);
  if (servers.size() != 1) {
    Fail("finding the server", E_FAIL);
    return std::nullopt;
  }
  Rig rig("valdock", servers[0], std::move(producer), std::move(consumers));
  const Summary s = RunAll(rig, batches, latency_batches, sweep);
  rig.Stop();
  // The server ends by itself after its idle time; wait for it before the
  // home goes away.
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, servers[0], 0));
  pollfd p{fd, POLLIN, 0};
  if (fd < 0 || ::poll(&p, 1, 15000) != 1) ::kill(servers[0], SIGKILL);
  if (fd >= 0) ::close(fd);
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return s;
}

#ifdef MV_HAVE_HIREDIS
std::optional<Summary> RunRedis(const std::string& self, int batches, int latency_batches, double sweep) {
  char pattern[] = "/tmp/mv-rdbench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return std::nullopt;
  const std::string dir = pattern;
  const std::string socket = dir + "/redis.sock";
  // No persistence, and no limit on a subscriber's output buffer, so Redis
  // neither writes files nor cuts a slow subscriber off.
  Child server = Spawn({MV_REDIS_SERVER_PATH, "--port", "0", "--unixsocket", socket, "--unixsocketperm", "700",
                        "--dir", dir, "--save", "", "--appendonly", "no", "--client-output-buffer-limit",
                        "pubsub 0 0 0"},
                       /*quiet=*/true);
  std::optional<Summary> summary;
  struct stat st;
  const bool listening =
      WaitUntil([&] { return ::stat(socket.c_str(), &st) == 0; }, std::chrono::seconds(10));
  if (server.pid > 0 && listening) {
    std::vector<Child> consumers;
    for (int i = 0; i < kConsumers; ++i) consumers.push_back(Spawn({self, "redis-consumer", socket}));
    std::string line;
    bool ready = true;
    for (Child& c : consumers) ready = ready && NextLine(c, &line) && line == "ready";
    Child producer = Spawn({self, "redis-producer", socket});
    ready = ready && NextLine(producer, &line) && line == "ready";
    Rig rig("redis", server.pid, std::move(producer), std::move(consumers));
    if (ready) summary = RunAll(rig, batches, latency_batches, sweep);
    else Fail("redis clients start", E_FAIL);
    rig.Stop();
  } else {
    Fail("redis-server start", E_FAIL);
  }
  if (server.pid > 0) ::kill(server.pid, SIGTERM);
  Reap(server);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return summary;
}
#endif

int RunCoordinator(const std::string& self, int batches, int latency_batches, double sweep, bool with_redis) {
  const std::optional<Summary> ours = RunValdock(self, batches, latency_batches, sweep);
  if (!ours) return 1;
  if (!with_redis) return 0;
#ifdef MV_HAVE_HIREDIS
  const std::optional<Summary> redis = RunRedis(self, batches, latency_batches, sweep);
  if (!redis) return 1;
  // A ratio is printed only when neither side lost values in that phase: a
  // rate or a latency of values that did not arrive compares nothing.
  const auto ratio = [](double a, double b, int64_t lost_a, int64_t lost_b, const char* format) {
    if (lost_a != 0 || lost_b != 0) return std::string("none (values lost)");
    if (b <= 0) return std::string("none (no figure)");
    char text[32];
    std::snprintf(text, sizeof text, format, a / b);
    return std::string(text);
  };
  const std::string rate_ratio =
      ours->best_rate > 0 && redis->best_rate > 0
          ? ratio(ours->best_rate, redis->best_rate, 0, 0, "%.3f") + " (of the lower ends)"
          : std::string("none (no lossless rate)");
  std::printf("ours / redis: per-consumer throughput %s; latency median %s, p99 %s; call %s; "
              "server CPU at 250k/s %s (per value %s); highest rate with nothing lost %s\n",
              ratio(ours->per_consumer, redis->per_consumer, ours->lost_back_to_back,
                    redis->lost_back_to_back, "%.3f").c_str(),
              ratio(ours->latency_median_us, redis->latency_median_us, ours->lost_paced,
                    redis->lost_paced, "%.2f").c_str(),
              ratio(ours->latency_p99_us, redis->latency_p99_us, ours->lost_paced, redis->lost_paced,
                    "%.2f").c_str(),
              ratio(ours->call_median_us, redis->call_median_us, ours->lost_paced, redis->lost_paced,
                    "%.2f").c_str(),
              ratio(ours->cpu_250k, redis->cpu_250k, ours->lost_250k, redis->lost_250k, "%.2f").c_str(),
              ratio(ours->cpu_us_per_value_250k, redis->cpu_us_per_value_250k, ours->lost_250k,
                    redis->lost_250k, "%.2f").c_str(),
              rate_ratio.c_str());
#else
  std::printf("hiredis or redis-server not found when built: no comparison with Redis\n");
#endif
  return 0;
}

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string role = argc > 1 ? argv[1] : "";
  if (role == "consumer") return mv::RunConsumer();
  if (role == "producer") return mv::RunProducer();
#ifdef MV_HAVE_HIREDIS
  if (role == "redis-consumer" && argc > 2) return mv::RunRedisConsumer(argv[2]);
  if (role == "redis-producer" && argc > 2) return mv::RunRedisProducer(argv[2]);
#endif
  const auto number = [&](int i, double fallback) { return argc > i ? std::atof(argv[i]) : fallback; };
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  return mv::RunCoordinator(std::string(self, static_cast<size_t>(n)), static_cast<int>(number(1, 200)),
                            static_cast<int>(number(2, 100)), std::max(mv::kMinSweepSeconds, number(3, mv::kMinSweepSeconds)),
                            number(4, 1) != 0);
}
