/*
 * Both lookups test the std::function before calling it, since calling an empty one throws
 * std::bad_function_call; only the caption form passes the found text through ToolbarText.
 */
#include "controls/logging/qt/logging_text.h"

#include "common/localize.h"

namespace mv {

QString LoggingCaption(const LoggingText& text, int english_id, const QString& english) {
  const std::string found = text ? text(english_id) : std::string();
  if (found.empty()) return english;
  return QString::fromStdString(ToolbarText(found));
}

QString LoggingMessage(const LoggingText& text, int english_id, const QString& english) {
  const std::string found = text ? text(english_id) : std::string();
  return found.empty() ? english : QString::fromStdString(found);
}

}  // namespace mv
