// The program as its user runs it with a logger: a configuration saved with
// a Vantrel logger opens in a real tessavo on the offscreen platform, whose
// simulated logger's card channels publish their values through a real
// valdock to another client's sink.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>

#include "app/devices/logger/vantrel_family.h"
#include "app/devices/logger/vantrel_device.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/logger_controls.h"
#include "controls/logger/logger_ids.h"
#include "platform/rpc/activation.h"
#include "platform/user_settings.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/recording_sink.h"
#include "tests/testing/run_program.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

class LoggerProcess : public ::testing::Test {
 protected:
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
    sink_.Close();
    ResetDocumentContext();
  }

  // Stores a configuration with the program's bench logger (a Vantrel at
  // address 1 of port SIM1, a TX2B in slot 1 and a TX4V in slot 2) as the
  // add-logger dialog and the slot commands would have built it.
  void WriteConfiguration(const std::string& path) {
    ResetDocumentContext();
    auto bus = std::make_shared<LoggerBus>(SystemClock::Instance());
    bus->AddPort(1, 1, "SIM1");
    ASSERT_EQ(S_OK, bus->AddLogger(BusKey{1, 1, 1}, kModelVantrel, 7401));
    ControlRegistry registry;
    ASSERT_EQ(S_OK, RegisterLoggerControls(registry, bus));
    auto services = std::make_shared<LoggerServices>();
    services->registry = &registry;
    DocumentServices families;
    PlugLoggerFamily(&families.families, services);
    clsSettings document(families);
    services->document = &document;
    VantrelPtr logger = clsVantrelDevice::Create(services);
    ASSERT_NE(nullptr, logger);
    logger->SelectDeviceEx(1, 1, 1, false);
    logger->Slots(1)->SetCard(kCardTX2B);
    logger->Slots(2)->SetCard(kCardTX4V);
    logger->SetName("Bench");
    document.SetAsDevs(logger->ConnectString(), logger);
    ASSERT_TRUE(document.StoreConfigurationToFile(path));
    ASSERT_TRUE(document.Cleanup());
  }

  // Whether values came for a channel whose number within its source is
  // `local` (logical number × 4096 + slot × 64 + channel).
  static bool Received(const ReceivedValues& received, int32_t local) {
    for (const auto& [id, values] : received) {
      if ((id & 0x00FFFFFF) == local) return true;
    }
    return false;
  }

  const ScopedEnv offscreen_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedSuiteHome suite_home_{"lg"};
  const std::string home_ = suite_home_.path();
  pid_t program_ = -1;
  RecordingSink sink_;
};

TEST_F(LoggerProcess, SavedLoggerOpensAndItsCardsPublish) {
  const std::string file = home_ + "/bench.tvs";
  WriteConfiguration(file);
  ASSERT_TRUE(sink_.Open(home_));
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  // The logger takes logical number 0: slot 1 channel 1 and slot 2
  // channel 1 of the program's source.
  EXPECT_TRUE(sink_.WaitFor(
      [](const ReceivedValues& received) {
        return Received(received, 65) && Received(received, 129);
      },
      kE2eDeadline))
      << sink_.channel_count() << " channels delivered values";
  EXPECT_EQ(0, ::waitpid(program_, nullptr, WNOHANG)) << "tessavo ended";
}

}  // namespace
}  // namespace mv
