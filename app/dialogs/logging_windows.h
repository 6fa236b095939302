#ifndef MV_APP_DIALOGS_LOGGING_WINDOWS_H_
#define MV_APP_DIALOGS_LOGGING_WINDOWS_H_

#include "app/document/document_services.h"

class QWidget;

namespace mv {

// Makes the document's log-rules and extractor components open their
// windows over `owner`: the log-rule configuration, the extraction and
// the clean-archives dialogs (Measurement menu). Each component the
// document makes (at every emptying) gets them.
void PlugLoggingWindows(DocumentServices* services, QWidget* owner);

}  // namespace mv

#endif  // MV_APP_DIALOGS_LOGGING_WINDOWS_H_
