/*
 * Starts real programs and checks what reaches them and what comes back: arguments, streams,
 * environment, session, signal mask, exit code and start errors. Most tests fill in SpawnOptions,
 * spawn, talk to the child over its pipes and then collect its exit. A child reading a pipe lives
 * until the test closes its end, and that gives the tests control over when it exits. Each child
 * is waited for, reaped in the background or detached.
 */
#include "platform/spawner.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "platform/file_util.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

using std::chrono::milliseconds;

// An upper bound for waits that normally end much sooner; it only matters when a test fails.
constexpr milliseconds kDeadline{20000};

std::chrono::steady_clock::time_point Deadline() { return std::chrono::steady_clock::now() + kDeadline; }

// Everything `fd` delivers up to its end.
std::string ReadToEnd(int fd) {
  std::string text;
  char buffer[4096];
  for (;;) {
    // Zero comes only when every write end is closed, so a child's descendants holding the pipe
    // delay the end too. An interrupted read is tried again; another error ends the text.
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return text;
    text.append(buffer, static_cast<size_t>(n));
  }
}

// Runs `argv` with its output on a pipe; its output and exit code.
std::pair<std::string, int> RunToEnd(const std::vector<std::string>& argv, SpawnOptions options = {}) {
  options.out = ChildStream::Pipe();
  ChildProcess child;
  int error = 0;
  // Start errors are moved below -100 to stay apart from exit codes and from -1, a death by
  // signal: ENOENT, 2, becomes -102.
  if (!Spawn(argv, options, &child, &error)) return {"", -100 - error};
  // Reading comes before waiting, because a child that fills the pipe blocks until someone reads
  // and would never exit.
  const std::string out = ReadToEnd(child.out.get());
  return {out, ExitCodeOf(WaitForExit(child.pid))};
}

TEST(SpawnerTest, ArgumentsReachTheProgramAsTheyStand) {
  // Nothing is read by a shell: blanks, quotes, variables and separators
  // arrive unchanged, one argument each.
  const std::vector<std::string> args = {"a b", "$HOME", "; echo no", "`id`", "'q'", "", "*"};
  // printf repeats its format for each further argument, so the brackets show where one ends: "a
  // b" gives "[a b]" and the empty one "[]".
  std::vector<std::string> argv = {"/usr/bin/printf", "[%s]"};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string expected;
  for (const std::string& a : args) expected += "[" + a + "]";
  EXPECT_EQ(std::make_pair(expected, 0), RunToEnd(argv));
}

TEST(SpawnerTest, ExitCodesAndSignalsComeBack) {
  EXPECT_EQ(7, RunToEnd({"/bin/sh", "-c", "exit 7"}).second);
  EXPECT_EQ(0, RunToEnd({"/bin/sh", "-c", "exit 0"}).second);
  EXPECT_EQ(-1, RunToEnd({"/bin/sh", "-c", "kill -KILL $$"}).second);  // died by a signal
}

TEST(SpawnerTest, AProgramThatCannotStartIsReportedByTheSpawn) {
  // A detached start must also report the failed exec to the caller, not just the successful
  // creation of a process.
  for (const bool detached : {false, true}) {
    SpawnOptions options;
    options.detached = detached;
    ChildProcess child;
    int error = 0;
    EXPECT_FALSE(Spawn({"/nonexistent/program"}, options, &child, &error)) << detached;
    EXPECT_EQ(ENOENT, error) << detached;
    EXPECT_EQ(-1, child.pid);
  }
  ChildProcess child;
  int error = 0;
  EXPECT_FALSE(Spawn({}, SpawnOptions{}, &child, &error));
  EXPECT_EQ(EINVAL, error);
}

TEST(SpawnerTest, SearchesPathOnlyWhenAsked) {
  SpawnOptions options;
  // Without the search, "printf" is a path relative to the current folder, where no such file is
  // expected.
  EXPECT_EQ(-100 - ENOENT, RunToEnd({"printf", "x"}, options).second);
  options.search_path = true;
  EXPECT_EQ(std::make_pair(std::string("x"), 0), RunToEnd({"printf", "x"}, options));
}

TEST(SpawnerTest, PipesCarryInputAndOutput) {
  SpawnOptions options;
  options.in = ChildStream::Pipe();
  options.out = ChildStream::Pipe();
  options.err = ChildStream::Pipe();
  ChildProcess child;
  int error = 0;
  ASSERT_TRUE(Spawn({"/bin/sh", "-c", "cat; echo oops >&2"}, options, &child, &error)) << error;
  ASSERT_EQ(5, ::write(child.in.get(), "hello", 5));
  // cat ends only when the last write end closes, and "oops" is written after that. Without this
  // line the next read would wait forever.
  child.in.reset();  // the end of its input
  EXPECT_EQ("hello", ReadToEnd(child.out.get()));
  EXPECT_EQ("oops\n", ReadToEnd(child.err.get()));
  EXPECT_EQ(0, ExitCodeOf(WaitForExit(child.pid)));
}

TEST(SpawnerTest, FilesAndTheNullDeviceAsStreams) {
  ScopedTempDir dir("mv-spawn");
  const std::string input = dir.path() + "/in";
  const std::string output = dir.path() + "/out";
  ASSERT_TRUE(AppendToFile(input, "from a file\n"));
  SpawnOptions options;
  options.in = ChildStream::File(input);
  options.out = ChildStream::File(output);
  options.err = ChildStream::Null();
  ChildProcess child;
  int error = 0;
  ASSERT_TRUE(Spawn({"/bin/sh", "-c", "cat; echo hidden >&2"}, options, &child, &error));
  // The output file is complete only after the exit, so the wait comes before the read.
  EXPECT_EQ(0, ExitCodeOf(WaitForExit(child.pid)));
  std::string contents, why;
  ASSERT_EQ(ReadResult::kOk, ReadWholeFile(output, 1024, &contents, &why));
  EXPECT_EQ("from a file\n", contents);
  struct stat st {};
  ASSERT_EQ(0, ::stat(output.c_str(), &st));
  EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST(SpawnerTest, TheEnvironmentIsTheOneGiven) {
  const std::vector<std::string> environment = {"MV_SPAWN_TEST=given"};
  SpawnOptions options;
  // The list replaces the inherited environment and is not added to it: HOME comes out empty,
  // giving "given|".
  options.environment = &environment;
  EXPECT_EQ(std::make_pair(std::string("given|"), 0),
            RunToEnd({"/bin/sh", "-c", "printf '%s|%s' \"$MV_SPAWN_TEST\" \"$HOME\""}, options));
}

TEST(SpawnerTest, ANewSessionIsLedByTheChild) {
  SpawnOptions options;
  options.new_session = true;
  options.in = ChildStream::Pipe();
  ChildProcess child;
  int error = 0;
  ASSERT_TRUE(Spawn({"/bin/cat"}, options, &child, &error));
  // cat is still alive here, held by its open input, so its ids can be asked for. A session
  // leader's pid is both its session id and its group id.
  EXPECT_EQ(child.pid, ::getsid(child.pid));
  EXPECT_EQ(child.pid, ::getpgid(child.pid));
  int status = 0;
  // A deadline of now only polls, and it must not report an exit while cat still runs.
  EXPECT_FALSE(WaitForExitUntil(child.pid, std::chrono::steady_clock::now(), &status));
  child.in.reset();
  ASSERT_TRUE(WaitForExitUntil(child.pid, Deadline(), &status));
  EXPECT_EQ(0, ExitCodeOf(status));
}

TEST(SpawnerTest, WithoutANewSessionTheChildStaysInOurs) {
  SpawnOptions options;
  options.in = ChildStream::Pipe();
  ChildProcess child;
  int error = 0;
  ASSERT_TRUE(Spawn({"/bin/cat"}, options, &child, &error));
  EXPECT_EQ(::getsid(0), ::getsid(child.pid));
  child.in.reset();
  EXPECT_EQ(0, ExitCodeOf(WaitForExit(child.pid)));
}

TEST(SpawnerTest, TheSignalMaskIsClearedWhenAsked) {
  // Blocked here, SIGUSR1 would stay blocked in the child unless cleared.
  sigset_t usr1, former;
  sigemptyset(&usr1);
  sigaddset(&usr1, SIGUSR1);
  // Children inherit the mask of the spawning thread. It is restored before the checks, so a
  // failure does not leak it into other tests.
  ASSERT_EQ(0, ::pthread_sigmask(SIG_BLOCK, &usr1, &former));
  // grep reads its own status: no shell in between that might reset the mask.
  const std::vector<std::string> argv = {"/bin/grep", "SigBlk", "/proc/self/status"};
  const std::string inherited = RunToEnd(argv).first;
  SpawnOptions options;
  options.clear_signal_mask = true;
  const std::string cleared = RunToEnd(argv, options).first;
  ::pthread_sigmask(SIG_SETMASK, &former, nullptr);
  // SigBlk is a hexadecimal mask with signal n at bit n - 1; for signal 10 that is 1 << 9 = 0x200.
  EXPECT_NE(std::string::npos, inherited.find("200")) << inherited;  // bit 10: SIGUSR1
  EXPECT_EQ(std::string::npos, cleared.find("200")) << cleared;
}

TEST(SpawnerTest, ADetachedChildIsNotOurs) {
  ScopedTempDir dir("mv-spawn");
  const std::string marker = dir.path() + "/marker";
  SpawnOptions options;
  options.detached = true;
  options.in = options.out = options.err = ChildStream::Null();
  ChildProcess child;
  int error = 0;
  // The rename makes the marker appear with its contents complete, so seeing it is enough to read
  // it. The shell writes its own pid, $$.
  ASSERT_TRUE(Spawn({"/bin/sh", "-c", "echo $$ > " + marker + ".tmp && mv " + marker + ".tmp " + marker},
                    options, &child, &error))
      << error;
  EXPECT_GT(child.pid, 0);
  ASSERT_TRUE(WaitUntil([&] { return ::access(marker.c_str(), F_OK) == 0; }, kDeadline));
  std::string contents, why;
  ASSERT_EQ(ReadResult::kOk, ReadWholeFile(marker, 64, &contents, &why));
  EXPECT_EQ(std::to_string(child.pid) + "\n", contents);  // the pid returned is the program's
  // Cleared so that a stale value cannot pass for ECHILD.
  errno = 0;
  EXPECT_EQ(-1, ::waitpid(child.pid, nullptr, WNOHANG));  // never ours to reap
  EXPECT_EQ(ECHILD, errno);
  // Pipes would tie it to this process: refused.
  options.out = ChildStream::Pipe();
  EXPECT_FALSE(Spawn({"/bin/true"}, options, &child, &error));
  EXPECT_EQ(EINVAL, error);
}

TEST(SpawnerTest, ReapInBackgroundLeavesNoZombie) {
  SpawnOptions options;
  options.in = ChildStream::Pipe();
  ChildProcess child;
  int error = 0;
  ASSERT_TRUE(Spawn({"/bin/cat"}, options, &child, &error));
  // From here the exit status belongs to the background reaper, so the test must not wait for the
  // pid itself. Signal 0 still succeeds on a zombie, hence only ESRCH proves the reaping.
  ReapInBackground(child.pid);
  child.in.reset();
  // Once reaped, the process id is gone entirely.
  EXPECT_TRUE(WaitUntil([&] { return ::kill(child.pid, 0) != 0 && errno == ESRCH; }, kDeadline));
}

}  // namespace
}  // namespace mv
