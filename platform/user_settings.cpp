/*
 * Maps application, section and key names onto registry paths below one root in the current user's
 * hive. Each call checks its names first, then builds the path and passes the work to registry_,
 * so no settings are cached here.
 */
#include "platform/user_settings.h"

namespace mv {

namespace {

constexpr char kRoot[] = "Software\\VB and VBA Program Settings";

// A backslash separates registry keys: application "A\B" would otherwise land in section "B" of
// application "A".
bool IsValidPart(const std::string& part) {
  return !part.empty() && part.find('\\') == std::string::npos;
}

std::string AppKey(const std::string& app) { return std::string(kRoot) + "\\" + app; }

std::string SectionKey(const std::string& app, const std::string& section) {
  return AppKey(app) + "\\" + section;
}

}  // namespace

std::string UserSettings::GetSetting(const std::string& app, const std::string& section,
                                     const std::string& key,
                                     const std::string& default_value) const {
  if (!IsValidPart(app) || !IsValidPart(section) || key.empty()) return default_value;
  return registry_.GetString(Hive::kCurrentUser, SectionKey(app, section), key)
      .value_or(default_value);
}

bool UserSettings::SaveSetting(const std::string& app, const std::string& section,
                               const std::string& key, const std::string& value) {
  if (!IsValidPart(app) || !IsValidPart(section) || key.empty()) return false;
  return registry_.SetString(Hive::kCurrentUser, SectionKey(app, section), key, value);
}

bool UserSettings::DeleteSetting(const std::string& app, const std::string& section,
                                 const std::string& key) {
  if (!IsValidPart(app)) return false;
  // A key given without a section is refused before the registry is touched, so ("App", "", "k")
  // does not delete the whole application.
  if (section.empty()) return key.empty() && registry_.DeleteKey(Hive::kCurrentUser, AppKey(app));
  if (!IsValidPart(section)) return false;
  // Reached only with a valid section; an empty key widens the deletion to that section.
  if (key.empty()) return registry_.DeleteKey(Hive::kCurrentUser, SectionKey(app, section));
  return registry_.DeleteValue(Hive::kCurrentUser, SectionKey(app, section), key);
}

std::vector<std::pair<std::string, std::string>> UserSettings::GetAllSettings(
    const std::string& app, const std::string& section) const {
  std::vector<std::pair<std::string, std::string>> settings;
  if (!IsValidPart(app) || !IsValidPart(section)) return settings;
  const std::string key = SectionKey(app, section);
  for (const std::string& name : registry_.ListValues(Hive::kCurrentUser, key)) {
    // A listed name without a readable string is left out, for instance one of another type or one
    // removed since the listing.
    if (auto value = registry_.GetString(Hive::kCurrentUser, key, name)) {
      settings.emplace_back(name, std::move(*value));
    }
  }
  return settings;
}

}  // namespace mv
