#ifndef MV_CONTROLS_LOGGING_QT_LOGGING_TEXT_H_
#define MV_CONTROLS_LOGGING_QT_LOGGING_TEXT_H_

#include <QString>

#include <functional>
#include <string>

namespace mv {

// The text of an English string id in the program's present language, or ""
// when its string table lacks the id. The logging windows take the texts the
// table holds through it and keep their English texts for the rest.
using LoggingText = std::function<std::string(int english_id)>;

// The table's text of `english_id` as a window shows it (without its first
// "&" and a trailing "...", as a menu caption used as a title), or `english`
// when there is no lookup or no text.
QString LoggingCaption(const LoggingText& text, int english_id, const QString& english);

// The table's text of `english_id` as it stands (a message), or `english`
// when there is no lookup or no text.
QString LoggingMessage(const LoggingText& text, int english_id, const QString& english);

}  // namespace mv

#endif  // MV_CONTROLS_LOGGING_QT_LOGGING_TEXT_H_
