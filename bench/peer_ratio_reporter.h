#ifndef MV_BENCH_PEER_RATIO_REPORTER_H_
#define MV_BENCH_PEER_RATIO_REPORTER_H_

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mv {

// The console report of a benchmark measured against a peer in the same
// run: keeps the CPU time (or the real time, when asked), in the run's unit,
// of the run whose name holds `ours` and of the one whose name holds `peer`,
// and once both ran hands them to `summary`, which prints them against the
// goal with their ratio.
class PeerRatioReporter : public benchmark::ConsoleReporter {
 public:
  using Summary = std::function<void(double ours, double peer)>;
  enum class Clock { kCpu, kReal };

  PeerRatioReporter(std::string ours, std::string peer, Summary summary,
                    Clock clock = Clock::kCpu)
      : ours_name_(std::move(ours)),
        peer_name_(std::move(peer)),
        summary_(std::move(summary)),
        clock_(clock) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const double time =
          clock_ == Clock::kReal ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
      if (run.benchmark_name().find(ours_name_) != std::string::npos) ours_ = time;
      if (run.benchmark_name().find(peer_name_) != std::string::npos) peer_ = time;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    if (ours_ > 0 && peer_ > 0) summary_(ours_, peer_);
  }

 private:
  const std::string ours_name_;
  const std::string peer_name_;
  const Summary summary_;
  const Clock clock_;
  double ours_ = 0;
  double peer_ = 0;
};

}  // namespace mv

#endif  // MV_BENCH_PEER_RATIO_REPORTER_H_
