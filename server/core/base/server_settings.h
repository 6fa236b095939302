#ifndef MV_SERVER_CORE_BASE_SERVER_SETTINGS_H_
#define MV_SERVER_CORE_BASE_SERVER_SETTINGS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/registry.h"
#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {

// HKLM keys of the server's settings: the suite's key holds the diagnostic
// switches, its subkey "Valdock" everything else.
inline constexpr char kSuiteSettingsKey[] = "Software\\Marvelt Virerovaraz";
inline constexpr char kServerSettingsKey[] = "Software\\Marvelt Virerovaraz\\Valdock";

// Length limits of the string settings, in characters without terminator.
inline constexpr size_t kMaxReservedNameChars = 32;
inline constexpr size_t kMaxArchiveDirectoryChars = 259;
inline constexpr size_t kMaxServerNameChars = 96;
inline constexpr int kSourceSlotCount = 7;
inline constexpr int kPeerCount = 31;

// Reads and writes single values of the server's registry key. A name that
// begins with '.' addresses the suite's key instead (".COMErrorLog").
// Missing keys or values, and values of another type, read as the default;
// nothing is reported. Writes create the keys as needed; a failed write
// leaves the old value and returns false (callers may ignore it: the server
// runs on the values it holds). Thread-compatible; the registry layer itself
// serialises concurrent processes. `registry` must outlive the object.
class SettingsRegistry {
 public:
  explicit SettingsRegistry(Registry& registry) : registry_(registry) {}

  uint32_t ReadSettingDword(const std::string& name, uint32_t default_value) const;
  std::optional<uint32_t> ReadSettingDwordIfPresent(const std::string& name) const;
  // The string, or `default_value` when it is missing, not a string, or
  // longer than `max_chars` (a too long value is not read at all).
  std::string ReadSettingString(const std::string& name, size_t max_chars,
                                const std::string& default_value = "") const;
  bool WriteSettingDword(const std::string& name, uint32_t value);
  bool WriteSettingString(const std::string& name, const std::string& text);

  // The reader of the diagnostic log's switches ("COMErrorLog",
  // "COMErrorLines" in the suite's key). Keeps a reference to this object.
  DiagnosticLog::SwitchReader DiagnosticSwitches() const;

 private:
  Registry& registry_;
};

// "<base>_<n>", the form of the numbered value names ("ReservedApps_3").
std::string NumberedSettingName(const char* base, int n);

// The settings the server reads once at start-up; a newer configuration
// received from a peer may replace some of them later. Held inside the
// server module and guarded by its global lock.
struct ServerSettings {
  uint32_t computer_id = 1;   // 0..31; the number of this PC among the sharing servers
  bool full_var_names = false;
  uint32_t config_date = 0;
  uint32_t config_time = 0;
  uint32_t network_timeout_ms = 20000;
  uint32_t reconnect_delay_ms = 60000;
  uint32_t tcp_port = 5049;
  uint32_t share_protocol = 0;  // 0 none, 1 TCP, 2 DCOM
  std::string archive_directory;
  // Index 1..7; [0] unused.
  std::array<std::string, kSourceSlotCount + 1> reserved_apps;
  // Index 1..31; [0] unused. Read only while sharing is on (empty else).
  std::array<std::string, kPeerCount + 1> remote_server_names;

  // The prefix of this PC's own channels, ComputerID << 27.
  uint32_t OwnChannelBase() const { return computer_id << 27; }

  // Reads every value with its default and bounds, and writes the corrected
  // ComputerID back (so a missing one becomes 1 in the registry).
  static ServerSettings Load(SettingsRegistry& store);

  // A stored ComputerID: missing (0xFFFFFFFF, i.e. -1) gives 1, anything
  // else keeps its low 5 bits (33 gives 1, 32 gives 0).
  static uint32_t CorrectComputerId(uint32_t stored);
  // A stored ShareProtocol above 2 (unsigned, so -1 too) means no sharing.
  static uint32_t CorrectShareProtocol(uint32_t stored);
};

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_SERVER_SETTINGS_H_
