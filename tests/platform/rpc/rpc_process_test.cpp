/*
 * Runs the registered toy server and its clients as real processes and checks who starts a server,
 * who shares it and when it ends. The fixture registers the server in a temporary home and passes
 * settings through the environment, so they must be in place before the process that needs them is
 * started. Objects are created either by this process through activation or by spawned clients
 * that print the server's pid. Comparing those pids with the server's start log shows how many
 * servers ran. Teardown uses the same log to end servers that are still up.
 */
#include <algorithm>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/rpc/activation.h"
#include "platform/unique_fd.h"
#include "platform/rpc/rpc_client.h"
#include "platform/rpc/rpc_socket.h"
#include "tests/platform/rpc/helpers/toy_object.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/run_program.h"
#include "tests/testing/temp_dir.h"
#include "tests/testing/wait.h"

extern char** environ;

namespace mv {
namespace {

constexpr int kDeadlineMs = 20000;

#if defined(__SANITIZE_ADDRESS__)
// The first macro is GCC's way of announcing the sanitizer and __has_feature is Clang's. The
// feature query sits in a nested #if because a preprocessor without __has_feature could not parse
// it on the same line as the defined() test.
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

using Child = PipedChild;

Child Spawn(const std::vector<std::string>& argv) {
  Child child = SpawnPiped(argv);
  EXPECT_EQ(0, child.error) << argv[0];
  return child;
}

// One line of the child's output, waiting at most the deadline.
std::string ReadLine(int fd) {
  // A newline, the end of output, a failed read and a timeout all return what has been gathered so
  // far. An empty or short line can therefore mean a silent child, and callers must check the
  // content.
  std::string line;
  char c;
  while (true) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, kDeadlineMs) != 1 || ::read(fd, &c, 1) != 1 || c == '\n') return line;
    line += c;
  }
}

// Waits for the end of process `pid` (not necessarily our child).
bool WaitForExit(pid_t pid) { return WaitForProcessEnd(pid, std::chrono::milliseconds(kDeadlineMs)); }

int ExitCode(const std::vector<std::string>& argv) {
  Child c = Spawn(argv);
  // Both pipes are closed before the wait, so the child sees the end of its input and cannot block
  // on an output pipe that nobody drains.
  EXPECT_TRUE(CloseFd(c.in));
  EXPECT_TRUE(CloseFd(c.out));
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  // A child ended by a signal has no exit code. It yields -1, which no normal exit can produce.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A private suite home with the test server registered in it; client
// processes find it through the inherited environment.
class ServerProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(home_.empty());
    // The variables come before the registration run below, which inherits them and so writes to
    // the private home.
    home_env_.Set(home_);
    start_log_env_.Set(home_ + "/starts.log");
    // One minute of idle time keeps a server from leaving in the middle of a test. The idle test
    // sets a shorter time itself.
    idle_env_.Set("60000");
    options_.home = home_;
    ASSERT_EQ(0, ExitCode({MV_RPC_TEST_SERVER, "-RegServer"}));
  }

  void TearDown() override {
    objects_.clear();
    for (Child& c : children_) {
      ::kill(c.pid, SIGKILL);
      ::waitpid(c.pid, nullptr, 0);
      // Teardown of killed children: nothing is left to undo.
      (void)CloseFd(c.in);
      (void)CloseFd(c.out);
    }
    // Servers may have been started by client processes, so their pids are known only from the
    // log. For "start 4711" the pid begins at position 6.
    for (const std::string& line : Log()) {
      if (line.rfind("start ", 0) == 0) ::kill(std::stoi(line.substr(6)), SIGKILL);
    }
  }

  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::ifstream log(home_ + "/starts.log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  std::shared_ptr<RemoteObject> Create(const char* prog_id) {
    std::shared_ptr<RemoteObject> object;
    std::string error;
    EXPECT_EQ(S_OK, CreateObject(prog_id, &object, &error, options_)) << error;
    // The fixture keeps a second reference until teardown. A test that wants the object gone must
    // clear objects_ as well as its own pointer.
    if (object) objects_.push_back(object);
    return object;
  }

  static int32_t Pid(RemoteObject& object) {
    ArgumentList args;
    return object.Invoke(kToyPid, args).value.I4();
  }

  // The returned reference points into children_, so the next call may invalidate it. Finish with
  // one child before starting another, or walk children_ once all are started.
  Child& Client(bool wait) {
    std::vector<std::string> argv = {MV_RPC_TEST_CLIENT, kToyProgId};
    if (wait) argv.push_back("wait");
    children_.push_back(Spawn(argv));
    return children_.back();
  }

  // The variables the tests set, put back after each test.
  ScopedEnv home_env_{"MARVELT_HOME"};
  ScopedEnv start_log_env_{"MV_RPC_TEST_START_LOG"};
  ScopedEnv idle_env_{"MV_RPC_TEST_IDLE_MS"};
  ScopedTempDir home_dir_{"mv-rpc"};
  // Initialised from home_dir_, which must therefore stay declared above it.
  const std::string home_ = home_dir_.path();
  ActivationOptions options_;
  std::vector<std::shared_ptr<RemoteObject>> objects_;
  std::vector<Child> children_;
};

TEST_F(ServerProcess, ClientProcessesAndClassesShareOneServer) {
  Child& a = Client(false);
  const std::string first = ReadLine(a.out);
  // rfind with position 0 is a prefix test. It also catches the empty line of a client that never
  // answered, which would make the comparisons below meaningless.
  ASSERT_EQ(0u, first.rfind("pid ", 0)) << first;
  Child& b = Client(false);
  EXPECT_EQ(first, ReadLine(b.out));
  // A second class of the same program lives in the same process.
  std::shared_ptr<RemoteObject> other = Create(kOtherProgId);
  ASSERT_TRUE(other);
  EXPECT_EQ(first, "pid " + std::to_string(Pid(*other)));
  // One line in the log means one start and no stop.
  EXPECT_EQ(1u, Log().size());
}

TEST_F(ServerProcess, ConcurrentFirstCreationsStartExactlyOneServer) {
  constexpr int kClients = 6;
  // All clients are spawned before the first newline is written, so process start-up does not
  // spread their creations apart.
  for (int i = 0; i < kClients; ++i) Client(true);
  for (Child& c : children_) ASSERT_EQ(1, ::write(c.in, "\n", 1));
  std::set<std::string> pids;
  for (Child& c : children_) pids.insert(ReadLine(c.out));
  // The set folds equal lines into one. Six silent clients would also leave a single empty entry,
  // which the prefix check below rules out.
  ASSERT_EQ(1u, pids.size()) << *pids.begin();
  EXPECT_EQ(0u, pids.begin()->rfind("pid ", 0)) << *pids.begin();
  EXPECT_EQ(1u, Log().size());
}

TEST_F(ServerProcess, KilledClientLosesItsObjectsAndOthersGoOn) {
  std::shared_ptr<RemoteObject> mine = Create(kToyProgId);
  ASSERT_TRUE(mine);
  Child& other = Client(false);
  ASSERT_EQ("pid " + std::to_string(Pid(*mine)), ReadLine(other.out));
  ArgumentList two = {Argument{Variant(2), false}};
  EXPECT_TRUE(mine->Invoke(kToyWaitLive, two).value.Bool());
  ::kill(other.pid, SIGKILL);
  // SIGKILL gives the client no chance to release its object, so the count can fall from two to
  // one only if the server notices the lost connection.
  ArgumentList one = {Argument{Variant(1), false}};
  EXPECT_TRUE(mine->Invoke(kToyWaitLive, one).value.Bool());
  ArgumentList add = {Argument{Variant(20), false}, Argument{Variant(22), false}};
  EXPECT_EQ(42, mine->Invoke(kToyAdd, add).value.I4());
}

TEST_F(ServerProcess, ServerEndsAfterTheIdleTimeAndTheNextCreationStartsAFreshOne) {
  // Set before the creation, because the server started by it takes the idle time from its
  // environment.
  idle_env_.Set("200");
  std::shared_ptr<RemoteObject> object = Create(kToyProgId);
  ASSERT_TRUE(object);
  const pid_t first = Pid(*object);
  // Both references have to go, the fixture's and the test's, or the server would never become
  // idle.
  objects_.clear();
  object.reset();
  ASSERT_TRUE(WaitForExit(first));
  // On a slow machine a server may end by the short idle time before the
  // creation reached it, and the client starts another: whatever came first,
  // every server stopped, the one that served the object last.
  const std::vector<std::string> log = Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ((std::vector<std::string>{"start " + std::to_string(first),
                                      "stop " + std::to_string(first)}),
            std::vector<std::string>(log.end() - 2, log.end()));
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("start ", 0) == 0; }),
            std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("stop ", 0) == 0; }));
  object = Create(kToyProgId);
  ASSERT_TRUE(object);
  EXPECT_NE(first, Pid(*object));
}

TEST_F(ServerProcess, RunningOutOfDescriptorsIsPassing) {
  if (kSanitized) {
    // The sanitizers' own checks need a free descriptor (UBSan's vptr check
    // probes memory through a pipe) and report false faults without one.
    GTEST_SKIP() << "needs a server built without sanitizers";
  }
  constexpr int kMaxFiles = 48;
  std::shared_ptr<RemoteObject> mine;
  {
    // The limit is in the environment only while the server starts.
    const ScopedEnv max_files("MV_RPC_TEST_MAX_FILES", std::to_string(kMaxFiles));
    mine = Create(kToyProgId);
  }
  ASSERT_TRUE(mine);
  const pid_t server = Pid(*mine);
  const std::string socket = home_ + "/run/" + kToyAppId + ".sock";
  // Silent clients until the server has no descriptor left.
  std::vector<int> flood;
  // 96 connections against 48 descriptors. A connect succeeds once the kernel has queued it, so
  // S_OK does not show that the server accepted it, and exhaustion is checked separately below.
  for (int i = 0; i < 2 * kMaxFiles; ++i) {
    int fd = -1;
    ASSERT_EQ(S_OK, ConnectTo(socket, &fd, nullptr));
    flood.push_back(fd);
  }
  // Exhausted: every descriptor number below the limit is taken.
  auto exhausted = [server] {
    // Each entry in this directory is named after an open descriptor. If reading it fails, the set
    // stays short and the next poll tries again.
    const std::filesystem::path dir = "/proc/" + std::to_string(server) + "/fd";
    std::set<int> taken;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dir, ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
      const int fd = std::atoi(it->path().filename().c_str());
      // Descriptors opened before a limit is lowered can have higher numbers. They take up no
      // number below the limit and are not counted.
      if (fd < kMaxFiles) taken.insert(fd);
    }
    return taken.size() == static_cast<size_t>(kMaxFiles);
  };
  ASSERT_TRUE(WaitUntil(exhausted, std::chrono::milliseconds(kDeadlineMs)));
  for (int fd : flood) EXPECT_TRUE(CloseFd(fd));

  // The server takes new clients again once descriptors come back.
  std::shared_ptr<ClientConnection> fresh;
  std::string error;
  // Connects to the socket directly instead of going through activation, which could start a
  // replacement server and hide a dead one.
  ASSERT_EQ(S_OK, ClientConnection::Open(socket, &fresh, &error)) << error;
  std::shared_ptr<RemoteObject> other;
  ASSERT_EQ(S_OK, fresh->CreateObject(kToyProgId, &other, &error)) << error;
  ArgumentList add = {Argument{Variant(20), false}, Argument{Variant(22), false}};
  EXPECT_EQ(42, other->Invoke(kToyAdd, add).value.I4());
  EXPECT_EQ(42, mine->Invoke(kToyAdd, add).value.I4());
  EXPECT_EQ(server, Pid(*other));
}

TEST_F(ServerProcess, UnregisteredClassIsReported) {
  ASSERT_EQ(0, ExitCode({MV_RPC_TEST_SERVER, "/UnregServer"}));
  std::shared_ptr<RemoteObject> object;
  std::string error;
  EXPECT_EQ(CO_E_CLASSSTRING, CreateObject(kToyProgId, &object, &error, options_));
  EXPECT_NE(std::string::npos, error.find(kToyProgId)) << error;
  // The failed creation started no server, and the registration runs left no line either.
  EXPECT_TRUE(Log().empty());
}

}  // namespace
}  // namespace mv
