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
#include "app/document/config_records.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/file_util.h"
#include "platform/property_bag.h"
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

class BusnetTessavo : public TessavoProcessTest {
 protected:
  BusnetTessavo() : TessavoProcessTest("bt") {}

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

  // The same network as an older program wrote it: no "ControlData", the
  // channel's settings under keys of its address.
  void WriteOlderConfiguration(const std::string& path) {
    PropertyBag record;
    ASSERT_EQ(S_OK, record.WriteProperty("Section", Variant("NodrexDevice")));
    ASSERT_EQ(S_OK, record.WriteProperty("DeviceNumber", Variant(int16_t{0})));
    ASSERT_EQ(S_OK, record.WriteProperty("ChnInUse_0_1_0", Variant(true)));
    ASSERT_EQ(S_OK, record.WriteProperty("ChnActive_0_1_0", Variant(true)));
    ASSERT_EQ(S_OK, record.WriteProperty("ChnInterval_0_1_0", Variant(int32_t{100})));
    std::vector<uint8_t> file;
    AppendConfigurationRecord(record, &file);
    std::string why;
    ASSERT_TRUE(WriteFileAtomically(path, std::string(file.begin(), file.end()), &why)) << why;
  }

  // True once another client received at least five values of a channel of
  // a bus network (kind 1 in bits 20-23).
  bool BusValuesArrive() {
    return sink_.WaitFor(
        [](const ReceivedValues& received) {
          for (const auto& [id, values] : received) {
            if (((static_cast<uint32_t>(id) >> 20) & 0xF) == 1 && values.size() >= 5) return true;
          }
          return false;
        },
        kE2eDeadline);
  }
};

TEST_F(BusnetTessavo, OpenedBusNetworkPublishesMovingValues) {
  const std::string file = home_ + "/plant.tvs";
  WriteConfiguration(file);
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  ASSERT_TRUE(WaitForSource(home_, "Busnet|BNET", kE2eDeadline))
      << "no source slot reserved for Busnet|BNET";
  ASSERT_TRUE(sink_.Open(home_));
  EXPECT_TRUE(BusValuesArrive()) << sink_.channel_count() << " channels";
}

TEST_F(BusnetTessavo, NetworkOfAnOlderRecordPublishesWithoutASave) {
  const std::string file = home_ + "/older.tvs";
  WriteOlderConfiguration(file);
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  ASSERT_TRUE(WaitForSource(home_, "Busnet|BNET", kE2eDeadline))
      << "no source slot reserved for Busnet|BNET";
  ASSERT_TRUE(sink_.Open(home_));
  EXPECT_TRUE(BusValuesArrive()) << sink_.channel_count() << " channels";
}

}  // namespace
}  // namespace mv
