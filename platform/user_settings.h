#ifndef MV_PLATFORM_USER_SETTINGS_H_
#define MV_PLATFORM_USER_SETTINGS_H_

#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace mv {

// The per-user settings store of the window programs, addressed by
// application name, section and key, with the meaning of VB's GetSetting,
// SaveSetting, DeleteSetting and GetAllSettings. Settings are strings kept in
// the registry under HKCU "Software\VB and VBA Program Settings\<app>\<section>",
// so mvreg can read and mend them. Application and section names must be
// non-empty and free of "\" (which would address another key); key names must
// be non-empty. Every call re-reads the store; safe to use from several
// processes at once.
class UserSettings {
 public:
  // The store of SuiteHome().
  UserSettings() = default;
  // The store below `home` (tests).
  explicit UserSettings(std::string home) : registry_(std::move(home)) {}

  // The setting, or `default_value` when it is missing, not a string, or a
  // name is invalid.
  std::string GetSetting(const std::string& app, const std::string& section,
                         const std::string& key, const std::string& default_value = "") const;
  // Stores `value`. False for an invalid name or an I/O failure.
  [[nodiscard]] bool SaveSetting(const std::string& app, const std::string& section,
                                 const std::string& key, const std::string& value);
  // Removes one setting, or with `key` empty the whole section, or with
  // `section` (and `key`) empty every section of `app`. False when there was
  // nothing to remove, for an invalid name or on an I/O failure.
  [[nodiscard]] bool DeleteSetting(const std::string& app, const std::string& section = "",
                                   const std::string& key = "");
  // The (key, setting) pairs of a section in stored order; empty when the
  // section is missing.
  std::vector<std::pair<std::string, std::string>> GetAllSettings(
      const std::string& app, const std::string& section) const;

 private:
  Registry registry_;
};

}  // namespace mv

#endif  // MV_PLATFORM_USER_SETTINGS_H_
