/*
 * Keeps the process-wide context behind Program() and looks up texts by English id plus its
 * language offset, read anew at each call.
 */
#include "app/document/document_context.h"

#include "common/string_table.h"

namespace mv {

DocumentContext& Program() {
  static DocumentContext state;
  return state;
}

// Assigns into the existing object, so references already taken from Program() stay valid and see
// the start values.
void ResetDocumentContext() { Program() = DocumentContext(); }

std::string DocumentText(int32_t english_id) {
  const auto text = LoadResString(english_id + Program().lang_offset);
  return text ? std::string(*text) : std::string();
}

std::string DocumentTextOr(int32_t english_id, std::string_view english) {
  const auto text = LoadResString(english_id + Program().lang_offset);
  return std::string(text ? *text : english);
}

std::string DocumentTextWith(int32_t english_id, std::string_view english,
                             std::string_view value) {
  std::string text = DocumentTextOr(english_id, english);
  // A text without the placeholder comes back unchanged.
  if (const size_t at = text.find("|1"); at != std::string::npos) text.replace(at, 2, value);
  return text;
}

}  // namespace mv
