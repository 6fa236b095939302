/*
 * Checks a mutex that processes share by name through a common home folder. Forked children show
 * that a held name is refused to others while a different name stays free, and that destroying the
 * holder frees it. The second test shows how a name is turned into a file name that cannot lead
 * out of the locks folder.
 */
#include "platform/named_mutex.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tests/testing/temp_dir.h"

namespace mv {
namespace {

// Forks a child that tries to take `name` and reports the outcome in its
// exit status (0 taken, 1 refused).
int ChildTries(const std::string& home, const std::string& name) {
  const pid_t pid = ::fork();
  // The child leaves through _exit, which skips the exit handlers and buffered output it copied
  // from the test process.
  if (pid == 0) {
    NamedMutex mutex(home);
    ::_exit(mutex.TryAcquire(name) ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A child that died from a signal gives -1, which matches neither expected outcome.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(NamedMutexTest, HeldAgainstOtherProcessesUntilReleased) {
  ScopedTempDir home;
  {
    NamedMutex mutex(home.path());
    ASSERT_TRUE(mutex.TryAcquire("Tessavo1Mutex"));
    EXPECT_EQ(ChildTries(home.path(), "Tessavo1Mutex"), 1);
    EXPECT_EQ(ChildTries(home.path(), "OtherMutex"), 0);
    NamedMutex second(home.path());
    // Starts non-empty to show that an ordinary refusal clears the text.
    std::string why = "unset";
    EXPECT_FALSE(second.TryAcquire("Tessavo1Mutex", &why)) << "also refused inside one process";
    EXPECT_EQ("", why) << "held by another is no failure";
  }
  EXPECT_EQ(ChildTries(home.path(), "Tessavo1Mutex"), 0) << "released with its object";
}

TEST(NamedMutexTest, ANameNeverBecomesAPath) {
  struct Row {
    const char* name;
    const char* stem;
  };
  // Escaping works byte by byte, so the two UTF-8 bytes of one letter give two groups. The percent
  // sign is escaped as well, which keeps the name "%2F" apart from "/". Dots stay as they are
  // unless they make up the whole name, where they would mean a folder.
  const Row rows[] = {
      {"Tessavo1Mutex", "Tessavo1Mutex"},
      {"../x", "..%2Fx"},
      {".", "%2E"},
      {"..", "%2E%2E"},
      {"a b/c\\d%", "a%20b%2Fc%5Cd%25"},
      {"\xc3\xa9", "%C3%A9"},
  };
  for (const Row& row : rows) EXPECT_EQ(NamedMutex::EscapeName(row.name), row.stem);

  ScopedTempDir home;
  NamedMutex mutex(home.path());
  for (const char* name : {"../x", "..", "/etc/y"}) {
    ASSERT_TRUE(mutex.TryAcquire(name)) << name;
  }
  mutex.Release();
  // Everything stayed inside the locks folder.
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(home.path())) {
    EXPECT_EQ(entry.path().filename(), "locks");
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
  EXPECT_FALSE(mutex.TryAcquire(""));
  // Each slash becomes three characters, so the file name would have 300, above the usual Linux
  // limit of 255.
  EXPECT_FALSE(mutex.TryAcquire(std::string(100, '/')));
}

}  // namespace
}  // namespace mv
