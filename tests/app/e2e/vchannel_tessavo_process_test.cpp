// A running tessavo hands its virtual channels to the server: a formula
// channel added through the Insert menu's command and stored in a
// configuration is calculated by valdock's virtual-channel object once the
// program opens the file, and its values reach a sink of another client.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "app/document/channel_commands.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "common/server_types.h"
#include "controls/vchannel/vchannel.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/rpc/rpc_client.h"
#include "platform/safe_array.h"
#include "platform/user_settings.h"
#include "tests/server/e2e/client_process.h"
#include "tests/app/e2e/tessavo_process_fixture.h"
#include "tests/testing/run_program.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

class VirtualChannelTessavo : public TessavoProcessTest {
 protected:
  VirtualChannelTessavo() : TessavoProcessTest("vt") {}
};

TEST_F(VirtualChannelTessavo, FormulaChannelFromTheInsertMenuIsCalculatedByTheServer) {
  const std::string file = home_ + "/formula.tvs";
  {
    clsSettings document;
    ChannelCommands(document).AddVirtualChannel();
    auto& control = static_cast<VChannel&>(document.VChn());
    ASSERT_EQ(1, control.ChannelCount());
    const int32_t id = control.ChannelId(1);
    std::string error;
    ASSERT_TRUE(control.SetFormula(id, "2 + 5", &error)) << error;
    control.SetInterval(id, 100);
    ASSERT_TRUE(document.StoreConfigurationToFile(file));
  }
  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  ASSERT_TRUE(sink_.Open(home_));
  EXPECT_TRUE(sink_.WaitFor(
      [](const ReceivedValues& received) {
        for (const auto& [id, values] : received) {
          if (values.count(7.0) != 0) return true;
        }
        return false;
      },
      kE2eDeadline))
      << sink_.channel_count() << " channels";
}

}  // namespace
}  // namespace mv
