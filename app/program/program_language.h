#ifndef MV_APP_PROGRAM_PROGRAM_LANGUAGE_H_
#define MV_APP_PROGRAM_PROGRAM_LANGUAGE_H_

#include <cstdint>
#include <memory>

#include "app/shell/start_state.h"
#include "common/qt/qt_translations.h"
#include "common/qt/string_table_translator.h"

namespace mv {

// The interface language of the running program. Everything that loads a
// text reads it when it does: the main window's questions, titles and file
// dialogs, its dialogs, the views, the document's messages and status
// texts (through the start state and the document's context), and Qt's
// own buttons and dialogs. Windows already open keep their texts. Make it
// after the QApplication; user-interface thread only.
class ProgramLanguage {
 public:
  // Qt's texts follow the start language of `state` at once. `state` is
  // not owned and outlives this object.
  explicit ProgramLanguage(StartState* state);
  ~ProgramLanguage();
  ProgramLanguage(const ProgramLanguage&) = delete;
  ProgramLanguage& operator=(const ProgramLanguage&) = delete;

  // Every text loaded from now on is in `language_id` (7, 9, 12 or 19),
  // read at the string-table offset `lang_offset`.
  void Switch(int32_t language_id, int32_t lang_offset);

 private:
  StartState* state_;
  QtTranslations qt_;
  // The texts the program's own windows write through tr(), from the
  // installed string table; absent when no table is installed.
  std::unique_ptr<StringTableTranslator> windows_;
};

}  // namespace mv

#endif  // MV_APP_PROGRAM_PROGRAM_LANGUAGE_H_
