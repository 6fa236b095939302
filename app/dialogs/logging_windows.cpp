/*
 * Sets two factories in the document's services; each call builds a fresh component, installs its
 * dialogs over the owner window and passes ownership to the caller.
 */
#include "app/dialogs/logging_windows.h"

#include <QPointer>

#include "app/document/document_context.h"
#include "controls/logging/qt/extractor_dialogs.h"
#include "controls/logging/qt/log_rules_dialog.h"
#include "controls/logging/vx_extractor.h"
#include "controls/logging/vx_log_rules.h"

namespace mv {

void PlugLoggingWindows(DocumentServices* services, QWidget* owner) {
  // The factories may run long after this call; QPointer becomes null once the window is
  // destroyed, so they never hold a dangling pointer.
  const QPointer<QWidget> window(owner);
  services->new_log_rules = [window]() -> std::unique_ptr<LogRulesComponent> {
    auto rules = std::make_unique<VXLogRules>();
    InstallLogRulesDialog(rules.get(), window, DocumentText);
    return rules;
  };
  services->new_extractor = [window]() -> std::unique_ptr<ExtractorComponent> {
    auto extractor = std::make_unique<VXExtractor>();
    InstallExtractorDialogs(extractor.get(), window, DocumentText);
    return extractor;
  };
}

}  // namespace mv
