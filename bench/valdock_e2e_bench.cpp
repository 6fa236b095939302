// Values through a running valdock across processes: one producer process
// adds batches of 10 values for each of 1000 channels, four consumer
// processes receive them as NewMeasValues events of their sinks. Reports the
// values per second delivered to all consumers while the producer adds as
// fast as it can, and the latency from the return of AddValues to the
// consumer's handler having the whole batch (median and 99th percentile),
// measured on batches spaced out after the queues have drained, so that
// no queue is backed up.
//
//   valdock_e2e_bench [throughput_batches=200] [latency_batches=100] [pace_ms=50]
//
// The program starts its own server in a private suite home and re-runs
// itself as the producer and the consumers. Times are steady-clock
// nanoseconds, which all processes of the machine share.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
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
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "tests/testing/run_program.h"

extern char** environ;

namespace mv {
namespace {

constexpr int kChannels = 1000;
constexpr int kValuesPerChannel = 10;
constexpr int kBatchValues = kChannels * kValuesPerChannel;
constexpr int kConsumers = 4;
constexpr int64_t kTicksPerMs = 10000;  // FILETIME ticks

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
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

// ---- consumer: a sink of values of every channel -------------------------

int RunConsumer(int throughput_batches) {
  std::shared_ptr<RemoteObject> object;
  std::string error;
  HRESULT hr = CreateObject(kDataShareProgId, &object, &error);
  if (FAILED(hr)) return Fail("CreateObject", hr, error);

  std::mutex mutex;
  std::map<int, int> counts;           // values received per batch
  int64_t delivered = 0;             // values of every batch
  int64_t delivered_unpaced = 0;     // values of the back-to-back batches
  int64_t last_unpaced = 0;          // when the last of those arrived
  uint32_t cookie = 0;
  hr = object->Advise(
      [&](DispId dispid, ArgumentList& args) -> HRESULT {
        const int64_t now = NowNs();
        if (dispid != kEventNewMeasValues || args.size() != 5) return S_OK;
        const auto values = args[2].value.Array().Elements<double>();
        std::lock_guard<std::mutex> lock(mutex);
        delivered += static_cast<int64_t>(values.size());
        for (double v : values) {
          const int batch = static_cast<int>(v);
          if (batch < throughput_batches) {
            ++delivered_unpaced;
            last_unpaced = now;
          }
          if (++counts[batch] == kBatchValues) {
            Say("batch " + std::to_string(batch) + " " + std::to_string(now));
          }
        }
        return S_OK;
      },
      &cookie);
  if (FAILED(hr)) return Fail("Advise", hr);
  ArgumentList sink = {{Variant(int32_t{dsskValues}), false}, {Variant::Currency(1), false}};
  hr = object->Invoke(kDispRegisterSinkType, sink).hr;
  if (FAILED(hr)) return Fail("RegisterSinkType", hr);
  Say("ready");

  std::string line;
  while (ReadLine(stdin, &line) && line != "stop") {
  }
  object->Unadvise(cookie);
  {
    std::lock_guard<std::mutex> lock(mutex);
    Say("delivered " + std::to_string(delivered_unpaced) + " " + std::to_string(last_unpaced) + " " +
        std::to_string(delivered));
  }
  object->Release();
  return 0;
}

// ---- producer: 1000 channels, batches of 10 values each --------------------

int RunProducer(int batches, int paced_batches, int pace_ms) {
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
  Say("ready");
  std::string line;
  if (!ReadLine(stdin, &line) || line != "go") return 1;

  std::vector<int32_t> ids(kBatchValues);
  std::vector<uint8_t> qualities(kBatchValues, 192);
  for (int c = 0; c < kChannels; ++c) {
    for (int k = 0; k < kValuesPerChannel; ++k) ids[c * kValuesPerChannel + k] = base + 1 + c;
  }
  const int64_t t0 = static_cast<int64_t>(SystemClock::Instance().Now());
  // One phase of batches [first, end): paced or back to back.
  const auto phase = [&](int first, int end, int pace) -> HRESULT {
    std::vector<int64_t> returned;
    Say("start " + std::to_string(NowNs()));
    for (int b = first; b < end; ++b) {
      if (pace > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pace));
      std::vector<double> values(kBatchValues, static_cast<double>(b));
      std::vector<int64_t> times(kBatchValues);
      for (int i = 0; i < kBatchValues; ++i) {
        times[i] = t0 + (static_cast<int64_t>(b) * kValuesPerChannel + i % kValuesPerChannel) * kTicksPerMs;
      }
      ArgumentList args = {{Variant(int32_t{kBatchValues}), false},
                           {Variant(SafeArray::FromVector(VT_I4, ids)), true},
                           {Variant(SafeArray::FromVector(VT_R8, values)), true},
                           {Variant(SafeArray::FromVector(VT_CY, times)), true},
                           {Variant(SafeArray::FromVector(VT_UI1, qualities)), true}};
      const HRESULT result = object->Invoke(kDispAddValues, args).hr;
      returned.push_back(NowNs());
      if (FAILED(result)) return result;
    }
    for (int b = first; b < end; ++b) {
      Say("returned " + std::to_string(b) + " " + std::to_string(returned[b - first]));
    }
    Say("done");
    return S_OK;
  };
  hr = phase(0, batches, 0);
  if (FAILED(hr)) return Fail("AddValues", hr);
  if (!ReadLine(stdin, &line) || line != "go") return 1;
  hr = phase(batches, batches + paced_batches, pace_ms);
  if (FAILED(hr)) return Fail("AddValues", hr);
  ReadLine(stdin, &line);  // stay until told, so the channels stay
  object->Release();
  return 0;
}

// ---- coordinator --------------------------------------------------------------

struct Child {
  pid_t pid = -1;
  int in = -1;   // its standard input
  int out = -1;  // its standard output
  std::string pending;  // output read but not yet taken as lines
};

Child Spawn(const std::vector<std::string>& argv) {
  const PipedChild started = SpawnPiped(argv);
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

// The child's next output line, waiting at most `ms` (-1: without limit).
// False when none came in time or the child closed its output.
bool NextLine(Child& child, std::string* line, int ms = -1) {
  while (true) {
    const size_t end = child.pending.find('\n');
    if (end != std::string::npos) {
      *line = child.pending.substr(0, end);
      child.pending.erase(0, end + 1);
      return true;
    }
    pollfd p{child.out, POLLIN, 0};
    if (::poll(&p, 1, ms) != 1) return false;
    char chunk[4096];
    const ssize_t n = ::read(child.out, chunk, sizeof chunk);
    if (n <= 0) return false;
    child.pending.append(chunk, static_cast<size_t>(n));
  }
}

void Reap(Child& child) {
  ::close(child.in);
  ::close(child.out);
  ::waitpid(child.pid, nullptr, 0);
}

std::vector<pid_t> ServersOf(const std::string& program, const std::string& home) {
  char resolved[PATH_MAX];
  const std::string exe = ::realpath(program.c_str(), resolved) ? resolved : program;
  std::vector<pid_t> pids;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return pids;
  while (dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    char link[PATH_MAX];
    const ssize_t n = ::readlink((dir + "/exe").c_str(), link, sizeof link - 1);
    if (n <= 0 || std::string(link, static_cast<size_t>(n)) != exe) continue;
    std::ifstream file(dir + "/environ", std::ios::binary);
    const std::string env((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (env.find("MARVELT_HOME=" + home + '\0') != std::string::npos) pids.push_back(pid);
  }
  ::closedir(proc);
  return pids;
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5));
  return v[i];
}

int RunCoordinator(const std::string& self, int batches, int paced, int pace_ms) {
  char pattern[] = "/tmp/mv-vdbench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string home = pattern;
  ::setenv("MARVELT_HOME", home.c_str(), 1);
  {
    Child reg = Spawn({MV_VALDOCK_PATH, "-RegServer"});
    int status = 0;
    ::waitpid(reg.pid, &status, 0);
    Reap(reg);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Fail("valdock -RegServer", E_FAIL);
  }

  std::vector<Child> consumers;
  for (int i = 0; i < kConsumers; ++i) consumers.push_back(Spawn({self, "consumer", std::to_string(batches)}));
  std::string line;
  for (Child& c : consumers) {
    if (!NextLine(c, &line) || line != "ready") return Fail("consumer start", E_FAIL);
  }
  Child producer = Spawn({self, "producer", std::to_string(batches), std::to_string(paced),
                          std::to_string(pace_ms)});
  if (!NextLine(producer, &line) || line != "ready") return Fail("producer start", E_FAIL);

  // Completions per consumer and the producer's return times per batch.
  std::vector<std::map<int, int64_t>> complete(kConsumers);
  std::map<int, int64_t> returned;
  // Runs one phase; done once every consumer has the phase's last batch or
  // all have been quiet for a while (a full queue drops values).
  const auto run_phase = [&](int last_batch, int64_t* start) {
    Tell(producer, "go");
    while (NextLine(producer, &line) && line != "done") {
      long long b = 0, ns = 0;
      if (std::sscanf(line.c_str(), "start %lld", &ns) == 1) *start = ns;
      if (std::sscanf(line.c_str(), "returned %lld %lld", &b, &ns) == 2) returned[static_cast<int>(b)] = ns;
    }
    while (true) {
      bool all = true;
      for (int i = 0; i < kConsumers; ++i) {
        while (NextLine(consumers[i], &line, 0)) {
          long long b = 0, ns = 0;
          if (std::sscanf(line.c_str(), "batch %lld %lld", &b, &ns) == 2) complete[i][static_cast<int>(b)] = ns;
        }
        all = all && complete[i].count(last_batch) != 0;
      }
      if (all) return;
      std::vector<pollfd> fds;
      for (const Child& c : consumers) fds.push_back(pollfd{c.out, POLLIN, 0});
      if (::poll(fds.data(), fds.size(), 2000) <= 0) return;
    }
  };
  int64_t start = 0;
  int64_t paced_start = 0;
  run_phase(batches - 1, &start);
  run_phase(batches + paced - 1, &paced_start);
  if (static_cast<int>(returned.size()) != batches + paced) return Fail("producer", E_FAIL);

  int64_t delivered_unpaced = 0;
  int64_t delivered_all = 0;
  int64_t last = start;
  for (Child& c : consumers) {
    Tell(c, "stop");
    while (NextLine(c, &line)) {
      long long unpaced = 0, at = 0, all = 0;
      if (std::sscanf(line.c_str(), "delivered %lld %lld %lld", &unpaced, &at, &all) == 3) {
        delivered_unpaced += unpaced;
        delivered_all += all;
        last = std::max<int64_t>(last, at);
      }
    }
  }
  Tell(producer, "stop");

  std::vector<double> latencies_us;
  int64_t whole_unpaced = 0;
  for (int i = 0; i < kConsumers; ++i) {
    for (const auto& [b, ns] : complete[i]) {
      if (b < batches) {
        ++whole_unpaced;
      } else {
        latencies_us.push_back(static_cast<double>(std::max<int64_t>(0, ns - returned[b])) / 1000.0);
      }
    }
  }
  const double seconds = static_cast<double>(last - start) / 1e9;
  const long long sent = static_cast<long long>(batches) * kBatchValues * kConsumers;
  std::printf("valdock end to end: %d channels x %d values per batch, %d consumer processes\n",
              kChannels, kValuesPerChannel, kConsumers);
  std::printf("throughput, %d batches back to back: %lld of %lld values delivered (%lld whole batches "
              "of %d) in %.2f s: %.0f values/s delivered\n",
              batches, static_cast<long long>(delivered_unpaced), sent,
              static_cast<long long>(whole_unpaced), batches * kConsumers, seconds,
              seconds > 0 ? static_cast<double>(delivered_unpaced) / seconds : 0.0);
  std::printf("latency, AddValues return to the whole batch in the handler, %d batches %d ms apart "
              "(%zu of %d delivered whole): median %.0f us, p99 %.0f us\n",
              paced, pace_ms, latencies_us.size(), paced * kConsumers, Percentile(latencies_us, 0.5),
              Percentile(latencies_us, 0.99));
  std::printf("values received in all: %lld of %lld\n", static_cast<long long>(delivered_all),
              static_cast<long long>(batches + paced) * kBatchValues * kConsumers);

  for (Child& c : consumers) Reap(c);
  Reap(producer);
  // The server ends by itself after its idle time; wait for it before the
  // home goes away.
  for (pid_t pid : ServersOf(MV_VALDOCK_PATH, home)) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd p{fd, POLLIN, 0};
    if (fd < 0 || ::poll(&p, 1, 15000) != 1) ::kill(pid, SIGKILL);
    if (fd >= 0) ::close(fd);
  }
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return 0;
}

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::string role = argc > 1 ? argv[1] : "";
  const auto number = [&](int i, int fallback) { return argc > i ? std::atoi(argv[i]) : fallback; };
  if (role == "consumer") return mv::RunConsumer(number(2, 0));
  if (role == "producer") return mv::RunProducer(number(2, 0), number(3, 0), number(4, 0));
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  return mv::RunCoordinator(std::string(self, static_cast<size_t>(n)), number(1, 200), number(2, 100),
                            number(3, 50));
}
