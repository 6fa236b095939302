#ifndef MV_COMMON_QT_STRING_TABLE_TRANSLATOR_H_
#define MV_COMMON_QT_STRING_TABLE_TRANSLATOR_H_

#include <QTranslator>

#include <atomic>
#include <string_view>
#include <unordered_map>

#include "common/string_table.h"

namespace mv {

// The program's own windows write their texts in English through Qt's tr();
// this translator answers those calls from the string table: a text that is
// the English text of an id (the lowest such id) comes back as that id's
// text in the language in use. Only the program's own classes (translation
// contexts "QObject" and "mv::...") are answered; Qt's own texts are left to
// Qt's translations. A text the table lacks, and every text in English, is
// not answered, so the window shows it as written. Windows take their texts
// when they are made: a language switch reaches the windows opened after it.
class StringTableTranslator : public QTranslator {
 public:
  // `table` is not owned and outlives the translator. Starts in English.
  explicit StringTableTranslator(const StringTable& table);

  // Texts asked for from now on come in the language at `lang_offset`
  // (0, 2000, 4000, 6000). Any thread.
  void SetLangOffset(int lang_offset) { lang_offset_.store(lang_offset); }
  int lang_offset() const { return lang_offset_.load(); }

  // The id of `english` in the table, or 0.
  int EnglishId(std::string_view english) const;

  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source_text, const char* disambiguation,
                    int n) const override;

 private:
  const StringTable& table_;
  std::unordered_map<std::string_view, int> english_ids_;
  std::atomic<int> lang_offset_{kLangOffsetEnglish};
};

}  // namespace mv

#endif  // MV_COMMON_QT_STRING_TABLE_TRANSLATOR_H_
