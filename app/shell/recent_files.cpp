/*
 * Mirrors the stored recent-file list in memory: Update checks the loaded entries, writes a new
 * path to the store and reloads.
 */
#include "app/shell/recent_files.h"

namespace mv {
namespace {

std::string Key(int i) { return "RecentFile" + std::to_string(i); }

}  // namespace

void RecentFiles::Load() {
  if (settings_->GetSetting(app_, kMruSection, Key(1)).empty()) return;
  const auto values = settings_->GetAllSettings(app_, kMruSection);
  // Values are taken by their position in the returned list, not by name.
  for (size_t k = 0; k < values.size() && k < entries_.size(); ++k) {
    entries_[k] = values[k].second;
  }
  separator_visible_ = true;
}

bool RecentFiles::Contains(const std::string& path) const {
  for (const std::string& entry : entries_) {
    if (!entry.empty() && entry == path) return true;
  }
  return false;
}

void RecentFiles::Add(const std::string& path) {
  // Runs from the oldest down, so each value is copied before its slot is overwritten: 3 to 4, 2
  // to 3, 1 to 2.
  for (int i = kMruEntries - 1; i >= 1; --i) {
    const std::string value = settings_->GetSetting(app_, kMruSection, Key(i));
    if (!value.empty()) (void)settings_->SaveSetting(app_, kMruSection, Key(i + 1), value);
  }
  (void)settings_->SaveSetting(app_, kMruSection, Key(1), path);
}

void RecentFiles::Update(const std::string& path) {
  if (path.empty()) return;
  if (!Contains(path)) Add(path);
  Load();
}

}  // namespace mv
