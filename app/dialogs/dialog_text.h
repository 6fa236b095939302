#ifndef MV_APP_DIALOGS_DIALOG_TEXT_H_
#define MV_APP_DIALOGS_DIALOG_TEXT_H_

#include <QString>

#include <functional>
#include <string>

namespace mv {

// The localised text of a string id, with the English text as fallback
// (the program passes StartText of its start state).
using DialogText = std::function<std::string(int id, const std::string& fallback)>;

// `text(id, fallback)` as a QString; the fallback alone without `text`.
inline QString Tr(const DialogText& text, int id, const char* fallback) {
  return QString::fromStdString(text ? text(id, fallback) : std::string(fallback));
}

}  // namespace mv

#endif  // MV_APP_DIALOGS_DIALOG_TEXT_H_
