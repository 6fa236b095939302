#ifndef MV_APP_SETTINGS_DOCUMENT_H_
#define MV_APP_SETTINGS_DOCUMENT_H_

#include <functional>
#include <string>

#include "app/document/settings.h"
#include "app/shell/shell_document.h"

namespace mv {

// The configuration document clsSettings as the main window sees it. What
// the document does not track yet (property windows, loggers still logging,
// buffered measurements) reads as absent. Status lines go to `log`.
class SettingsDocument : public ShellDocument {
 public:
  // `settings` must outlive this object.
  SettingsDocument(clsSettings* settings, std::function<void(const std::string&)> log)
      : settings_(settings), log_(std::move(log)) {}

  bool DocumentChanged() const override { return settings_->bDocumentChanged; }
  void SetDocumentChanged(bool changed) override { settings_->bDocumentChanged = changed; }
  bool LoadConfigurationFromFile(const std::string& path, bool ask_questions) override {
    return settings_->LoadConfigurationFromFile(path, ask_questions);
  }
  bool StoreConfigurationToFile(const std::string& path) override {
    return settings_->StoreConfigurationToFile(path);
  }
  void Cleanup() override { (void)settings_->Cleanup(); }
  bool HasPropertyWindowsOpen() const override { return false; }
  bool VantrelIsLogging() const override { return false; }
  void VantrelStopLogging() override {}
  void VantrelIgnoreLogging() override {}
  bool LogStartMarked() const override { return settings_->LogStartMarked; }
  bool ManualLogActive() const override { return settings_->ManualLogActive(); }
  void ManualLogStoreStop() override { settings_->LogStartMarked = false; }
  void SetManualLogActive(bool active) override { settings_->SetManualLogActive(active); }
  void UpdateLogGroupStatus(int32_t, const std::vector<bool>&, const std::vector<bool>&,
                            bool) override {}
  bool HasTR5120MeasBufferRequestWaiting() const override { return false; }
  void AcknowledgeTR5120MeasBuffer(bool) override {}
  void StoreInLog(const std::string& line) override {
    if (log_) log_(line);
  }

 private:
  clsSettings* settings_;
  std::function<void(const std::string&)> log_;
};

}  // namespace mv

#endif  // MV_APP_SETTINGS_DOCUMENT_H_
