// Runs the hintdesk program itself: one viewer per application name.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/named_mutex.h"
#include "platform/user_settings.h"
#include "tip_viewer/tips_session.h"
#include "tests/testing/run_program.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/unique_temp.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// Whether `done` holds within a generous deadline.
bool WaitFor(const std::function<bool()>& done) { return WaitUntil(done, std::chrono::seconds(20)); }

class HintdeskProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The programs started inherit MARVELT_HOME and the platform.
    ASSERT_TRUE(suite_home_.ok()) << home_;
  }
  void TearDown() override {
    for (pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t Start(const std::string& app_name) {
    const pid_t pid = StartProgram({HINTDESK_PATH, app_name});
    if (pid > 0) children_.push_back(pid);
    return pid;
  }
  // True while some process holds the viewer lock of `app_name`.
  bool LockHeld(const std::string& app_name) {
    NamedMutex probe(home_);
    return !probe.TryAcquire(TipsMutexName(app_name));
  }
  bool Exited(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }
  // True once process `pid` has a handler for `signal_number` (SigCgt in its
  // /proc status).
  bool Catches(pid_t pid, int signal_number) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("SigCgt:", 0) == 0) {
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        return (caught >> (signal_number - 1)) & 1;
      }
    }
    return false;
  }

  const ScopedEnv offscreen_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedSuiteHome suite_home_{"hd"};
  const std::string home_ = suite_home_.path();
  std::vector<pid_t> children_;
};

TEST_F(HintdeskProcessTest, SecondViewerForSameApplicationEndsAtOnce) {
  Start("Tessavo 7400");
  ASSERT_TRUE(WaitFor([&] { return LockHeld("Tessavo 7400"); }));

  const pid_t second = Start("Tessavo 7400");
  int status = -1;
  ASSERT_TRUE(WaitFor([&] { return Exited(second, &status); }));
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  children_.erase(std::find(children_.begin(), children_.end(), second));

  // Another application name gets a viewer of its own.
  const pid_t other = Start("QLM-DAQ");
  EXPECT_TRUE(WaitFor([&] { return LockHeld("QLM-DAQ"); }));
  EXPECT_FALSE(Exited(other, &status));
}

// A locks folder another user could change is no "viewer showing already":
// the viewer names the refused folder and fails instead of ending quietly.
TEST_F(HintdeskProcessTest, UntrustedLocksFolderIsNamedAndFails) {
  const std::string locks = home_ + "/locks";
  std::filesystem::create_directories(locks);
  std::filesystem::permissions(locks, std::filesystem::perms::all);
  const ProgramRun run =
      RunProgramCaptured({HINTDESK_PATH, "Tessavo 7400"}, {}, UniqueTempPath("hd-locks"));
  EXPECT_EQ(1, run.exit_code);
  EXPECT_NE(std::string::npos, run.err.find(locks)) << run.err;
}

TEST_F(HintdeskProcessTest, PathLikeApplicationNameStaysInsideLockFolder) {
  Start("../x");
  ASSERT_TRUE(WaitFor([&] { return LockHeld("../x"); }));
  EXPECT_FALSE(std::filesystem::exists(home_ + "/xHintreal1Mutex"));
  EXPECT_FALSE(std::filesystem::exists(home_ + "/x"));
}

// Ended by a signal, as a logout or Ctrl-C ends it, the viewer saves its
// settings just as when its window closes: tip 2 of 5 was showing, so 3 is
// the next tip.
TEST_F(HintdeskProcessTest, SavesSettingsWhenEndedBySignal) {
  const std::string tips = home_ + "/tips.txt";
  {
    std::ofstream out(tips);
    for (int i = 1; i <= 5; ++i) out << "Caption " << i << "\nText " << i << "\n";
  }
  for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal_number));
    UserSettings settings(home_);
    ASSERT_TRUE(settings.SaveSetting("Tessavo 7400", kTipsSection, "Filename", tips));
    ASSERT_TRUE(settings.SaveSetting("Tessavo 7400", kTipsSection, "Current", "2"));
    ASSERT_TRUE(settings.SaveSetting("Tessavo 7400", kTipsSection, "Startup", "N"));

    const pid_t viewer = Start("Tessavo 7400");
    // Ready once it catches the signal; probing its lock instead could take
    // the lock for a moment and make the viewer end as a second one.
    ASSERT_TRUE(WaitFor([&] { return Catches(viewer, signal_number); }));
    ASSERT_EQ(kill(viewer, signal_number), 0);
    int status = -1;
    ASSERT_TRUE(WaitFor([&] { return Exited(viewer, &status); }));
    children_.erase(std::find(children_.begin(), children_.end(), viewer));
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);

    const UserSettings saved(home_);
    EXPECT_EQ(saved.GetSetting("Tessavo 7400", kTipsSection, "Current"), "3");
    EXPECT_EQ(saved.GetSetting("Tessavo 7400", kTipsSection, "Startup"), "N");
  }
}

}  // namespace
}  // namespace mv
