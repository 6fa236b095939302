/*
 * Puts an environment variable into several starting states, changes it through ScopedEnv and
 * reads it back with getenv inside and after the scope. A second test checks that a changed TZ
 * reaches localtime_r.
 */
#include "tests/testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace mv {
namespace {

constexpr char kName[] = "MV_SCOPED_ENV_TEST";

std::optional<std::string> Get() {
  const char* value = std::getenv(kName);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnvTest, EveryChangeIsPutBackAsItWasFound) {
  const struct {
    std::optional<std::string> before, during;
  } rows[] = {{std::nullopt, "x"}, {"a", "x"}, {"a", std::nullopt}, {std::nullopt, std::nullopt}, {"", "x"}};
  for (const auto& row : rows) {
    if (row.before) {
      ::setenv(kName, row.before->c_str(), 1);
    } else {
      ::unsetenv(kName);
    }
    {
      ScopedEnv change(kName, row.during);
      EXPECT_EQ(row.during, Get());
    }
    EXPECT_EQ(row.before, Get());
    {
      ScopedEnv noted(kName);  // set several times in between
      noted.Set("y");
      noted.Set(std::nullopt);
      noted.Set("z");
      EXPECT_EQ("z", Get());
    }
    EXPECT_EQ(row.before, Get());
  }
  ::unsetenv(kName);
}

TEST(ScopedEnvTest, ChangingTheZoneIsSeenByTheTimeFunctionsAtOnceAndUndone) {
  // Pins the outer zone, so that the last check reads 12 whatever zone the machine itself uses.
  const ScopedEnv base("TZ", "UTC");
  const time_t noon = 12 * 3600;
  tm local{};
  {
    // POSIX zone strings count hours west of Greenwich as positive, so XST-3 is three hours ahead
    // of UTC and 12:00 reads as 15:00.
    const ScopedEnv zone("TZ", "XST-3");
    ::localtime_r(&noon, &local);
    EXPECT_EQ(15, local.tm_hour);
  }
  ::localtime_r(&noon, &local);
  EXPECT_EQ(12, local.tm_hour);
}

}  // namespace
}  // namespace mv
