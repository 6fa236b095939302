/*
 * Decides which language the interface runs in. GetLanguageID asks for the stored registry
 * preference first and turns to the environment variables only when that gives 0.
 * SetPreferredLanguage refuses 0, so a stored choice cannot be mistaken for no choice.
 */
#include "common/language.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/number_text.h"
#include "common/reg_helpers.h"

namespace mv {

namespace {

constexpr int32_t kMaxPrimaryLanguage = 0x3FF;

}  // namespace

int32_t GetPreferredLanguage(const Registry& registry) {
  const RegData stored = RegGetKeyValue(registry, Hive::kCurrentUser, kCompanyKeyPath,
                                        kPreferredLanguageValue, RegData(int64_t{0}));
  if (const auto* number = std::get_if<int64_t>(&stored)) return static_cast<int32_t>(*number);
  int32_t parsed = 0;
  return ParseWholeNumber(std::get<std::string>(stored), &parsed) ? parsed : 0;
}

bool SetPreferredLanguage(Registry& registry, int32_t language_id) {
  if (language_id < 1 || language_id > kMaxPrimaryLanguage) return false;
  // The key has to exist before its value is written; when it cannot be created, the call ends
  // with no value written.
  if (!RegCreateKeyPath(registry, Hive::kCurrentUser, kCompanyKeyPath)) return false;
  return RegSetKeyValue(registry, Hive::kCurrentUser, kCompanyKeyPath, kPreferredLanguageValue,
                        RegData(int64_t{language_id}), kRegDword);
}

int32_t UserLanguageID(const EnvironmentLookup& environment) {
  std::string setting;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    // Calling an empty std::function throws, so a lookup without a target counts as four unset
    // variables and ends in English.
    const char* value = environment ? environment(name) : nullptr;
    // With LANGUAGE="" and otherwise only LANG="nl_NL" set, the loop goes on to LANG and the
    // result is 19.
    if (value != nullptr && *value != '\0') {
      setting = value;
      break;
    }
  }
  // "de_DE.UTF-8@euro" and "nl:en" both name their language first.
  std::string language;
  for (char c : setting) {
    // The whole run of letters must match below, so "deu" gives English, not German.
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    language.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  }
  if (language == "de") return kLanguageGerman;
  if (language == "nl") return kLanguageDutch;
  if (language == "fr") return kLanguageFrench;
  return kLanguageEnglish;
}

int32_t GetLanguageID(const Registry& registry, const EnvironmentLookup& environment) {
  const int32_t preferred = GetPreferredLanguage(registry);
  return preferred != 0 ? preferred : UserLanguageID(environment);
}

const char* ProcessEnvironment(const char* name) { return std::getenv(name); }

}  // namespace mv
