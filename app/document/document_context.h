#ifndef MV_APP_DOCUMENT_DOCUMENT_CONTEXT_H_
#define MV_APP_DOCUMENT_DOCUMENT_CONTEXT_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/edition.h"
#include "common/locale_info.h"

namespace mv {

class clsSettings;

// The program-wide values the document model reads (gSourceID, gLangOffset,
// gLanguageID, gEmbedded, the locale, the edition, gSettings): the start-up
// copies them in from its own program state, the connection to the server
// sets gSourceID. One instance per process;
// user-interface thread only. Tests set the fields they need and restore
// them with ResetDocumentContext().
struct DocumentContext {
  int32_t source_id = 0;    // gSourceID: result of RegisterSource
  int32_t lang_offset = 0;  // gLangOffset: 0, 2000, 4000 or 6000
  int32_t language_id = 9;  // gLanguageID
  bool embedded = false;    // gEmbedded: started for an automation client
  LocaleInfo locale;        // the user-locale separators
  Edition edition = EditionValues(kMainEdition);
  std::string app_path;  // gAppPath: the program's own folder
  // gSettings: the open document, or null. Channels read its
  // IsLoadingConfiguration through it.
  const clsSettings* settings = nullptr;
  // gSettingsClipboardKind: what the channel-settings clipboard holds (2 a
  // bus-network channel, 4 a measuring-system channel, else card channels
  // or nothing). Written by the channel classes.
  int32_t settings_clipboard_kind = 0;
  // The channel-settings file dialog (filter string 1083): the chosen path,
  // or "" when cancelled. Unset means every dialog is cancelled.
  std::function<std::string(bool for_saving)> choose_settings_file;
};

// The one instance.
DocumentContext& Program();

// Puts every field back to its start value.
void ResetDocumentContext();

// Text `english_id` + gLangOffset of the installed string table, or "" when
// the table lacks it.
std::string DocumentText(int32_t english_id);
// The same, but `english` when the table lacks the text (no table is
// installed, as in tests that run without one).
std::string DocumentTextOr(int32_t english_id, std::string_view english);
// The same with the text's first "|1" replaced by `value`.
std::string DocumentTextWith(int32_t english_id, std::string_view english, std::string_view value);

}  // namespace mv

#endif  // MV_APP_DOCUMENT_DOCUMENT_CONTEXT_H_
