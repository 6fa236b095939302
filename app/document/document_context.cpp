#include "app/document/document_context.h"

#include "common/string_table.h"

namespace mv {

DocumentContext& Program() {
  static DocumentContext state;
  return state;
}

void ResetDocumentContext() { Program() = DocumentContext(); }

std::string DocumentText(int32_t english_id) {
  const auto text = LoadResString(english_id + Program().lang_offset);
  return text ? std::string(*text) : std::string();
}

}  // namespace mv
