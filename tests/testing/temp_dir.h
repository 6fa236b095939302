#ifndef MV_TESTS_TESTING_TEMP_DIR_H_
#define MV_TESTS_TESTING_TEMP_DIR_H_

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace mv {

// A fresh folder $TMPDIR/<stem>-XXXXXX (or under /tmp) removed with
// everything in it when the object goes away; each test gets its own, so
// tests may run in parallel. path() is empty when the folder could not be
// made. Keep stems short: socket paths inside the folder have a small limit.
class ScopedTempDir {
 public:
  explicit ScopedTempDir(std::string_view stem = "mvtest") {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/" +
                          std::string(stem) + "-XXXXXX";
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~ScopedTempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  // The folder, without a trailing "/".
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace mv

#endif  // MV_TESTS_TESTING_TEMP_DIR_H_
