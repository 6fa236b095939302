#ifndef MV_APP_SHELL_ABOUT_TEXT_H_
#define MV_APP_SHELL_ABOUT_TEXT_H_

#include <optional>
#include <string>

namespace mv {

class Registry;

// The program's version as the about window shows it.
inline constexpr int kVersionMajor = 2;
inline constexpr int kVersionMinor = 2;
inline constexpr int kVersionRevision = 30;

// The message shown when the system-information program cannot be started
// (there is none on this system).
inline constexpr char kSysInfoUnavailable[] = "System Information Is Unavailable At This Time";

// Reads value `name` of `key` under HKEY_LOCAL_MACHINE as text: a string as
// it stands, a 32-bit number as its decimal text. Nothing when the key or
// value is missing or of another type.
std::optional<std::string> GetKeyValue(const Registry& registry, const std::string& key,
                                       const std::string& name);

// The title line of the about window: "<product> Version 2.2.30", followed
// by " (build <n>)" when the build number is stored in the registry.
std::string AboutTitle(const std::string& product, const Registry& registry);

// The contact line of the QLM edition: the text up to and with its first
// "<", then `address` and ">". A text without "<" is kept.
std::string EditionDisclaimer(const std::string& text, const std::string& address);

}  // namespace mv

#endif  // MV_APP_SHELL_ABOUT_TEXT_H_
