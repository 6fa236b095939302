// The program as its user runs it with a logger: a configuration saved with
// a Vantrel logger opens in a real tessavo on the offscreen platform, whose
// simulated logger's card channels publish their values through a real
// valdock to another client's sink.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <vector>

#include "app/devices/logger/vantrel_family.h"
#include "app/devices/logger/vantrel_device.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "common/server_types.h"
#include "controls/logger/logger_bus.h"
#include "controls/logger/logger_controls.h"
#include "controls/logger/logger_ids.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"
#include "platform/user_settings.h"
#include "tests/server/e2e/client_process.h"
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
    if (sink_ != nullptr) sink_->Release();
    sink_.reset();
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

  // A DataShare object of this test as a sink of every channel's values.
  void OpenSink() {
    std::string error;
    ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &sink_, &error, {.home = home_})) << error;
    uint32_t cookie = 0;
    ASSERT_EQ(S_OK, sink_->Advise(
                        [this](DispId dispid, ArgumentList& args) -> HRESULT {
                          std::lock_guard lock(mutex_);
                          if (dispid == kEventNewMeasValue && args.size() == 4) {
                            ids_.insert(args[0].value.I4());
                          } else if (dispid == kEventNewMeasValues && args.size() == 5) {
                            for (int32_t id : args[1].value.Array().Elements<int32_t>()) {
                              ids_.insert(id);
                            }
                          }
                          arrived_.notify_all();
                          return S_OK;
                        },
                        &cookie));
    ArgumentList sink = {{Variant(int32_t{dsskValues}), false}, {Variant::Currency(1), false}};
    ASSERT_EQ(S_OK, sink_->Invoke(kDispRegisterSinkType, sink).hr);
  }

  // Whether values came for a channel whose number within its source is
  // `local` (logical number × 4096 + slot × 64 + channel).
  bool Received(int32_t local) const {
    for (int32_t id : ids_) {
      if ((id & 0x00FFFFFF) == local) return true;
    }
    return false;
  }

  const ScopedEnv offscreen_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedSuiteHome suite_home_{"lg"};
  const std::string home_ = suite_home_.path();
  pid_t program_ = -1;
  std::shared_ptr<RemoteObject> sink_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::set<int32_t> ids_;  // guarded by mutex_
};

TEST_F(LoggerProcess, SavedLoggerOpensAndItsCardsPublish) {
  const std::string file = home_ + "/bench.tvs";
  WriteConfiguration(file);
  OpenSink();
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  std::unique_lock lock(mutex_);
  // The logger takes logical number 0: slot 1 channel 1 and slot 2
  // channel 1 of the program's source.
  EXPECT_TRUE(arrived_.wait_for(lock, kE2eDeadline, [&] { return Received(65) && Received(129); }))
      << ids_.size() << " channels delivered values";
  lock.unlock();
  EXPECT_EQ(0, ::waitpid(program_, nullptr, WNOHANG)) << "tessavo ended";
}

}  // namespace
}  // namespace mv
