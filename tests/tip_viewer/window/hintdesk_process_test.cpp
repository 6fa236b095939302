// Runs the hintdesk program itself: one viewer per application name.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "platform/named_mutex.h"
#include "tip_viewer/tips_session.h"
#include "tests/testing/unique_temp.h"

namespace mv {
namespace {

// Polls `done` until it holds or `seconds` pass.
bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class HintdeskProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = UniqueTempPath("hintdesk_process_home");
    std::filesystem::remove_all(home_);
    std::filesystem::create_directories(home_);
  }
  void TearDown() override {
    for (pid_t pid : children_) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  pid_t Start(const std::string& app_name) {
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("MARVELT_HOME", home_.c_str(), 1);
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
      execl(HINTDESK_PATH, "hintdesk", app_name.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    children_.push_back(pid);
    return pid;
  }
  // True while some process holds the viewer lock of `app_name`.
  bool LockHeld(const std::string& app_name) {
    NamedMutex probe(home_);
    return !probe.TryAcquire(TipsMutexName(app_name));
  }
  bool Exited(pid_t pid, int* status) { return waitpid(pid, status, WNOHANG) == pid; }

  std::string home_;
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

TEST_F(HintdeskProcessTest, PathLikeApplicationNameStaysInsideLockFolder) {
  Start("../x");
  ASSERT_TRUE(WaitFor([&] { return LockHeld("../x"); }));
  EXPECT_FALSE(std::filesystem::exists(home_ + "/xHintreal1Mutex"));
  EXPECT_FALSE(std::filesystem::exists(home_ + "/x"));
}

}  // namespace
}  // namespace mv
