// The main program as its user starts it: a real tessavo process on the
// offscreen platform, beside a real valdock, in a suite home of its own.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "app/shell/data_hub.h"
#include "common/string_table.h"
#include "platform/registry.h"
#include "platform/user_settings.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/run_program.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/unique_temp.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// Starts tessavo with `args`, its output discarded; its pid, or -1.
pid_t StartTessavo(const std::vector<std::string>& args) {
  std::vector<std::string> argv{MV_TESSAVO_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  return StartProgram(argv, /*quiet=*/true);
}

// Waits for child `pid` to end; its exit code, or -1 when it still runs at
// the deadline (or did not end normally).
int WaitForExit(pid_t pid, std::chrono::milliseconds deadline) {
  int status = 0;
  if (!WaitForProcessEnd(pid, deadline) || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool StillRunning(pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) == 0; }

// Waits until process `pid` holds the single-instance lock file open.
bool WaitForLock(pid_t pid) {
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  return WaitUntil(
      [&] {
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
          std::error_code ignored;
          const std::string target = std::filesystem::read_symlink(entry.path(), ignored).string();
          if (target.find("/locks/Tessavo1Mutex") != std::string::npos) return true;
        }
        return false;
      },
      kE2eDeadline);
}

class Tessavo : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    // No tip viewer in tests.
    UserSettings settings(home_);
    ASSERT_TRUE(settings.SaveSetting("Tessavo 7400", "Hintreels", "Startup", "N"));
  }

  void TearDown() override {
    for (pid_t pid : programs_) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
    clients_.clear();
  }

  pid_t Start(const std::vector<std::string>& args) {
    const pid_t pid = StartTessavo(args);
    if (pid > 0) programs_.push_back(pid);
    return pid;
  }

  void Forget(pid_t pid) { std::erase(programs_, pid); }

  // Starts a client whose object brings up valdock.
  void StartServer() {
    clients_.push_back(std::make_unique<ClientProcess>(MV_VALDOCK_CLIENT_PATH));
    ASSERT_EQ(R"({"ok": true})",
              clients_.back()->Command(R"({"create": "Valdock.DataShare.1", "as": "w"})").Write());
    ASSERT_EQ(1u, ServerProcesses(MV_VALDOCK_PATH, home_).size());
  }

  const ScopedEnv offscreen_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedSuiteHome suite_home_{"tv"};
  const std::string home_ = suite_home_.path();
  std::vector<pid_t> programs_;
  std::vector<std::unique_ptr<ClientProcess>> clients_;
};

TEST_F(Tessavo, Help) {
  EXPECT_EQ(0, RunProgram({MV_TESSAVO_PATH, "--help"}));
}

// Without a display the program says so and ends, instead of aborting.
TEST_F(Tessavo, NoDisplay) {
  const ScopedEnv no_platform("QT_QPA_PLATFORM", std::nullopt);
  const ScopedEnv no_display("DISPLAY", std::nullopt);
  const ScopedEnv no_wayland("WAYLAND_DISPLAY", std::nullopt);
  EXPECT_EQ(1, RunProgram({MV_TESSAVO_PATH}));
}

// Opening a configuration connects the program to the running server as the
// source "Tessavo|Tessa".
TEST_F(Tessavo, Registers) {
  StartServer();
  const std::string file = home_ + "/a.tvs";
  std::ofstream(file) << "";
  ASSERT_GT(Start({"-Embedding", file}), 0);
  Registry registry(home_);
  // The server's own virtual channels may hold a slot before the program's.
  const bool registered = WaitUntil(
      [&] {
        for (int slot = 1; slot <= 7; ++slot) {
          if (registry.GetString(Hive::kLocalMachine, "Software\\Marvelt Virerovaraz\\Valdock",
                                 "ReservedApps_" + std::to_string(slot)) == "Tessavo|Tessa") {
            return true;
          }
        }
        return false;
      },
      kE2eDeadline);
  EXPECT_TRUE(registered) << "no source slot reserved for Tessavo|Tessa";
  // The one server serves it.
  EXPECT_EQ(1u, ServerProcesses(MV_VALDOCK_PATH, home_).size());
}

// The program's connection as it meets a real server: registered as a
// source, asking for the log groups, and unregistered again.
TEST_F(Tessavo, DataHub) {
  RpcDataHub hub(home_);
  std::string error;
  ASSERT_TRUE(hub.Connect(&error)) << error;
  const int32_t id = hub.source_id();
  EXPECT_NE(0, id);
  EXPECT_EQ(0, id & 0x00FFFFFF);
  std::vector<bool> in_use, active;
  int32_t count = -1;
  ASSERT_TRUE(hub.GetLogGroupActivation(&in_use, &active, &count));
  EXPECT_EQ(0, count);
  EXPECT_EQ(0, hub.LogGroupCount());
  EXPECT_EQ("", hub.LogGroupName(0));
  EXPECT_FALSE(hub.IsArchivingDisabled());
  hub.Disconnect();
  EXPECT_EQ(id, hub.source_id());  // kept until the next registration
  EXPECT_FALSE(hub.GetLogGroupActivation(&in_use, &active, &count));
}

// Switching archiving off and on at a real server comes back as two
// status-log lines through the window's event sink.
TEST_F(Tessavo, StatusEvents) {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> lines;
  int passes = 0;
  ServerEventLog log({[](int id) { return std::string(LoadResString(id).value_or("?")); },
                      [](int32_t) { return std::optional<std::string>(); },
                      [&](const std::string& line) {
                        std::lock_guard lock(mutex);
                        lines.push_back(line);
                        changed.notify_all();
                      },
                      [&] {
                        std::lock_guard lock(mutex);
                        ++passes;
                        changed.notify_all();
                      }});
  RpcDataHub hub(home_);
  hub.SetEventLog(&log, {});
  std::string error;
  ASSERT_TRUE(hub.Connect(&error)) << error;
  hub.DisableArchiving(true);
  EXPECT_TRUE(hub.IsArchivingDisabled());
  hub.DisableArchiving(false);
  std::unique_lock lock(mutex);
  EXPECT_TRUE(changed.wait_for(lock, kE2eDeadline, [&] { return passes >= 2; }));
  EXPECT_EQ((std::vector<std::string>{"Archiving disabled", "Archiving enabled"}), lines);
  EXPECT_EQ(2, passes);
  lock.unlock();
  hub.Disconnect();
}

// A logout (SIGTERM) ends the program in order: the window unloads and
// stores its placement.
TEST_F(Tessavo, EndsInOrderOnTerm) {
  const pid_t program = Start({"-Embedding"});
  ASSERT_GT(program, 0);
  ASSERT_TRUE(WaitForLock(program));
  UserSettings settings(home_);
  ASSERT_EQ("", settings.GetSetting("Tessavo 7400", "Settings", "MainWindowState"));
  // The handlers are in place once the lock is held; the signal waits in
  // its pipe until the event loop runs.
  ::kill(program, SIGTERM);
  EXPECT_EQ(0, WaitForExit(program, kE2eDeadline));
  Forget(program);
  EXPECT_EQ("0", settings.GetSetting("Tessavo 7400", "Settings", "MainWindowState"));
}

// A logout while the start-up project selection is open ends the program
// in order too: the dialog closes, the window unloads.
TEST_F(Tessavo, EndsInOrderOnTermDuringProjectSelection) {
  const pid_t program = Start({});
  ASSERT_GT(program, 0);
  ASSERT_TRUE(WaitForLock(program));
  UserSettings settings(home_);
  ::kill(program, SIGTERM);
  EXPECT_EQ(0, WaitForExit(program, kE2eDeadline));
  Forget(program);
  EXPECT_EQ("0", settings.GetSetting("Tessavo 7400", "Settings", "MainWindowState"));
}

// While one program runs a second ends at once, passing nothing on; a
// program that crashed leaves no lock behind.
TEST_F(Tessavo, OneAtATime) {
  const pid_t first = Start({"-Embedding"});
  ASSERT_GT(first, 0);
  ASSERT_TRUE(WaitForLock(first));
  const pid_t second = Start({"-Embedding"});
  EXPECT_EQ(0, WaitForExit(second, kE2eDeadline));
  Forget(second);
  EXPECT_TRUE(StillRunning(first));

  ::kill(first, SIGKILL);
  ::waitpid(first, nullptr, 0);
  Forget(first);
  const pid_t third = Start({"-Embedding"});
  ASSERT_GT(third, 0);
  ASSERT_TRUE(WaitForLock(third));
  const pid_t fourth = Start({"-Embedding"});
  EXPECT_EQ(0, WaitForExit(fourth, kE2eDeadline));
  Forget(fourth);
  EXPECT_TRUE(StillRunning(third));
}

// A locks folder another user could change is no "copy running already":
// the program names the refused folder and fails instead of ending quietly.
TEST_F(Tessavo, UntrustedLocksFolderIsNamedAndFails) {
  const std::string locks = home_ + "/locks";
  std::filesystem::create_directories(locks);
  std::filesystem::permissions(locks, std::filesystem::perms::all);
  const ProgramRun run =
      RunProgramCaptured({MV_TESSAVO_PATH, "-Embedding"}, {}, UniqueTempPath("tv-locks"));
  EXPECT_EQ(1, run.exit_code);
  EXPECT_NE(std::string::npos, run.err.find(locks)) << run.err;
}

}  // namespace
}  // namespace mv
