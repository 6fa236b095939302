// A running tessavo publishes the values of its simulated measuring system:
// a configuration with a measuring system is opened by the program, which
// registers the simulated hardware with a real valdock as "TR5120|TRSY",
// and a sink of another client receives the system's moving values.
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

#include "app/devices/measuring_system/measuring_system_family.h"
#include "app/devices/measuring_system/tr5120_device.h"
#include "controls/measuring_system/tr5120_ids.h"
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
#include "tests/app/e2e/reserved_source.h"
#include "tests/app/e2e/tessavo_process_fixture.h"
#include "tests/testing/run_program.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"
#include "tests/testing/wait.h"

namespace mv {
namespace {

class MeasuringSystemTessavo : public TessavoProcessTest {
 protected:
  MeasuringSystemTessavo() : TessavoProcessTest("mt") {}

  // A configuration holding system 1 of the program's bench, bound by its
  // window, whose first channel measures every 100 ms.
  void WriteConfiguration(const std::string& path) {
    ControlRegistry controls;
    MeasuringSystemFamily family(ModularBus::Default(), &controls);
    DocumentServices services;
    family.Plug(&services.families);
    clsSettings document(std::move(services));
    family.SetDocument(&document);
    auto system = std::dynamic_pointer_cast<clsTR5120Device>(MakeMeasuringSystem(&document, controls));
    ASSERT_NE(nullptr, system);
    document.SetTR5120s(0, system);
    system->SetName("Cor_1");
    ASSERT_TRUE(system->ShowPropertyFrame());
    ASSERT_EQ(S_OK, system->calls().Put(tr5120::kMeasInterval, {0, 1, 0, 0}, Variant(int32_t{100})));
    ASSERT_TRUE(document.StoreConfigurationToFile(path));
  }
};

TEST_F(MeasuringSystemTessavo, OpenedSystemPublishesMovingValues) {
  const std::string file = home_ + "/plant.tvs";
  WriteConfiguration(file);
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  ASSERT_TRUE(WaitForSource(home_, "TR5120|TRSY", kE2eDeadline))
      << "no source slot reserved for TR5120|TRSY";
  ASSERT_TRUE(sink_.Open(home_));
  // A channel of the measuring system (bit 23) with moving values.
  EXPECT_TRUE(sink_.WaitFor(
      [](const ReceivedValues& received) {
        for (const auto& [id, values] : received) {
          if (((static_cast<uint32_t>(id) >> 23) & 1) == 1 && values.size() >= 5) return true;
        }
        return false;
      },
      kE2eDeadline))
      << sink_.channel_count() << " channels";
}

}  // namespace
}  // namespace mv
