// A running tessavo hands its virtual channels to the server: a formula
// channel added through the Insert menu's command and stored in a
// configuration is calculated by valdock's virtual-channel object once the
// program opens the file, and its values reach a sink of another client; a
// rosette added through the Insert menu's command is built by valdock in one
// request, and rebuilt under the same identifiers when the program opens
// the file it was stored in.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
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
#include "controls/vchannel/vchannels_server_sink.h"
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

// The name valdock gives channel `id`, or "" when it holds no such channel.
std::string ValdockName(RemoteObject& object, int32_t id) {
  ArgumentList info{{Variant(id), false},       {Variant(std::string()), true},
                    {Variant(std::string()), true}, {Variant(std::string()), true},
                    {Variant(int16_t{0}), true},    {Variant(0.0), true},
                    {Variant(0.0), true}};
  const InvokeResult result = object.Invoke(kDispGetChannelInformation, info);
  bool found = false;
  if (FAILED(result.hr) || FAILED(result.value.ToBool(&found)) || !found) return "";
  std::string name;
  (void)info[1].value.ToString(&name);
  return name;
}

TEST_F(VirtualChannelTessavo, RosetteFromTheInsertMenuIsBuiltByTheServerAndRestoredByTheProgram) {
  // Three strain gauges of a source of this test.
  std::shared_ptr<RemoteObject> gauges_source;
  std::string error;
  ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &gauges_source, &error, {.home = home_})) << error;
  ArgumentList registration{{Variant("Gauges|GAUG"), false}};
  const InvokeResult registered = gauges_source->Invoke(kDispRegisterSource, registration);
  ASSERT_EQ(S_OK, registered.hr);
  std::vector<int32_t> gauges;
  for (int i = 0; i < 3; ++i) {
    gauges.push_back(registered.value.I4() + 1 + i);
    ArgumentList add{{Variant(gauges.back()), false},
                     {Variant("Gauge_" + std::to_string(i + 1)), false},
                     {Variant(std::string()), false},
                     {Variant(std::string("m/m")), false}};
    ASSERT_EQ(S_OK, gauges_source->Invoke(kDispAddChannel, add).hr);
  }

  const std::string file = home_ + "/rosette.tvs";
  std::vector<int32_t> ids;
  std::vector<std::string> names;
  {
    std::unique_ptr<VChannelsServerSink> vchannels = VChannelsServerSink::Connect(&error);
    ASSERT_NE(nullptr, vchannels) << error;
    clsSettings document;
    document.SetVirtualChannelSink(vchannels.get());
    ChannelCommands(document).AddRosetteChannel();
    auto& control = static_cast<VChannel&>(document.VChn());
    ASSERT_EQ(6, control.ChannelCount());
    for (int position = 1; position <= 6; ++position) {
      ids.push_back(control.ChannelId(position));
      names.push_back(control.Name(position));
      // valdock publishes the server's output channels under their names.
      EXPECT_EQ(names.back(), ValdockName(*gauges_source, ids.back()));
    }
    EXPECT_EQ("Rosette1_sigma1", names[3]);
    ASSERT_TRUE(document.StoreConfigurationToFile(file));
    control.Clear();
    document.SetVirtualChannelSink(nullptr);
  }
  ASSERT_EQ("", ValdockName(*gauges_source, ids[3]));

  program_ = StartProgram({MV_TESSAVO_PATH, "-Embedding", file}, /*quiet=*/true);
  ASSERT_GT(program_, 0);
  ASSERT_TRUE(sink_.Open(home_));
  // sigma1 of a rectangular rosette of default values whose three gauges
  // read the same strain.
  const double strain = 0.001;
  const double kt = 0.02;
  const double c = (1 - 0.3 * kt) / (1 - kt * kt);
  const double eps1 = c * strain * (1 - kt);
  const double sigma1 = 210000.0 / (1 - 0.09) * (eps1 + 0.3 * eps1);
  const auto calculated = [&](const ReceivedValues& received) {
    for (const int32_t id : ids) {
      if (received.count(id) == 0) return false;
    }
    for (const double value : received.at(ids[3])) {
      if (std::abs(value - sigma1) < sigma1 * 1e-5) return true;
    }
    return false;
  };
  // The gauges publish until the program's rosette has calculated them.
  bool done = false;
  const auto deadline = std::chrono::steady_clock::now() + kE2eDeadline;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    for (const int32_t gauge : gauges) {
      ArgumentList value{{Variant(gauge), false}, {Variant(strain), false}};
      ASSERT_EQ(S_OK, gauges_source->Invoke(kDispAddValue, value).hr);
    }
    done = sink_.WaitFor(calculated, std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(done) << sink_.channel_count() << " channels";
  for (size_t i = 0; i < ids.size(); ++i) {
    EXPECT_EQ(names[i], ValdockName(*gauges_source, ids[i])) << i;
  }
}

}  // namespace
}  // namespace mv
