#ifndef MV_APP_SHELL_START_STATE_H_
#define MV_APP_SHELL_START_STATE_H_

#include <cstdint>
#include <string>

#include "common/command_line.h"
#include "common/edition.h"
#include "common/language_files.h"
#include "common/locale_info.h"

namespace mv {

// What the start of the main program decides once: the edition (gAppType
// and its values), the start arguments (gStartFile, gEmbedded,
// gStartWindowState), the language with its help and tips files
// (gLangOffset, gLanguageID, gTipsFile), the user-locale separators and the
// program's folder (gAppPath). Filled by the start-up, then read only but
// for the language, which the language switch changes for every text loaded
// afterwards; the start copies what the document model reads into its
// program-wide state.
struct StartState {
  Edition edition = EditionValues(kMainEdition);
  StartArguments start;
  int32_t language_id = 9;
  LanguageChoice language;
  LocaleInfo locale;
  std::string program_folder;

  int32_t lang_offset() const { return language.lang_offset; }
  bool embedded() const { return start.embedded; }
};

// The text of string `id` (English id) in the program's language, from the
// installed string table; `fallback` when the table lacks it.
std::string StartText(const StartState& state, int id, const std::string& fallback = "");

// The product name of the edition (frmMain.ThisApp, the title of every
// message box): the same text in every language.
std::string ProductName(const StartState& state);

}  // namespace mv

#endif  // MV_APP_SHELL_START_STATE_H_
