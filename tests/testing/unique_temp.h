#ifndef MV_TESTS_TESTING_UNIQUE_TEMP_H_
#define MV_TESTS_TESTING_UNIQUE_TEMP_H_

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace mv {

// A temporary path unique to the running test and process. ctest runs every
// test case as a process of its own, many at once, so fixed names in the
// shared temporary folder would collide.
inline std::string UniqueTempPath(const std::string& stem) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = stem + "_" + std::to_string(::getpid());
  if (info != nullptr) name += std::string("_") + info->test_suite_name() + "_" + info->name();
  return ::testing::TempDir() + name;
}

}  // namespace mv

#endif  // MV_TESTS_TESTING_UNIQUE_TEMP_H_
