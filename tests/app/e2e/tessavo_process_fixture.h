#ifndef MV_TESTS_APP_E2E_TESSAVO_PROCESS_FIXTURE_H_
#define MV_TESTS_APP_E2E_TESSAVO_PROCESS_FIXTURE_H_

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <string>

#include <gtest/gtest.h>

#include "app/document/document_context.h"
#include "platform/user_settings.h"
#include "tests/testing/recording_sink.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"

namespace mv {

// A tessavo as its user runs it, in a private suite home with valdock
// registered and the tip viewer off, on the offscreen platform. The test
// starts the program into `program_`, which is killed when the test ends;
// `sink_` records the values that reach the home's valdock.
class TessavoProcessTest : public ::testing::Test {
 protected:
  // `home_name` names the suite home (short: the server socket lives there).
  explicit TessavoProcessTest(const char* home_name) : suite_home_(home_name) {}

  void SetUp() override {
    ASSERT_TRUE(suite_home_.ok()) << home_;
    ASSERT_TRUE(suite_home_.Register(MV_VALDOCK_PATH));
    UserSettings settings(home_);
    ASSERT_TRUE(settings.SaveSetting("Tessavo 7400", "Hintreels", "Startup", "N"));
  }
  void TearDown() override {
    if (program_ > 0) {
      ::kill(program_, SIGKILL);
      ::waitpid(program_, nullptr, 0);
    }
    ResetDocumentContext();
  }

  const ScopedEnv offscreen_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedSuiteHome suite_home_;
  const std::string home_ = suite_home_.path();
  pid_t program_ = -1;
  RecordingSink sink_;
};

}  // namespace mv

#endif  // MV_TESTS_APP_E2E_TESSAVO_PROCESS_FIXTURE_H_
