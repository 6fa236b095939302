#ifndef MV_APP_DEVICES_LOGGER_QT_WINDOW_TEXT_H_
#define MV_APP_DEVICES_LOGGER_QT_WINDOW_TEXT_H_

#include <QString>

#include "app/document/document_context.h"

namespace mv {

// Text `id` of the program's string table in the chosen language, or
// `fallback` when the table lacks it.
inline QString WindowText(int32_t id, const char* fallback) {
  const std::string text = DocumentText(id);
  return QString::fromStdString(text.empty() ? std::string(fallback) : text);
}

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_QT_WINDOW_TEXT_H_
