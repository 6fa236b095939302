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
#include "tests/app/e2e/reserved_source.h"
#include "tests/app/e2e/tessavo_process_fixture.h"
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

class DemoTessavo : public TessavoProcessTest {
 protected:
  DemoTessavo() : TessavoProcessTest("dt") {}

  // A copy of the shipped file: its archive folder is made beside it.
  std::string CopyOfDemo() {
    std::string bytes, error;
    EXPECT_EQ(ReadResult::kOk, ReadWholeFile(MV_DEMO_CONFIGURATION, 64 << 20, &bytes, &error))
        << error;
    const std::string copy = home_ + "/demo.tvs";
    EXPECT_TRUE(WriteFileAtomically(copy, bytes, &error)) << error;
    return copy;
  }

  // The families whose channels took at least three different values.
  std::set<std::string> MovingFamilies(const ReceivedValues& received) {
    std::map<int, std::string> sources;
    for (int slot = 1; slot <= 7; ++slot) sources[slot] = ReservedSource(home_, slot);
    std::set<std::string> families;
    for (const auto& [id, values] : received) {
      if (values.size() < 3) continue;
      families.insert(FamilyOf(sources[(static_cast<uint32_t>(id) >> 24) & 7], id));
    }
    return families;
  }
};

TEST_F(DemoTessavo, EveryFamilyOfTheDemoPublishesMovingValues) {
  const std::string file = CopyOfDemo();
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  ASSERT_TRUE(sink_.Open(home_));
  const std::set<std::string> expected = {"measuring system", "bus network", "module network",
                                          "e.gate"};
  std::set<std::string> moving;
  EXPECT_TRUE(sink_.WaitFor(
      [&](const ReceivedValues& received) {
        moving = MovingFamilies(received);
        return std::includes(moving.begin(), moving.end(), expected.begin(), expected.end());
      },
      kE2eDeadline))
      << moving.size() << " families moving";
}

}  // namespace
}  // namespace mv
