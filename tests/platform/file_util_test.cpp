/*
 * Runs the file helpers on real files, each test in its own temporary folder: appending, reading a
 * whole file, making directories and replacing a file atomically. Beyond contents, the tests check
 * mode bits, links and ownership, because a helper that followed the wrong link could change a
 * file elsewhere. Tests that depend on exact modes set the process-wide umask first and restore it
 * afterwards.
 */
#include "platform/file_util.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <iostream>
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
  // An empty append succeeds and adds nothing: the size below stays 4 + 4 = 8.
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
  // The umask clears bits from the mode of a new file. 022 leaves 0644 whole, while a stricter
  // mask inherited from the shell, such as 077, would turn it into 0600 and fail the test.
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
  // Appending creates the file but not the folder it belongs in.
  EXPECT_FALSE(AppendToFile(path, "x", &error));
  EXPECT_NE(std::string::npos, error.find(path)) << error;
  EXPECT_FALSE(AppendToFile(path, "x"));  // no error text wanted
}

TEST(FileUtilTest, MakeDirectoriesCreatesParentsWithTheMode) {
  ScopedTempDir dir("mv-fu");
  const std::string deep = dir.path() + "/a/b/c";
  // With an empty mask the folders get exactly the mode MakeDirectories asked for, so the loop
  // below can check the parents as well as the last folder.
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
  // The path exists already, but as a file, so this is not the "nothing to do" case above.
  EXPECT_FALSE(MakeDirectories(dir.path() + "/file", 0700, nullptr));
}

// Reads at most 1 MiB. A failed read is reported without ending the test, and the caller then
// compares whatever contents were left.
std::string ReadBack(const std::string& path) {
  std::string contents, error;
  EXPECT_EQ(ReadResult::kOk, ReadWholeFile(path, 1 << 20, &contents, &error)) << error;
  return contents;
}

TEST(FileUtilTest, AtomicWriteKeepsTheModeAndWritesThroughLinks) {
  ScopedTempDir dir("mv-fu");
  const std::string target = dir.path() + "/real.tvs";
  const std::string link = dir.path() + "/link.tvs";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(target, "old", &error)) << error;
  // Sets a mode of its own so that finding it after the second write shows it was carried over
  // from the old file.
  ASSERT_EQ(0, ::chmod(target.c_str(), 0640));
  // The link text is relative and therefore resolves from the folder of the link, not from the
  // working directory of the process.
  ASSERT_EQ(0, ::symlink("real.tvs", link.c_str()));

  ASSERT_TRUE(WriteFileAtomically(link, "new", &error)) << error;
  struct stat st {};
  // lstat describes the link itself, while stat below follows it to the target.
  ASSERT_EQ(0, ::lstat(link.c_str(), &st));
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a plain file";
  ASSERT_EQ(0, ::stat(target.c_str(), &st));
  EXPECT_EQ(0640u, st.st_mode & 07777);
  EXPECT_EQ("new", ReadBack(target));
}

TEST(FileUtilTest, AtomicWriteNeverOpensAPlantedTemporary) {
  ScopedTempDir dir("mv-fu");
  const std::string path = dir.path() + "/HKCR.reg";
  const std::string victim = dir.path() + "/victim";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(victim, "precious", &error)) << error;
  // Links at every name the next few writes of this process could pick.
  for (unsigned n = 0; n < 200; ++n) {
    // The planted links matter only while this pattern matches the temporary names that
    // WriteFileAtomically picks, so the two have to change together.
    const std::string planted =
        path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(n);
    ASSERT_EQ(0, ::symlink(victim.c_str(), planted.c_str()));
  }
  // The write must get past the occupied names and succeed, not merely leave the victim alone.
  ASSERT_TRUE(WriteFileAtomically(path, "hive", &error)) << error;
  EXPECT_EQ("precious", ReadBack(victim));
  EXPECT_EQ("hive", ReadBack(path));
  struct stat st {};
  ASSERT_EQ(0, ::lstat(path.c_str(), &st));
  // A link at the final path would mean that a planted name had been moved into place.
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST(FileUtilTest, ReadRefusesWhatIsNoRegularFile) {
  ScopedTempDir dir("mv-fu");
  const std::string fifo = dir.path() + "/fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // Opening a FIFO for reading normally blocks until a writer appears, and there is none here, so
  // a plain open would hang the test.
  for (const std::string& path : {fifo, dir.path()}) {
    std::string contents, error;
    EXPECT_EQ(ReadResult::kError, ReadWholeFile(path, 1024, &contents, &error)) << path;
    EXPECT_NE(std::string::npos, error.find(path)) << error;
  }
}

// What a writer in a shared folder may find planted at the name it appends
// to: each is refused, and nothing reaches the file behind it.
TEST(FileUtilTest, AppendRefusesAnythingButARegularFileOfTheUser) {
  ScopedTempDir dir("mv-fu");
  const std::string victim = dir.path() + "/victim";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(victim, "precious", &error)) << error;
  // `plant` puts the obstacle at the given path and returns whether that worked. The hard link is
  // the subtle one: it is a regular file of the same user, so neither type nor owner gives it
  // away, only its link count.
  struct Case {
    const char* what;
    std::function<bool(const std::string& path)> plant;
  } cases[] = {
      {"symbolic link", [&](const std::string& p) { return ::symlink(victim.c_str(), p.c_str()) == 0; }},
      {"dangling link", [&](const std::string& p) { return ::symlink((victim + "-new").c_str(), p.c_str()) == 0; }},
      {"hard link", [&](const std::string& p) { return ::link(victim.c_str(), p.c_str()) == 0; }},
      {"FIFO", [](const std::string& p) { return ::mkfifo(p.c_str(), 0666) == 0; }},
      {"folder", [](const std::string& p) { return ::mkdir(p.c_str(), 0777) == 0; }},
      {"file of another user", [](const std::string& p) {
         // Giving a file away takes root, so for an ordinary user this returns false and the case
         // is skipped.
         return AppendToFile(p, "theirs", nullptr, 0666) && ::chown(p.c_str(), 65534, 65534) == 0;
       }},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path() + "/" + c.what;
    if (!c.plant(path)) {
      // Failing to plant is excused only without root; as root each case has to run.
      EXPECT_NE(0u, ::geteuid()) << c.what;
      std::cout << "[  SKIPPED ] cannot plant a " << c.what << " without root\n";
      continue;
    }
    // Drops the text of the previous round, so that a path found below comes from this call.
    error.clear();
    EXPECT_FALSE(AppendToFile(path, "line\n", &error)) << c.what;
    EXPECT_NE(std::string::npos, error.find(path)) << c.what << ": " << error;
  }
  EXPECT_EQ("precious", ReadBack(victim));
  // Opening the dangling link with creation allowed would have made this file.
  EXPECT_FALSE(std::filesystem::exists(victim + "-new"));
}

// A link of the user is written through (the configuration kept elsewhere);
// one that another user planted in a shared folder is refused.
TEST(FileUtilTest, AtomicWriteRefusesTheLinkOfAnotherUser) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link of another user needs root to plant";
  ScopedTempDir dir("mv-fu");
  const std::string victim = dir.path() + "/victim";
  const std::string link = dir.path() + "/F1000000.DES";
  std::string error;
  ASSERT_TRUE(WriteFileAtomically(victim, "precious", &error)) << error;
  ASSERT_EQ(0, ::symlink(victim.c_str(), link.c_str()));
  // lchown changes the owner of the link itself; chown would follow it and give away the victim
  // instead.
  ASSERT_EQ(0, ::lchown(link.c_str(), 65534, 65534));
  EXPECT_FALSE(WriteFileAtomically(link, "description", &error));
  EXPECT_NE(std::string::npos, error.find(link)) << error;
  EXPECT_EQ("precious", ReadBack(victim));
  struct stat st {};
  ASSERT_EQ(0, ::lstat(link.c_str(), &st));
  // Refusing must also leave the link in place, neither removed nor replaced by a file.
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

}  // namespace
}  // namespace mv
