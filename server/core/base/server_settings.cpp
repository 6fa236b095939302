/*
 * Maps setting names to values under two registry keys of the local machine and builds the
 * server's start-up settings from them. Every access goes through Locate, which picks the key from
 * the name's first character. Load supplies a default for each absent value, brings the computer
 * id and the share protocol into range, and writes the corrected id back.
 */
#include "server/core/base/server_settings.h"

#include <cstdio>

namespace mv {
namespace {

// The key and value name that `name` addresses (see SettingsRegistry).
std::pair<const char*, std::string> Locate(const std::string& name) {
  // ".Level" means the value "Level" under the suite key, while "TCPPort" stays whole and belongs
  // to the server key.
  if (!name.empty() && name[0] == '.') return {kSuiteSettingsKey, name.substr(1)};
  return {kServerSettingsKey, name};
}

}  // namespace

uint32_t SettingsRegistry::ReadSettingDword(const std::string& name, uint32_t default_value) const {
  return ReadSettingDwordIfPresent(name).value_or(default_value);
}

std::optional<uint32_t> SettingsRegistry::ReadSettingDwordIfPresent(const std::string& name) const {
  const auto [key, value_name] = Locate(name);
  return registry_.GetDword(Hive::kLocalMachine, key, value_name);
}

std::string SettingsRegistry::ReadSettingString(const std::string& name, size_t max_chars,
                                                const std::string& default_value) const {
  const auto [key, value_name] = Locate(name);
  const std::optional<std::string> text = registry_.GetString(Hive::kLocalMachine, key, value_name);
  // Text that is too long is replaced by the default, not cut. The length is measured before the
  // cut at a zero byte, so bytes behind that zero count as well.
  if (!text || text->size() > max_chars) return default_value;
  // Inside the server every string ends at its first zero byte.
  return std::string(text->c_str());
}

bool SettingsRegistry::WriteSettingDword(const std::string& name, uint32_t value) {
  const auto [key, value_name] = Locate(name);
  return registry_.SetDword(Hive::kLocalMachine, key, value_name, value);
}

bool SettingsRegistry::WriteSettingString(const std::string& name, const std::string& text) {
  const auto [key, value_name] = Locate(name);
  return registry_.SetString(Hive::kLocalMachine, key, value_name, text);
}

DiagnosticLog::SwitchReader SettingsRegistry::DiagnosticSwitches() const {
  // The reader keeps `this`, so the registry object must outlive it. The added dot sends each
  // switch to the suite key.
  return [this](const std::string& name) { return ReadSettingDwordIfPresent("." + name); };
}

std::string NumberedSettingName(const char* base, int n) {
  char buffer[64];
  // "ReservedApps" and 3 give "ReservedApps_3". Names beyond 63 characters are cut to fit the
  // buffer.
  std::snprintf(buffer, sizeof buffer, "%s_%d", base, n);
  return buffer;
}

uint32_t ServerSettings::CorrectComputerId(uint32_t stored) {
  // Keeps ids within 0 to 31, the five bits left above a shift by 27: 33 becomes 1 and 32 becomes
  // 0.
  return stored == 0xFFFFFFFFu ? 1u : (stored & 0x1Fu);
}

uint32_t ServerSettings::CorrectShareProtocol(uint32_t stored) { return stored > 2 ? 0u : stored; }

ServerSettings ServerSettings::Load(SettingsRegistry& store) {
  ServerSettings s;
  // An absent value reads as 0xFFFFFFFF and so becomes id 1. Loading goes on even if the write
  // below fails.
  s.computer_id = CorrectComputerId(store.ReadSettingDword("ComputerID", 0xFFFFFFFFu));
  store.WriteSettingDword("ComputerID", s.computer_id);
  s.full_var_names = store.ReadSettingDword("FullVarNames", 0) != 0;
  s.config_date = store.ReadSettingDword("ConfigDate", 0);
  s.config_time = store.ReadSettingDword("ConfigTime", 0);
  s.network_timeout_ms = store.ReadSettingDword("NetworkTimeout", 20000);
  s.reconnect_delay_ms = store.ReadSettingDword("ReconnectDelay", 60000);
  s.tcp_port = store.ReadSettingDword("TCPPort", 5049);
  // Must be set before the loop over the PCs, which tests it.
  s.share_protocol = CorrectShareProtocol(store.ReadSettingDword("ShareProtocol", 0));
  // Slots count from 1, so element 0 is not filled here.
  for (int slot = 1; slot <= kSourceSlotCount; ++slot) {
    s.reserved_apps[slot] =
        store.ReadSettingString(NumberedSettingName("ReservedApps", slot), kMaxReservedNameChars);
  }
  s.archive_directory = store.ReadSettingString("ArchiveDirectory", kMaxArchiveDirectoryChars);
  // The other PCs' names mean nothing while sharing is off.
  for (int pc = 1; pc <= kPeerCount && s.share_protocol != 0; ++pc) {
    s.remote_server_names[pc] =
        store.ReadSettingString(NumberedSettingName("RemoteServerName", pc), kMaxServerNameChars);
  }
  return s;
}

}  // namespace mv
