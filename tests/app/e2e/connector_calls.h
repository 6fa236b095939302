#ifndef MV_TESTS_APP_E2E_CONNECTOR_CALLS_H_
#define MV_TESTS_APP_E2E_CONNECTOR_CALLS_H_

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/user_settings.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"

namespace mv {

// PerformFunction(code, parameter) on the connector the client created as
// "c": its result, or the answer's text when the call failed ("null" when
// no answer came within `deadline`).
inline std::string PerformOnConnector(ClientProcess& client, int code,
                                      const std::string& parameter,
                                      std::chrono::milliseconds deadline = kE2eDeadline) {
  JsonValue args = JsonValue::MakeArray();
  args.Append(JsonValue::Integer(code));
  args.Append(JsonValue::String(parameter));
  const JsonValue answer =
      client.Command(R"({"call": "PerformFunction", "on": "c", "args": )" + args.Write() + "}",
                     deadline);
  const JsonValue* ret = answer.Find("ret");
  const JsonValue* hr = answer.Find("hr");
  if (hr == nullptr || hr->AsString() != "0x00000000" || ret == nullptr) return answer.Write();
  return std::to_string(ret->AsInteger());
}

// A private suite home, offscreen, with valdock and tessavo registered and
// the tips not shown at start: what a test that drives tessavo through its
// connector starts from.
class ConnectorHomeTest : public ::testing::Test {
 protected:
  explicit ConnectorHomeTest(std::string_view stem) : suite_home_(stem) {}
  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    ASSERT_TRUE(suite_home_.Register(MV_TESSAVO_PATH));
    UserSettings settings(home_);
    ASSERT_TRUE(settings.SaveSetting("Tessavo 7400", "Hintreels", "Startup", "N"));
  }

  const ScopedEnv offscreen_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedSuiteHome suite_home_;
  const std::string home_ = suite_home_.path();
};

}  // namespace mv

#endif  // MV_TESTS_APP_E2E_CONNECTOR_CALLS_H_
