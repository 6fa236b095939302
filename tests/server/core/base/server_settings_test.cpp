/*
 * Checks how settings are loaded from a registry kept in a temporary directory: defaults, number
 * ranges, string lengths and the choice of key. A test stores raw values through registry_, loads
 * them through store_ into a ServerSettings and, where loading also corrects what is stored, reads
 * the registry again. Since the fixture builds both anew for each test, values stay behind only
 * between loads within one test.
 */
#include "server/core/base/server_settings.h"
#include "tests/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

namespace mv {
namespace {

class ServerSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_ = std::make_unique<Registry>(dir_.string());
    store_ = std::make_unique<SettingsRegistry>(*registry_);
  }

  // An ASSERT in this helper ends the helper, not the test, which goes on marked as failed.
  void SetDword(const char* name, uint32_t v) {
    ASSERT_TRUE(registry_->SetDword(Hive::kLocalMachine, kServerSettingsKey, name, v));
  }
  void SetString(const std::string& name, const std::string& v) {
    ASSERT_TRUE(registry_->SetString(Hive::kLocalMachine, kServerSettingsKey, name, v));
  }

  // The order of these members matters: dir_ is taken from temp_, and on destruction store_ and
  // registry_ go before the directory they work on.
  ScopedTempDir temp_{"settings"};
  const std::filesystem::path dir_ = temp_.path();
  std::unique_ptr<Registry> registry_;
  std::unique_ptr<SettingsRegistry> store_;
};

TEST_F(ServerSettingsTest, MissingValuesTakeTheirDefaultsAndComputerIdIsWrittenBack) {
  const ServerSettings s = ServerSettings::Load(*store_);
  EXPECT_EQ(s.computer_id, 1u);
  EXPECT_EQ(s.OwnChannelBase(), 1u << 27);
  EXPECT_FALSE(s.full_var_names);
  EXPECT_EQ(s.config_date, 0u);
  EXPECT_EQ(s.config_time, 0u);
  EXPECT_EQ(s.network_timeout_ms, 20000u);
  EXPECT_EQ(s.reconnect_delay_ms, 60000u);
  EXPECT_EQ(s.tcp_port, 5049u);
  EXPECT_EQ(s.share_protocol, 0u);
  EXPECT_EQ(s.archive_directory, "");
  EXPECT_EQ(s.reserved_apps[1], "");
  EXPECT_EQ(s.remote_server_names[31], "");
  EXPECT_EQ(registry_->GetDword(Hive::kLocalMachine, kServerSettingsKey, "ComputerID"), 1u);
}

TEST_F(ServerSettingsTest, StoredNumbersAreBroughtIntoRange) {
  // ComputerID is not simply clamped: 31 stays, 32 becomes 0, and the two larger numbers tried
  // here become 1. A ShareProtocol above 2 falls back to 0.
  const struct {
    const char* name;
    uint32_t stored;
    uint32_t ServerSettings::*field;
    uint32_t expected;
  } rows[] = {
      {"ComputerID", 0xFFFFFFFFu, &ServerSettings::computer_id, 1},
      {"ComputerID", 33, &ServerSettings::computer_id, 1},
      {"ComputerID", 32, &ServerSettings::computer_id, 0},
      {"ComputerID", 31, &ServerSettings::computer_id, 31},
      {"ShareProtocol", 3, &ServerSettings::share_protocol, 0},
      {"ShareProtocol", 0xFFFFFFFFu, &ServerSettings::share_protocol, 0},
      {"ShareProtocol", 2, &ServerSettings::share_protocol, 2},
      {"TCPPort", 5050, &ServerSettings::tcp_port, 5050},
      {"NetworkTimeout", 1000, &ServerSettings::network_timeout_ms, 1000},
  };
  // The rows share one registry, so order counts: the last ComputerID row stores 31, the value
  // looked for after the loop.
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + std::to_string(row.stored));
    SetDword(row.name, row.stored);
    const ServerSettings s = ServerSettings::Load(*store_);
    EXPECT_EQ(s.*row.field, row.expected);
  }
  // The corrected ComputerID of the last load went back to the registry.
  EXPECT_EQ(registry_->GetDword(Hive::kLocalMachine, kServerSettingsKey, "ComputerID"), 31u);
}

TEST_F(ServerSettingsTest, StringsLongerThanTheirMaximumAreNotRead) {
  SetDword("ShareProtocol", 1);  // server names are read only while sharing
  SetString("ReservedApps_3", std::string(32, 'r'));
  // One character over the limit drops the whole string; it is not cut to 32.
  SetString("ReservedApps_4", std::string(33, 'r'));
  SetString("ArchiveDirectory", "/data/" + std::string(253, 'a'));  // 259 characters
  SetString("RemoteServerName_31", std::string(96, 'h'));
  SetString("RemoteServerName_30", std::string(97, 'h'));
  SetDword("RemoteServerName_29", 7);  // another type reads as missing
  const ServerSettings s = ServerSettings::Load(*store_);
  EXPECT_EQ(s.reserved_apps[3].size(), 32u);
  EXPECT_EQ(s.reserved_apps[4], "");
  EXPECT_EQ(s.archive_directory.size(), 259u);
  EXPECT_EQ(s.remote_server_names[31].size(), 96u);
  EXPECT_EQ(s.remote_server_names[30], "");
  EXPECT_EQ(s.remote_server_names[29], "");

  SetString("ArchiveDirectory", "/data/" + std::string(254, 'a'));
  EXPECT_EQ(ServerSettings::Load(*store_).archive_directory, "");
}

TEST_F(ServerSettingsTest, ServerNamesAreReadOnlyWhileSharingIsOn) {
  SetString("RemoteServerName_7", "pc7");
  // 3 is no known protocol and loads as 0, so the names are skipped as when sharing is off.
  for (const auto& [protocol, name] : {std::pair<uint32_t, const char*>{0, ""}, {3, ""},
                                       {1, "pc7"}, {2, "pc7"}}) {
    SetDword("ShareProtocol", protocol);
    EXPECT_EQ(ServerSettings::Load(*store_).remote_server_names[7], name) << protocol;
  }
}

TEST_F(ServerSettingsTest, DottedNamesAndDiagnosticSwitchesUseTheSuiteKey) {
  ASSERT_TRUE(registry_->SetDword(Hive::kLocalMachine, kSuiteSettingsKey, "COMErrorLog", 1));
  // The leading dot picks the suite key and is not part of the stored name. Without it the server
  // key is searched, where nothing is stored, and the default 0 comes back.
  EXPECT_EQ(store_->ReadSettingDword(".COMErrorLog", 0), 1u);
  EXPECT_EQ(store_->ReadSettingDword("COMErrorLog", 0), 0u);
  EXPECT_TRUE(store_->WriteSettingDword(".COMErrorLines", 3));
  EXPECT_EQ(registry_->GetDword(Hive::kLocalMachine, kSuiteSettingsKey, "COMErrorLines"), 3u);
  const DiagnosticLog::SwitchReader read = store_->DiagnosticSwitches();
  // The reader takes names without the dot and still looks in the suite key.
  EXPECT_EQ(read("COMErrorLog"), 1u);
  EXPECT_EQ(read("COMErrorLines"), 3u);
  EXPECT_EQ(NumberedSettingName("RemoteServerName", 12), "RemoteServerName_12");
}

}  // namespace
}  // namespace mv
