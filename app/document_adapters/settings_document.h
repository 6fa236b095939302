#ifndef MV_APP_DOCUMENT_ADAPTERS_SETTINGS_DOCUMENT_H_
#define MV_APP_DOCUMENT_ADAPTERS_SETTINGS_DOCUMENT_H_

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/document/channel_commands.h"
#include "app/document/logging_control.h"
#include "app/document/settings.h"
#include "app/shell/shell_document.h"

namespace mv {

// The configuration document clsSettings as the main window sees it, with
// its logging control for the loggers, the manual log's stop marker, the
// log-group panels and the status log; the open property windows and the
// measuring systems' buffered measurements are the document's commands'.
class SettingsDocument : public ShellDocument {
 public:
  // `settings` and `logging` must outlive this object; without `logging`
  // no logger logs and the logging calls do nothing.
  SettingsDocument(clsSettings* settings, LoggingControl* logging)
      : settings_(settings), logging_(logging) {}

  bool DocumentChanged() const override { return settings_->bDocumentChanged; }
  void SetDocumentChanged(bool changed) override { settings_->bDocumentChanged = changed; }
  bool LoadConfigurationFromFile(const std::string& path, bool ask_questions) override {
    return settings_->LoadConfigurationFromFile(path, ask_questions);
  }
  bool StoreConfigurationToFile(const std::string& path) override {
    return settings_->StoreConfigurationToFile(path);
  }
  void Cleanup() override { (void)settings_->Cleanup(); }
  bool HasPropertyWindowsOpen() const override {
    return ChannelCommands(*settings_).HasPropertyWindowsOpen();
  }
  bool VantrelIsLogging() const override {
    return logging_ != nullptr && logging_->VantrelIsLogging();
  }
  void VantrelStopLogging() override {
    if (logging_ != nullptr) logging_->VantrelStopLogging();
  }
  void VantrelIgnoreLogging() override {
    if (logging_ != nullptr) logging_->VantrelIgnoreLogging();
  }
  bool LogStartMarked() const override { return settings_->LogStartMarked; }
  bool ManualLogActive() const override { return settings_->ManualLogActive(); }
  // The stop marker of every manual rule; a failed server call still ends
  // the period.
  void ManualLogStoreStop() override {
    if (logging_ != nullptr) {
      (void)logging_->ManualLogStoreStop(-1);
    } else {
      settings_->LogStartMarked = false;
    }
  }
  void SetManualLogActive(bool active) override { settings_->SetManualLogActive(active); }
  void UpdateLogGroupStatus(int32_t count, const std::vector<bool>& in_use,
                            const std::vector<bool>& active, bool log_disabled) override {
    if (logging_ == nullptr || count < 0) return;
    const size_t n = static_cast<size_t>(count);
    auto flags = std::make_unique<bool[]>(2 * n);
    for (size_t i = 0; i < n; ++i) {
      flags[i] = i < in_use.size() && in_use[i];
      flags[n + i] = i < active.size() && active[i];
    }
    logging_->UpdateLogGroupStatus(static_cast<int16_t>(std::min<int32_t>(count, INT16_MAX)),
                                   std::span<const bool>(flags.get(), n),
                                   std::span<const bool>(flags.get() + n, n), log_disabled);
  }
  bool HasTR5120MeasBufferRequestWaiting() const override {
    return ChannelCommands(*settings_).HasTR5120MeasBufferRequestWaiting();
  }
  void AcknowledgeTR5120MeasBuffer(bool retrieve) override {
    ChannelCommands(*settings_).AcknowledgeTR5120MeasBuffer(retrieve);
  }
  // The line goes to the day's status log and the "INFO" panel.
  void StoreInLog(const std::string& line) override {
    if (logging_ != nullptr) logging_->StoreInLog(0, line);
  }

 private:
  clsSettings* settings_;
  LoggingControl* logging_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_ADAPTERS_SETTINGS_DOCUMENT_H_
