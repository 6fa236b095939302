#ifndef MV_COMMON_LANGUAGE_H_
#define MV_COMMON_LANGUAGE_H_

#include <cstdint>
#include <functional>

#include "platform/registry.h"

namespace mv {

// Primary language identifiers of the interface languages (gLanguageID).
inline constexpr int32_t kLanguageGerman = 7;
inline constexpr int32_t kLanguageEnglish = 9;
inline constexpr int32_t kLanguageFrench = 12;
inline constexpr int32_t kLanguageDutch = 19;

// Per-user DWORD value under HKCU kCompanyKeyPath holding the chosen
// interface language.
inline constexpr char kPreferredLanguageValue[] = "PreferredLanguage";

// The stored language preference, 0 when there is none. A text value that
// holds a whole number counts as that number; any other text, and any other
// kind of value, counts as no preference.
int32_t GetPreferredLanguage(const Registry& registry);

// Stores `language_id` as the preference for the next start (creating the
// key when missing). The caller also sets its gLanguageID. False, writing
// nothing, when the id is not a primary language identifier (1..1023) or
// the write fails.
[[nodiscard]] bool SetPreferredLanguage(Registry& registry, int32_t language_id);

// Reads an environment variable (getenv, or a table in tests); nullptr when
// it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// The user's language from the environment: the first set and non-empty of
// LANGUAGE (its first entry), LC_ALL, LC_MESSAGES and LANG decides; "de",
// "nl" and "fr" give German, Dutch and French, anything else (also "C" and
// no setting at all) English.
int32_t UserLanguageID(const EnvironmentLookup& environment);

// The interface language for this run: the stored preference when there is
// one, else the user's language.
int32_t GetLanguageID(const Registry& registry, const EnvironmentLookup& environment);

// The process environment, for the two routines above.
const char* ProcessEnvironment(const char* name);

}  // namespace mv

#endif  // MV_COMMON_LANGUAGE_H_
