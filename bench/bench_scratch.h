#ifndef MV_BENCH_BENCH_SCRATCH_H_
#define MV_BENCH_BENCH_SCRATCH_H_

// What the archive benchmarks share: stopping on a failed step, a fresh
// scratch folder and the bytes written below it.

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace mv::bench {

// Ends the run, naming `what`, unless `ok`: a benchmark over a failed step
// would time nothing.
inline void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "%s failed\n", what);
  std::abort();
}

// A new folder "<tag>_XXXXXX" in the temporary folder, with a trailing '/'.
inline std::string MakeTempDir(const char* tag) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / (std::string(tag) + "_XXXXXX")).string();
  Require(::mkdtemp(pattern.data()) != nullptr, "mkdtemp");
  return pattern + "/";
}

// The bytes of every regular file below `dir`.
inline uint64_t DirectoryBytes(const std::string& dir) {
  uint64_t total = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) total += e.file_size();
  }
  return total;
}

}  // namespace mv::bench

#endif  // MV_BENCH_BENCH_SCRATCH_H_
