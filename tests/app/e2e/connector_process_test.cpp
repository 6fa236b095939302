// An outside script drives the main program through its automation class:
// valdock-client creates Tessavo.Connector, which starts tessavo for
// automation beside a real valdock.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "app/document/config_records.h"
#include "app/document/document_context.h"
#include "app/shell/network_status.h"
#include "interfaces/class_ids.h"
#include "platform/registry.h"
#include "platform/rpc/activation.h"
#include "resources/strings/tessavo_strings.h"
#include "app/document/settings.h"
#include "controls/vchannel/vchannel.h"
#include "platform/user_settings.h"
#include "tests/app/e2e/connector_calls.h"
#include "tests/server/e2e/client_process.h"
#include "tests/testing/suite_home.h"

namespace mv {
namespace {

// The operation codes of PerformFunction.
namespace tvfc {
constexpr int kLoad = 1, kCloseConfig = 2, kCloseApplication = 3, kStopManualLog = 6,
              kChannel = 7;
}  // namespace tvfc

class Automation : public ConnectorHomeTest {
 protected:
  Automation() : ConnectorHomeTest("tc") {}

  void TearDown() override {
    client_.reset();
  }

  // A configuration holding one virtual channel named "Strain".
  std::string WriteConfiguration() {
    ResetDocumentContext();
    const std::string path = home_ + "/bridge.tvs";
    clsSettings document;
    auto* control = dynamic_cast<VChannel*>(&document.VChn());
    EXPECT_NE(control, nullptr);
    if (control == nullptr) return path;
    int32_t id = 0;
    std::string error;
    EXPECT_TRUE(control->AddFormula("Strain", "1+1", &id, &error)) << error;
    EXPECT_TRUE(document.StoreConfigurationToFile(path));
    return path;
  }

  // PerformFunction(code, parameter) on the connector "c": its result, or
  // the answer's text when the call failed.
  std::string Perform(int code, const std::string& parameter) {
    return PerformOnConnector(*client_, code, parameter);
  }

  std::unique_ptr<ClientProcess> client_;
};

// A script loads a configuration, reads a channel identifier by name and
// closes the configuration and the program.
TEST_F(Automation, LoadReadClose) {
  const std::string file = WriteConfiguration();
  client_ = std::make_unique<ClientProcess>(MV_VALDOCK_CLIENT_PATH);
  ASSERT_EQ(R"({"ok": true})",
            client_->Command(R"({"create": "Tessavo.Connector", "as": "c"})").Write());
  const std::vector<pid_t> programs = ServerProcesses(MV_TESSAVO_PATH, home_);
  ASSERT_EQ(1u, programs.size());

  EXPECT_EQ("1", Perform(tvfc::kLoad, home_ + "/missing.tvs"));
  EXPECT_EQ("0", Perform(tvfc::kLoad, file));
  const std::string id = Perform(tvfc::kChannel, "Strain");
  EXPECT_NE("-1", id);
  EXPECT_GT(std::stoll(id), 0) << id;
  EXPECT_EQ("-1", Perform(tvfc::kChannel, "strain gauge"));
  EXPECT_EQ("0", Perform(0, ""));
  EXPECT_EQ("0", Perform(tvfc::kCloseConfig, ""));
  EXPECT_EQ("-1", Perform(tvfc::kChannel, "Strain"));

  // Closing the program leaves the client's object answering with an error
  // instead of a crash; the program ends once the client lets go.
  EXPECT_EQ("0", Perform(tvfc::kCloseApplication, ""));
  EXPECT_NE(Perform(tvfc::kChannel, "Strain").find("0x800a005b"), std::string::npos);
  EXPECT_NE(Perform(tvfc::kLoad, file).find("0x800a005b"), std::string::npos);
  EXPECT_EQ("0", Perform(tvfc::kStopManualLog, ""));
  EXPECT_EQ(0, client_->CloseAndWait());
  EXPECT_TRUE(WaitForProcessEnd(programs[0], kE2eDeadline));
}

// The resident memory of process `pid` in bytes; -1 when unreadable.
long ResidentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6)) * 1024;
  }
  return -1;
}

// Damaged view places (a graph 3.0e38 twips high among them) load, and the
// program stays the size it has with a sane file.
TEST_F(Automation, DamagedViewPlacesLoadAndTheProgramStaysSmall) {
  const std::string file = WriteConfiguration();
  std::vector<uint8_t> bytes;
  {
    std::ifstream in(file, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  const std::pair<const char*, float> places[] = {
      {"WindowGfxView", 3.0e38f}, {"WindowGfxView", -5.0f}, {"WindowNumView", 1e30f},
      {"WindowLEDs", std::numeric_limits<float>::quiet_NaN()}};
  for (const auto& [section, height] : places) {
    PropertyBag record;
    ASSERT_EQ(S_OK, record.WriteProperty("Section", Variant(section)));
    ASSERT_EQ(S_OK, record.WriteProperty("Left", Variant(80.0f)));
    ASSERT_EQ(S_OK, record.WriteProperty("Top", Variant(80.0f)));
    ASSERT_EQ(S_OK, record.WriteProperty("Width", Variant(3000.0f)));
    ASSERT_EQ(S_OK, record.WriteProperty("Height", Variant(height)));
    AppendConfigurationRecord(record, &bytes);
  }
  const std::string damaged = home_ + "/damaged.tvs";
  {
    std::ofstream out(damaged, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  client_ = std::make_unique<ClientProcess>(MV_VALDOCK_CLIENT_PATH);
  ASSERT_EQ(R"({"ok": true})",
            client_->Command(R"({"create": "Tessavo.Connector", "as": "c"})").Write());
  const std::vector<pid_t> programs = ServerProcesses(MV_TESSAVO_PATH, home_);
  ASSERT_EQ(1u, programs.size());
  EXPECT_EQ("0", Perform(tvfc::kLoad, file));
  const long sane = ResidentBytes(programs[0]);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ("0", Perform(tvfc::kLoad, damaged)) << round;
    // A call answered after the load: the views have been shown and drawn.
    EXPECT_NE("-1", Perform(tvfc::kChannel, "Strain"));
  }
  const long loaded = ResidentBytes(programs[0]);
  ASSERT_GT(sane, 0);
  EXPECT_LT(loaded, 200L << 20) << "sane file: " << sane;
  EXPECT_EQ("0", Perform(tvfc::kCloseApplication, ""));
  EXPECT_EQ(0, client_->CloseAndWait());
  EXPECT_TRUE(WaitForProcessEnd(programs[0], kE2eDeadline));
}

// The network status of a real server, listed as the network-status dialog
// shows it: this PC and a configured PC that never connected.
TEST_F(Automation, NetStatus) {
  Registry registry(home_);
  const std::string key = "Software\\Marvelt Virerovaraz\\Valdock";
  ASSERT_TRUE(registry.SetDword(Hive::kLocalMachine, key, "ComputerID", 1));
  ASSERT_TRUE(registry.SetDword(Hive::kLocalMachine, key, "ShareProtocol", 1));
  ASSERT_TRUE(registry.SetString(Hive::kLocalMachine, key, "RemoteServerName_3", "bench-pc|Bench"));
  std::shared_ptr<RemoteObject> server;
  std::string error;
  ASSERT_EQ(S_OK, CreateObject(kDataShareProgId, &server, &error, ActivationOptions{home_}))
      << error;
  std::vector<NetworkPc> pcs;
  ASSERT_TRUE(ReadNetworkStatus(*server, &pcs));
  const auto text = [](int id, const std::string& fallback) {
    const auto found = TessavoStringTable().Find(id);
    return found ? std::string(*found) : fallback;
  };
  const std::vector<NetworkListItem> items =
      BuildNetworkList(pcs, text, [](int64_t t) { return std::to_string(t); });
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ("PC0", items[0].key);
  EXPECT_TRUE(items[0].up);
  EXPECT_EQ(0u, items[0].status.rfind("This PC named ", 0)) << items[0].status;
  EXPECT_EQ("PC2", items[1].key);
  EXPECT_EQ("Bench", items[1].text);
  EXPECT_FALSE(items[1].up);
  EXPECT_EQ(0u, items[1].status.rfind("Network PC named Bench (bench-pc), disconnected since", 0))
      << items[1].status;
  server.reset();
}

}  // namespace
}  // namespace mv
