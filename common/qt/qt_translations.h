#ifndef MV_COMMON_QT_QT_TRANSLATIONS_H_
#define MV_COMMON_QT_QT_TRANSLATIONS_H_

#include <cstdint>
#include <memory>
#include <string>

class QTranslator;

namespace mv {

// The name Qt's translation files give the interface language
// `language_id` (7 German "de", 19 Dutch "nl", 12 French "fr"); "" for
// English and for any other id, whose texts are English.
std::string QtLanguageName(int32_t language_id);

// Qt's own texts (the standard buttons of message boxes and dialogs, the
// file and font dialogs) in the program's interface language, from the
// translations Qt installs beside itself (Debian: qt6-translations-l10n).
// Without those files Qt's texts stay English. One language at a time; it
// goes with this object. Make it after the QApplication; user-interface
// thread only.
class QtTranslations {
 public:
  QtTranslations();
  ~QtTranslations();
  QtTranslations(const QtTranslations&) = delete;
  QtTranslations& operator=(const QtTranslations&) = delete;

  // Widgets made from now on show Qt's texts in `language_id`. False when
  // they show English: the language is English, or its translation is not
  // installed.
  bool Use(int32_t language_id);

  // Whether Qt's translation for `language_id` is installed.
  static bool Available(int32_t language_id);

 private:
  std::unique_ptr<QTranslator> translator_;
};

}  // namespace mv

#endif  // MV_COMMON_QT_QT_TRANSLATIONS_H_
