#ifndef MV_TESTS_TESTING_SCOPED_ENV_H_
#define MV_TESTS_TESTING_SCOPED_ENV_H_

#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>
#include <utility>

namespace mv {

// Sets (or, with nullopt, removes) an environment variable for the lifetime
// of the object and puts the old state back afterwards, so no test leaves
// TZ, MARVELT_HOME or a switch of its own behind for the tests after it.
// Changing TZ re-reads the time zone both ways. Not thread-safe: use it
// while the test runs no other thread that reads the environment.
class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::optional<std::string>& value) : ScopedEnv(std::move(name)) {
    Set(value);
  }
  // Only notes the variable's state now, to put it back at the end of the
  // scope; Set() changes it meanwhile (for fixtures that learn the value in
  // SetUp, and tests that change it several times).
  explicit ScopedEnv(std::string name) : name_(std::move(name)) {
    if (const char* old = ::getenv(name_.c_str())) old_ = old;
  }
  ~ScopedEnv() { Set(old_); }

  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  // Sets the variable to `value`, or removes it with nullopt, until the next
  // Set or the end of the scope.
  void Set(const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name_.c_str(), value->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
    if (name_ == "TZ") ::tzset();
  }

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace mv

#endif  // MV_TESTS_TESTING_SCOPED_ENV_H_
