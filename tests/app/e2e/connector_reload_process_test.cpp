// An outside script reloads configurations full of graph views through the
// automation class while another client of the same valdock adds and
// removes channels: closing a configuration unregisters the sinks of its
// views while their channel-change events keep coming, and every load must
// still be answered in time.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/document/connector.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/rpc/rpc_client.h"
#include "platform/user_settings.h"
#include "tests/app/e2e/connector_calls.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/damaged_configuration.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

constexpr int kGraphViews = 24;
constexpr int kReloads = 8;
constexpr int kChurnChannels = 50;
// A load of either file is answered within about two seconds on a busy
// machine; a load held up by the events of the views it closes waited a
// second for each view's sink, or never came.
constexpr std::chrono::milliseconds kReloadDeadline{15000};

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The demonstration configuration with its graph view repeated until it
// holds `count` graph views.
std::vector<uint8_t> DemoWithGraphViews(int count) {
  const std::vector<uint8_t> demo = ReadBytes(MV_DEMO_CONFIGURATION);
  const std::string marker = "WindowGfxView";
  const auto records = ConfigurationRecordRanges(demo);
  for (size_t i = 0; i < records.size(); ++i) {
    const auto begin = demo.begin() + static_cast<std::ptrdiff_t>(records[i].first);
    const auto end = demo.begin() + static_cast<std::ptrdiff_t>(records[i].second);
    if (std::search(begin, end, marker.begin(), marker.end()) == end) continue;
    std::vector<uint8_t> repeats;
    for (int k = 1; k < count; ++k) {
      repeats.push_back(2);  // repeat record i
      repeats.push_back(static_cast<uint8_t>(i));
    }
    return DamagedConfiguration(demo, repeats.data(), repeats.size());
  }
  ADD_FAILURE() << "the demonstration holds no graph view";
  return demo;
}

// Another client of valdock, which adds a block of channels and removes
// them again on each Round().
class ChannelChurn {
 public:
  explicit ChannelChurn(const std::string& home) {
    std::string error;
    if (CreateObject(kDataShareProgId, &server_, &error, ActivationOptions{home}) != S_OK) {
      ADD_FAILURE() << error;
      return;
    }
    ArgumentList name{{Variant("Churn|CHRN"), false}};
    const InvokeResult source = server_->Invoke(kDispRegisterSource, name);
    if (FAILED(source.hr)) {
      ADD_FAILURE() << "RegisterSource: " << source.hr;
      return;
    }
    first_ = source.value.I4() + 1;
  }

  // The number of changes valdock took.
  int Round() {
    int changes = 0;
    if (server_ == nullptr) return changes;
    for (int k = 0; k < kChurnChannels; ++k) {
      ArgumentList add{{Variant(first_ + k), false},
                       {Variant("Churn_" + std::to_string(k)), false}};
      if (SUCCEEDED(server_->Invoke(kDispAddChannel, add).hr)) ++changes;
    }
    for (int k = 0; k < kChurnChannels; ++k) {
      ArgumentList remove{{Variant(first_ + k), false}};
      if (SUCCEEDED(server_->Invoke(kDispRemoveChannel, remove).hr)) ++changes;
    }
    return changes;
  }

 private:
  std::shared_ptr<RemoteObject> server_;
  int32_t first_ = 0;
};

class ConnectorReload : public ConnectorHomeTest {
 protected:
  ConnectorReload() : ConnectorHomeTest("cr") {}

};

TEST_F(ConnectorReload, GraphViewsReloadWhileChannelsChange) {
  const std::string graphs = home_ + "/graphs.tvs";
  const std::string demo = home_ + "/demo.tvs";
  WriteBytes(graphs, DemoWithGraphViews(kGraphViews));
  WriteBytes(demo, ReadBytes(MV_DEMO_CONFIGURATION));

  ClientProcess client(MV_VALDOCK_CLIENT_PATH);
  ASSERT_EQ(R"({"ok": true})",
            client.Command(R"({"create": "Tessavo.Connector", "as": "c"})").Write());
  ASSERT_EQ("0", PerformOnConnector(client, tvfcLoadConfig, graphs));

  ChannelChurn churn(home_);
  ASSERT_FALSE(::testing::Test::HasFailure());
  for (int round = 0; round < kReloads; ++round) {
    // Each load closes the views of the configuration before, while the
    // channel changes of the round reach every view's sink.
    const std::string& file = round % 2 == 0 ? demo : graphs;
    int changes = 0;
    std::thread churning([&] { changes = churn.Round(); });
    const auto start = std::chrono::steady_clock::now();
    const std::string answer = PerformOnConnector(client, tvfcLoadConfig, file, kReloadDeadline);
    const auto took = std::chrono::steady_clock::now() - start;
    churning.join();
    ASSERT_EQ("0", answer) << "round " << round << " after "
                           << std::chrono::duration_cast<std::chrono::milliseconds>(took).count()
                           << " ms";
    EXPECT_EQ(2 * kChurnChannels, changes) << "round " << round;
  }
}

}  // namespace
}  // namespace mv
