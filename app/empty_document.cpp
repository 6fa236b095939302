/*
 * Refuses both file operations: each passes its message to Report and returns false, leaving the
 * changed flag as it was.
 */
#include "app/empty_document.h"

namespace mv {

void EmptyDocument::Report(const std::string& text, const std::string& title) {
  // Logged first and in both modes; when embedded, this line is the only notice of the failure.
  StoreInLog(title + ": " + text);
  if (!embedded_) {
    prompter_->Ask(Question{text, title, Buttons::kOk, BoxIcon::kCritical, Answer::kOk});
  }
}

bool EmptyDocument::LoadConfigurationFromFile(const std::string& path, bool) {
  Report("This version of " + product_name_ + " cannot read configuration files yet.",
         "Unable to load configuration " + path);
  return false;
}

bool EmptyDocument::StoreConfigurationToFile(const std::string& path) {
  Report("This version of " + product_name_ + " cannot write configuration files yet.",
         "Unable to save configuration " + path);
  return false;
}

}  // namespace mv
