#ifndef MV_BENCH_OFFSCREEN_BENCH_MAIN_H_
#define MV_BENCH_OFFSCREEN_BENCH_MAIN_H_

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

namespace mv {

// The main of a window benchmark: a QApplication on the offscreen platform
// (unless QT_QPA_PLATFORM names another), then every benchmark the command
// line selects, reported through `reporter`.
inline int RunOffscreenBenchmarks(int argc, char** argv, benchmark::BenchmarkReporter* reporter) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace mv

#endif  // MV_BENCH_OFFSCREEN_BENCH_MAIN_H_
