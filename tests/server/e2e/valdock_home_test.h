#ifndef MV_TESTS_SERVER_E2E_VALDOCK_HOME_TEST_H_
#define MV_TESTS_SERVER_E2E_VALDOCK_HOME_TEST_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "tests/server/e2e/client_process.h"
#include "tests/testing/suite_home.h"

namespace mv {

// A test with a suite home of its own, in which valdock is registered and
// valdock-client processes talk to it. Every server of the home is killed
// and the home removed afterwards; MARVELT_HOME is put back.
class ValdockHomeTest : public ::testing::Test {
 protected:
  // `stem` starts the home's name; keep it short: the server's socket lives
  // under the home and a socket path holds at most 107 bytes.
  explicit ValdockHomeTest(std::string_view stem) : suite_home_(stem) {}

  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
  }

  void TearDown() override {
    clients_.clear();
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

  ScopedSuiteHome suite_home_;
  const std::string home_ = suite_home_.path();
  std::vector<std::unique_ptr<ClientProcess>> clients_;
};

}  // namespace mv

#endif  // MV_TESTS_SERVER_E2E_VALDOCK_HOME_TEST_H_
