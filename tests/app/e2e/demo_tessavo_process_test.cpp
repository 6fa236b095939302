// The shipped demonstration configuration as scripts/run.sh opens it: a
// tessavo started for automation on the offscreen platform publishes the
// moving values of every simulated device family through a real valdock.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "app/document/document_context.h"
#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/file_util.h"
#include "platform/registry.h"
#include "platform/rpc/activation.h"
#include "platform/rpc/rpc_client.h"
#include "platform/safe_array.h"
#include "platform/user_settings.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/run_program.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

// Which family a channel identifier belongs to, by its source's reserved
// name and the kind bits of the bus networks' identifiers.
std::string FamilyOf(const std::string& source, int32_t id) {
  if (source == "TR5120|TRSY") return "measuring system";
  if (source == "VChannels|VCHN") return "virtual channel";
  if (source == "Busnet|BNET") {
    switch ((static_cast<uint32_t>(id) >> 20) & 0xF) {
      case 1: return "bus network";
      case 2: return "module network";
      case 3: return "e.gate";
      default: return "bus networks, other";
    }
  }
  return source;
}

class DemoTessavo : public ::testing::Test {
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
    ResetDocumentContext();
  }

  // A copy of the shipped file: its archive folder is made beside it.
  std::string CopyOfDemo() {
    std::string bytes, error;
    EXPECT_EQ(ReadResult::kOk, ReadWholeFile(MV_DEMO_CONFIGURATION, 64 << 20, &bytes, &error))
        << error;
    const std::string copy = home_ + "/demo.tvs";
    EXPECT_TRUE(WriteFileAtomically(copy, bytes, &error)) << error;
    return copy;
  }

  void OpenSink() {
    std::string error;
    ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &sink_, &error, {.home = home_})) << error;
    uint32_t cookie = 0;
    ASSERT_EQ(S_OK, sink_->Advise(
                        [this](DispId dispid, ArgumentList& args) -> HRESULT {
                          std::lock_guard lock(mutex_);
                          if (dispid == kEventNewMeasValue && args.size() == 4) {
                            received_[args[0].value.I4()].insert(args[1].value.R8());
                          } else if (dispid == kEventNewMeasValues && args.size() == 5) {
                            const auto ids = args[1].value.Array().Elements<int32_t>();
                            const auto values = args[2].value.Array().Elements<double>();
                            for (size_t i = 0; i < ids.size() && i < values.size(); ++i) {
                              received_[ids[i]].insert(values[i]);
                            }
                          }
                          arrived_.notify_all();
                          return S_OK;
                        },
                        &cookie));
    ArgumentList sink = {{Variant(int32_t{dsskValues}), false}, {Variant::Currency(1), false}};
    ASSERT_EQ(S_OK, sink_->Invoke(kDispRegisterSinkType, sink).hr);
  }

  // The families whose channels took at least three different values.
  std::set<std::string> MovingFamilies() {
    Registry registry(home_);
    std::map<int, std::string> sources;
    for (int slot = 1; slot <= 7; ++slot) {
      sources[slot] = registry.GetString(Hive::kLocalMachine,
                                         "Software\\Marvelt Virerovaraz\\Valdock",
                                         "ReservedApps_" + std::to_string(slot))
                          .value_or("");
    }
    std::set<std::string> families;
    for (const auto& [id, values] : received_) {
      if (values.size() < 3) continue;
      families.insert(FamilyOf(sources[(static_cast<uint32_t>(id) >> 24) & 7], id));
    }
    return families;
  }

  const ScopedEnv offscreen_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedSuiteHome suite_home_{"dt"};
  const std::string home_ = suite_home_.path();
  pid_t program_ = -1;
  std::shared_ptr<RemoteObject> sink_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<int32_t, std::set<double>> received_;  // guarded by mutex_
};

TEST_F(DemoTessavo, EveryFamilyOfTheDemoPublishesMovingValues) {
  const std::string file = CopyOfDemo();
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  OpenSink();
  const std::set<std::string> expected = {"measuring system", "bus network", "module network",
                                          "e.gate"};
  std::unique_lock lock(mutex_);
  std::set<std::string> moving;
  EXPECT_TRUE(arrived_.wait_for(lock, kE2eDeadline, [&] {
    moving = MovingFamilies();
    return std::includes(moving.begin(), moving.end(), expected.begin(), expected.end());
  })) << moving.size() << " families moving";
}

}  // namespace
}  // namespace mv
