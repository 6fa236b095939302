/*
 * Settles the string-table offset, help file and tips file for the language of a run.
 * ChooseLanguage first fills in the English defaults, then lets SetLanguageFiles replace each path
 * whose language-specific file the probe accepts. The two files are judged separately, so a run
 * can combine German tips with the default help.
 */
#include "common/language_files.h"

#include <unistd.h>

#include <filesystem>

#include "common/language.h"

namespace mv {

namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

bool IsLanguageCode(std::string_view code) {
  if (code.size() != 3) return false;
  for (char c : code) {
    // Only A to Z pass, so the code can bring no dot or path separator into a file name.
    if (c < 'A' || c > 'Z') return false;
  }
  return true;
}

}  // namespace

int32_t LanguageOffset(int32_t language_id) {
  switch (language_id) {
    case kLanguageGerman: return kGermanOffset;
    case kLanguageDutch: return kDutchOffset;
    case kLanguageFrench: return kFrenchOffset;
    default: return kEnglishOffset;
  }
}

bool CanOpenForReading(const std::string& path) {
  std::error_code error;
  // access also succeeds on a readable directory, hence the regular-file test. The error_code
  // overload gives false for a missing path instead of throwing.
  return std::filesystem::is_regular_file(path, error) && access(path.c_str(), R_OK) == 0;
}

bool SetLanguageFiles(std::string_view code, std::string_view help_base_name,
                      const std::string& program_folder, const FileProbe& readable,
                      LanguageChoice* choice) {
  if (!IsLanguageCode(code) || !readable) return false;
  const std::string suffix(code);
  const std::string help =
      InFolder(program_folder, std::string(help_base_name) + "_" + suffix + ".chm");
  if (readable(help)) choice->help_file = help;
  const std::string tips = InFolder(program_folder, "Tips_" + suffix + ".txt");
  if (readable(tips)) choice->tips_file = tips;
  return true;
}

LanguageChoice ChooseLanguage(int32_t language_id, const Edition& edition,
                              const std::string& program_folder, const FileProbe& readable) {
  LanguageChoice choice;
  // The defaults are not probed, so a returned path may name a file that does not exist.
  choice.tips_file = InFolder(program_folder, "Tips_ENU.txt");
  choice.help_file = InFolder(program_folder, edition.help_base_name + ".chm");
  choice.lang_offset = LanguageOffset(language_id);
  switch (language_id) {
    case kLanguageGerman:
      SetLanguageFiles("DEU", edition.help_base_name, program_folder, readable, &choice);
      break;
    case kLanguageDutch:
      SetLanguageFiles("NLD", edition.help_base_name, program_folder, readable, &choice);
      break;
    case kLanguageFrench:
      SetLanguageFiles("FRA", edition.help_base_name, program_folder, readable, &choice);
      break;
    default:
      // The tips path for "ENU" equals the default, so this call can change only the help file.
      if (edition.app_type == kQlmEdition) {
        SetLanguageFiles("ENU", edition.help_base_name, program_folder, readable, &choice);
      }
      break;
  }
  return choice;
}

}  // namespace mv
