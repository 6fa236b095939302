// A running tessavo publishes the values of its simulated bus network: a
// configuration with a bus network is opened by the program, which
// registers the simulated hardware with a real valdock, and a sink of
// another client receives the network's moving values.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/devices/busnet/busnet_family.h"
#include "app/devices/busnet/nodrex_device.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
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

class BusnetTessavo : public ::testing::Test {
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

  // A configuration holding one scanned bus network whose first channel
  // measures every 100 ms.
  void WriteConfiguration(const std::string& path) {
    ManualClock clock;
    BusnetFamily family(std::make_shared<BusnetSimulation>(clock));
    DocumentServices services;
    family.Plug(&services.families);
    clsSettings document(std::move(services));
    auto network = std::dynamic_pointer_cast<clsNodrexDevice>(family.NewBusNetwork());
    ASSERT_TRUE(network->ShowPropertyFrame());
    ASSERT_TRUE(network->NodrexControl().Edit(
        0, 1, 0, [](NodrexChannelState& s) { s.interval_ms = 100; }));
    document.SetNodrexs(0, network);
    ASSERT_TRUE(document.StoreConfigurationToFile(path));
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

  const ScopedEnv offscreen_{"QT_QPA_PLATFORM", "offscreen"};
  ScopedSuiteHome suite_home_{"bt"};
  const std::string home_ = suite_home_.path();
  pid_t program_ = -1;
  std::shared_ptr<RemoteObject> sink_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::map<int32_t, std::set<double>> received_;  // guarded by mutex_
};

TEST_F(BusnetTessavo, OpenedBusNetworkPublishesMovingValues) {
  const std::string file = home_ + "/plant.tvs";
  WriteConfiguration(file);
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  Registry registry(home_);
  const bool registered = WaitUntil(
      [&] {
        for (int slot = 1; slot <= 7; ++slot) {
          if (registry.GetString(Hive::kLocalMachine, "Software\\Marvelt Virerovaraz\\Valdock",
                                 "ReservedApps_" + std::to_string(slot)) == "Busnet|BNET") {
            return true;
          }
        }
        return false;
      },
      kE2eDeadline);
  ASSERT_TRUE(registered) << "no source slot reserved for Busnet|BNET";
  OpenSink();
  // A channel of the bus network (kind 1 in bits 20-23) with moving values.
  const auto moving = [&] {
    for (const auto& [id, values] : received_) {
      if (((static_cast<uint32_t>(id) >> 20) & 0xF) == 1 && values.size() >= 5) return true;
    }
    return false;
  };
  std::unique_lock lock(mutex_);
  EXPECT_TRUE(arrived_.wait_for(lock, kE2eDeadline, moving)) << received_.size() << " channels";
}

}  // namespace
}  // namespace mv
