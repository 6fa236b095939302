#include "platform/file_util.h"

#include <sys/stat.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

TEST(FileUtilTest, AppendCreatesPrivatelyThenAppends) {
  ScopedTempDir dir("mv-fu");
  const std::string path = dir.path() + "/log.txt";
  EXPECT_EQ(0, FileSizeOf(path));  // missing
  ASSERT_TRUE(AppendToFile(path, "one\n"));
  ASSERT_TRUE(AppendToFile(path, "two\n"));
  ASSERT_TRUE(AppendToFile(path, ""));
  std::string contents, error;
  ASSERT_EQ(ReadResult::kOk, ReadWholeFile(path, 1024, &contents, &error));
  EXPECT_EQ("one\ntwo\n", contents);
  EXPECT_EQ(8, FileSizeOf(path));
  struct stat st {};
  ASSERT_EQ(0, ::stat(path.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST(FileUtilTest, AppendTakesAModeForNewFiles) {
  ScopedTempDir dir("mv-fu");
  const std::string path = dir.path() + "/shared.txt";
  const mode_t old_mask = ::umask(022);
  ASSERT_TRUE(AppendToFile(path, "x", nullptr, 0644));
  ::umask(old_mask);
  struct stat st {};
  ASSERT_EQ(0, ::stat(path.c_str(), &st));
  EXPECT_EQ(0644u, st.st_mode & 0777);
}

TEST(FileUtilTest, AppendNamesThePathWhenItCannotOpen) {
  ScopedTempDir dir("mv-fu");
  const std::string path = dir.path() + "/missing/log.txt";
  std::string error;
  EXPECT_FALSE(AppendToFile(path, "x", &error));
  EXPECT_NE(std::string::npos, error.find(path)) << error;
  EXPECT_FALSE(AppendToFile(path, "x"));  // no error text wanted
}

TEST(FileUtilTest, MakeDirectoriesCreatesParentsWithTheMode) {
  ScopedTempDir dir("mv-fu");
  const std::string deep = dir.path() + "/a/b/c";
  const mode_t old_mask = ::umask(0);
  std::string error;
  ASSERT_TRUE(MakeDirectories(deep, 0700, &error)) << error;
  ASSERT_TRUE(MakeDirectories(deep, 0700, nullptr));  // again: nothing to do
  ::umask(old_mask);
  for (const std::string& d : {dir.path() + "/a", dir.path() + "/a/b", deep}) {
    struct stat st {};
    ASSERT_EQ(0, ::stat(d.c_str(), &st)) << d;
    EXPECT_EQ(0700u, st.st_mode & 0777) << d;
  }
  // A file in the way is refused with its path named.
  ASSERT_TRUE(AppendToFile(dir.path() + "/file", "x"));
  EXPECT_FALSE(MakeDirectories(dir.path() + "/file/sub", 0700, &error));
  EXPECT_NE(std::string::npos, error.find("/file")) << error;
  EXPECT_FALSE(MakeDirectories(dir.path() + "/file", 0700, nullptr));
}

}  // namespace
}  // namespace mv
