#ifndef MV_TESTS_SERVER_E2E_VALDOCK_HOME_TEST_H_
#define MV_TESTS_SERVER_E2E_VALDOCK_HOME_TEST_H_

#include <signal.h>
#include <sys/un.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/e2e/client_process.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/unique_temp.h"

namespace mv {

// A test with a suite home of its own, in which valdock is registered and
// valdock-client processes talk to it. Every server of the home is killed
// and the home removed afterwards; MARVELT_HOME is put back.
class ValdockHomeTest : public ::testing::Test {
 protected:
  // `stem` starts the home's name; keep it short: the server's socket lives
  // under the home and a socket path holds at most 107 bytes.
  explicit ValdockHomeTest(std::string stem) : stem_(std::move(stem)) {}

  void SetUp() override {
    home_ = UniqueTempPath(stem_);
    ASSERT_LT(home_.size() + 60, sizeof(sockaddr_un{}.sun_path)) << home_;
    std::filesystem::create_directories(home_);
    ::setenv("MARVELT_HOME", home_.c_str(), 1);
    ASSERT_EQ(0, RunProgram({MV_VALDOCK_PATH, "-RegServer"}));
  }

  void TearDown() override {
    clients_.clear();
    for (pid_t pid : Servers()) {
      ::kill(pid, SIGKILL);
      WaitForProcessEnd(pid, kE2eDeadline);
    }
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
  }

  std::vector<pid_t> Servers() const { return ServerProcesses(MV_VALDOCK_PATH, home_); }

  ClientProcess& Client() {
    clients_.push_back(std::make_unique<ClientProcess>(MV_VALDOCK_CLIENT_PATH));
    return *clients_.back();
  }

  static void Create(ClientProcess& client, const std::string& prog_id, const std::string& name) {
    const JsonValue answer =
        client.Command(R"({"create": ")" + prog_id + R"(", "as": ")" + name + R"("})");
    ASSERT_EQ(R"({"ok": true})", answer.Write());
  }

  static JsonValue Call(ClientProcess& client, const std::string& on, const std::string& method,
                        const std::string& args = "[]") {
    return client.Command(R"({"call": ")" + method + R"(", "on": ")" + on + R"(", "args": )" + args + "}");
  }

  const ScopedEnv saved_home_{"MARVELT_HOME"};
  std::string home_;
  std::vector<std::unique_ptr<ClientProcess>> clients_;

 private:
  std::string stem_;
};

}  // namespace mv

#endif  // MV_TESTS_SERVER_E2E_VALDOCK_HOME_TEST_H_
