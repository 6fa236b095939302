/*
 * Picks the help page for a language and finds the folder that holds it, with the environment
 * taking precedence over the built-in path.
 */
#include "trips_control/help_file.h"

#include <cstdlib>

#include "common/language.h"

namespace mv {

std::string ChooseHelpFile(const std::string& doc_dir, int32_t language_id,
                           const std::function<bool(const std::string&)>& readable) {
  const std::string english = doc_dir + "/trips_control.md";
  const char* code = language_id == kLanguageGerman  ? "DEU"
                     : language_id == kLanguageDutch ? "NLD"
                     : language_id == kLanguageFrench ? "FRA"
                                                      : nullptr;
  // Other languages get the English page at once. `readable` is asked only about a translated
  // page, never about the English fallback.
  if (code == nullptr) return english;
  const std::string candidate = doc_dir + "/trips_control_" + code + ".md";
  return readable(candidate) ? candidate : english;
}

std::string SuiteDocDir() {
  // A variable that is set but empty counts as not set.
  if (const char* dir = std::getenv("MARVELT_DOC_DIR"); dir != nullptr && *dir != '\0') return dir;
  return MV_SUITE_DOC_DIR;
}

}  // namespace mv
