#ifndef MV_COMMON_LANGUAGE_FILES_H_
#define MV_COMMON_LANGUAGE_FILES_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/edition.h"

namespace mv {

// String-table offsets of the interface languages (gLangOffset): every text
// is read as its English id + the offset.
inline constexpr int32_t kEnglishOffset = 0;
inline constexpr int32_t kGermanOffset = 2000;
inline constexpr int32_t kDutchOffset = 4000;
inline constexpr int32_t kFrenchOffset = 6000;

// The string-table offset of a language: German, Dutch and French have their
// own blocks; every other language reads the English one.
int32_t LanguageOffset(int32_t language_id);

// The interface language of a run with its help file and tips file (the
// tips file is gTipsFile, handed to the tip viewer).
struct LanguageChoice {
  int32_t lang_offset = kEnglishOffset;
  std::string help_file;
  std::string tips_file;
};

// Whether a file can be opened for reading; tests pass a fake.
using FileProbe = std::function<bool(const std::string& path)>;

// The real probe: a readable regular file.
bool CanOpenForReading(const std::string& path);

// Selects the help file `help_base_name`_`code`.chm and the tips file
// Tips_`code`.txt in `program_folder`, each only when `readable` says it can
// be opened; a missing file keeps the earlier choice. `code` must be three
// upper-case letters ("DEU", "NLD", "FRA", "ENU"): any other code, which
// could lead outside the program folder, changes nothing and gives false.
bool SetLanguageFiles(std::string_view code, std::string_view help_base_name,
                      const std::string& program_folder, const FileProbe& readable,
                      LanguageChoice* choice);

// The start-up choice for `language_id` (gLanguageID): the offset, and the
// files of the language where they exist, else the English defaults
// `help_base_name`.chm and Tips_ENU.txt. German (7), Dutch (19) and French
// (12) have their own files; any other language runs in English, where only
// the QLM edition looks for the "_ENU" help file.
LanguageChoice ChooseLanguage(int32_t language_id, const Edition& edition,
                              const std::string& program_folder, const FileProbe& readable);

}  // namespace mv

#endif  // MV_COMMON_LANGUAGE_FILES_H_
