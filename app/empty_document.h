#ifndef MV_APP_EMPTY_DOCUMENT_H_
#define MV_APP_EMPTY_DOCUMENT_H_

#include <functional>
#include <string>

#include "app/shell/prompter.h"
#include "app/shell/shell_document.h"

namespace mv {

// The document the program works with while the configuration model is not
// part of it: an empty configuration with a changed flag. It cannot read or
// write configuration files and says so (silently when started for
// automation); status lines go to `log`.
class EmptyDocument : public ShellDocument {
 public:
  EmptyDocument(Prompter* prompter, std::string product_name, bool embedded,
                std::function<void(const std::string&)> log)
      : prompter_(prompter),
        product_name_(std::move(product_name)),
        embedded_(embedded),
        log_(std::move(log)) {}

  bool DocumentChanged() const override { return changed_; }
  void SetDocumentChanged(bool changed) override { changed_ = changed; }
  bool LoadConfigurationFromFile(const std::string& path, bool ask_questions) override;
  bool StoreConfigurationToFile(const std::string& path) override;
  void Cleanup() override { changed_ = false; }
  bool HasPropertyWindowsOpen() const override { return false; }
  bool VantrelIsLogging() const override { return false; }
  void VantrelStopLogging() override {}
  void VantrelIgnoreLogging() override {}
  bool LogStartMarked() const override { return false; }
  bool ManualLogActive() const override { return false; }
  void ManualLogStoreStop() override {}
  void SetManualLogActive(bool) override {}
  void UpdateLogGroupStatus(int32_t, const std::vector<bool>&, const std::vector<bool>&,
                            bool) override {}
  bool HasTR5120MeasBufferRequestWaiting() const override { return false; }
  void AcknowledgeTR5120MeasBuffer(bool) override {}
  void StoreInLog(const std::string& line) override {
    if (log_) log_(line);
  }

 private:
  void Report(const std::string& text, const std::string& title);

  Prompter* prompter_;
  std::string product_name_;
  bool embedded_;
  std::function<void(const std::string&)> log_;
  bool changed_ = false;
};

}  // namespace mv

#endif  // MV_APP_EMPTY_DOCUMENT_H_
