// Nanoseconds per evaluation of compiled formulas, and of the same formulas
// in muparser when it is available, with the ratio of the two printed at the
// end (below 1: ours is faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "server/vchannels/formula/formula_engine.h"

#ifdef MV_HAVE_MUPARSER
#include <muParser.h>
#endif

namespace mv {
namespace {

constexpr ChannelID kSelf = 0x02000000;
constexpr ChannelID kFirstInput = 0x01000001;

// Three channels a, b, c whose samples live in an array, so that the time
// measured is the engine's, not a container's.
class ArrayChannels final : public FormulaLookups {
 public:
  InputSample samples[3] = {{1.0, 1000, kQualityGood}, {2.0, 1000, kQualityGood}, {3.0, 1000, kQualityGood}};

  ChannelID FindInputByName(std::string_view name) const override {
    if (name.size() != 1 || name[0] < 'a' || name[0] > 'c') return kNoChannel;
    return kFirstInput + static_cast<ChannelID>(name[0] - 'a');
  }
  std::optional<std::string> GetInputName(ChannelID id) const override {
    return std::string(1, static_cast<char>('a' + (id - kFirstInput)));
  }
  InputSample GetInputSample(ChannelID id, bool) const override { return samples[id - kFirstInput]; }
  const InputSample* FindSample(ChannelID id, bool) const override { return &samples[id - kFirstInput]; }
  bool IsVirtualChannel(ChannelID id) const override { return id == kSelf; }
};

// One formula in both notations.
struct BenchFormula {
  const char* label;
  const char* ours;
  const char* muparser;
};

const BenchFormula kFormulas[] = {
    {"arithmetic", "a * 2.5 + b / 3 - c * (a - 1)", "a * 2.5 + b / 3 - c * (a - 1)"},
    {"functions", "sqrt(a * a + b * b) + sin(c) * exp(0 - a / 10)",
     "sqrt(a * a + b * b) + sin(c) * exp(0 - a / 10)"},
    {"min_max", "min(a, b, c) + max(a, b, c)", "min(a, b, c) + max(a, b, c)"},
    {"comparisons", "if(a > b, a, b) + (a >= c) * 2 + (b <> c)",
     "(a > b ? a : b) + (a >= c) * 2 + (b != c)"},
    {"block_average", "t_avg(a, 10)", "tavg10(a)"},
};

// Moves the inputs a little so that no evaluation can be folded away.
void Step(double* a, double* b, double* c, int64_t i) {
  *a = 1.0 + static_cast<double>(i & 1023) * 0.001;
  *b = 2.0 - *a * 0.5;
  *c = 3.0 + *a;
}

void BM_Ours(benchmark::State& state, const BenchFormula& f) {
  ManualClock clock;
  ArrayChannels channels;
  CFormulaEngine engine(clock);
  engine.SetLookups(&channels);
  FormulaCode code;
  if (!engine.Compile(f.ours, &code)) {
    state.SkipWithError("does not compile");
    return;
  }
  int64_t i = 0;
  for (auto _ : state) {
    Step(&channels.samples[0].value, &channels.samples[1].value, &channels.samples[2].value, i++);
    const FormulaResult r = engine.Evaluate(code, kSelf, 1000, 0);
    benchmark::DoNotOptimize(r);
  }
}

#ifdef MV_HAVE_MUPARSER
// The block average as muparser gets it: a stateful callback.
double BlockAverage10(double x) {
  static double sum = 0, last = 0;
  static int calls = 0;
  sum = calls == 0 ? x : sum + x;
  if (++calls == 10) {
    last = sum / 10;
    calls = 0;
  }
  return last;
}

void BM_Muparser(benchmark::State& state, const BenchFormula& f) {
  double a = 1, b = 2, c = 3;
  mu::Parser parser;
  try {
    parser.DefineVar("a", &a);
    parser.DefineVar("b", &b);
    parser.DefineVar("c", &c);
    parser.DefineFun("tavg10", BlockAverage10, false);
    parser.SetExpr(f.muparser);
    parser.Eval();
  } catch (const mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
    return;
  }
  int64_t i = 0;
  for (auto _ : state) {
    Step(&a, &b, &c, i++);
    benchmark::DoNotOptimize(parser.Eval());
  }
}
#endif

// Collects each run's time per iteration for the ratio table.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // With repetitions the median stands for the benchmark, else its one run.
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        nanoseconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
      } else if (run.run_type == Run::RT_Iteration && run.repetitions <= 1) {
        nanoseconds_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\n%-16s %12s %12s %8s\n", "formula", "ours ns", "muparser ns", "ratio");
    for (const BenchFormula& f : kFormulas) {
      const auto ours = nanoseconds_.find(std::string("formula/") + f.label + "/ours");
      const auto theirs = nanoseconds_.find(std::string("formula/") + f.label + "/muparser");
      if (ours == nanoseconds_.end()) continue;
      if (theirs == nanoseconds_.end()) {
        std::printf("%-16s %12.1f %12s %8s\n", f.label, ours->second, "-", "-");
      } else {
        std::printf("%-16s %12.1f %12.1f %8.2f\n", f.label, ours->second, theirs->second,
                    ours->second / theirs->second);
      }
    }
  }

 private:
  std::map<std::string, double> nanoseconds_;
};

}  // namespace
}  // namespace mv

int main(int argc, char** argv) {
  for (const mv::BenchFormula& f : mv::kFormulas) {
    benchmark::RegisterBenchmark((std::string("formula/") + f.label + "/ours").c_str(), mv::BM_Ours, f);
#ifdef MV_HAVE_MUPARSER
    benchmark::RegisterBenchmark((std::string("formula/") + f.label + "/muparser").c_str(),
                                 mv::BM_Muparser, f);
#endif
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  mv::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
#ifndef MV_HAVE_MUPARSER
  std::printf("muparser not found at build time: no comparison\n");
#endif
  benchmark::Shutdown();
  return 0;
}
