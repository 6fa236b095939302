#include "controls/logging/qt/logging_text.h"

#include "common/localize.h"

namespace mv {

QString LoggingCaption(const LoggingText& text, int english_id, const QString& english) {
  const std::string found = text ? text(english_id) : std::string();
  if (found.empty()) return english;
  return QString::fromStdString(ToolbarText(found));
}

}  // namespace mv
