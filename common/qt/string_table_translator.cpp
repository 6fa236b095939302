/*
 * Answers Qt's translation calls by looking the source text up backwards, from English text to id,
 * and then fetching that id plus the language offset from the same table. The reverse map is
 * filled once, in the constructor, so only the atomic offset changes between calls.
 */
#include "common/qt/string_table_translator.h"

#include <cstring>

namespace mv {
namespace {

bool IsOwnContext(const char* context) {
  if (context == nullptr) return false;
  return std::strcmp(context, "QObject") == 0 || std::strncmp(context, "mv::", 4) == 0;
}

}  // namespace

StringTableTranslator::StringTableTranslator(const StringTable& table) : table_(table) {
  for (const StringTable::Entry& entry : table_.Entries()) {
    if (entry.id >= kLangOffsetGerman) break;  // English ids come first
    // The keys are views, not copies, so they rely on the table's texts staying alive.
    english_ids_.emplace(entry.text, entry.id);  // the lowest id of a text stays
  }
}

int StringTableTranslator::EnglishId(std::string_view english) const {
  const auto found = english_ids_.find(english);
  return found == english_ids_.end() ? 0 : found->second;
}

QString StringTableTranslator::translate(const char* context, const char* source_text,
                                         const char* /*disambiguation*/, int /*n*/) const {
  const int offset = lang_offset();
  if (offset == kLangOffsetEnglish || source_text == nullptr || !IsOwnContext(context)) return {};
  const int id = EnglishId(source_text);
  if (id == 0) return {};
  const std::optional<std::string_view> text = table_.Find(id + offset);
  if (!text) return {};
  return QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()));
}

}  // namespace mv
