#ifndef MV_APP_DOCUMENT_ADAPTERS_SETTINGS_MENU_DOCUMENT_H_
#define MV_APP_DOCUMENT_ADAPTERS_SETTINGS_MENU_DOCUMENT_H_

#include <functional>
#include <string>

#include "app/document/logging_control.h"
#include "app/document/manual_logging.h"
#include "app/document/settings.h"
#include "app/shell/menu_commands.h"

namespace mv {

// The dialogs and the manual logging the Measurement menu opens; the
// libraries that own them plug in here. An empty member does nothing.
struct MeasurementDialogs {
  std::function<void()> log_rules;
  std::function<void()> extraction;
  std::function<void()> clean_archives;
  std::function<void()> manual_log_name;
  std::function<void(const std::string& name, bool loadstep)> start_manual_log;
  std::function<void()> stop_manual_log;
};

// The Measurement menu run by the document's logging control (log rules,
// extraction, clean archives, manual-log name) and manual logging (start,
// load step, stop). Both must outlive the commands.
inline MeasurementDialogs DocumentLoggingDialogs(LoggingControl* logging, ManualLogging* manual) {
  return MeasurementDialogs{
      [logging] { (void)logging->ShowLogruleConfiguration(); },
      [logging] { logging->ShowExtractionDialog(); },
      [logging] { logging->ShowCleanArchDialog(); },
      [logging] { logging->ManualLogNameDialog(); },
      [manual](const std::string& name, bool loadstep) {
        (void)manual->StartManualLog(name, loadstep);
      },
      [manual] { (void)manual->StopManualLog(); }};
}

// The configuration document clsSettings as the menu commands see it.
class SettingsMenuDocument : public MenuDocument {
 public:
  // `settings` must outlive this object.
  SettingsMenuDocument(clsSettings* settings, MeasurementDialogs dialogs)
      : settings_(settings), dialogs_(std::move(dialogs)) {}

  bool ExportAsText(const std::string& path, std::string* error) override {
    return settings_->ExportAsText(path, error);
  }
  void ShowLogruleConfiguration() override { Run(dialogs_.log_rules); }
  void ShowExtractionDialog() override { Run(dialogs_.extraction); }
  void ShowCleanArchDialog() override { Run(dialogs_.clean_archives); }
  void ManualLogNameDialog() override { Run(dialogs_.manual_log_name); }
  std::string StatusLogPath() const override { return settings_->LogFileName(0); }
  void StartManualLog(const std::string& name, bool loadstep) override {
    if (dialogs_.start_manual_log) dialogs_.start_manual_log(name, loadstep);
  }
  void StopManualLog() override { Run(dialogs_.stop_manual_log); }

 private:
  static void Run(const std::function<void()>& call) {
    if (call) call();
  }

  clsSettings* settings_;
  MeasurementDialogs dialogs_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_ADAPTERS_SETTINGS_MENU_DOCUMENT_H_
