#ifndef MV_TESTS_PLATFORM_TEMP_DIR_H_
#define MV_TESTS_PLATFORM_TEMP_DIR_H_

#include <cstdlib>
#include <filesystem>
#include <string>

namespace mv {

// A fresh folder under $TMPDIR (or /tmp) removed with everything in it when
// the object goes away; each test gets its own, so tests may run in parallel.
class TempDir {
 public:
  TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base ? base : "/tmp") + "/mvtest-XXXXXX";
    path_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace mv

#endif  // MV_TESTS_PLATFORM_TEMP_DIR_H_
