#ifndef MV_APP_SHELL_RECENT_FILES_H_
#define MV_APP_SHELL_RECENT_FILES_H_

#include <array>
#include <string>

#include "platform/user_settings.h"

namespace mv {

// Per-user section of the recent-file list, values RecentFile1 (newest) to
// RecentFile4.
inline constexpr char kMruSection[] = "MRUList";
inline constexpr int kMruEntries = 4;

// The File menu's four recent-file entries and their store. A file already
// listed keeps its place; a new one goes to the top and pushes the others
// down, the fourth falling out. Entries, once shown, stay shown for the run.
// Paths compare exactly (case and spelling). Not thread-safe.
class RecentFiles {
 public:
  // `settings` must outlive this object; `app` is the settings' application
  // name (frmMain.ThisApp).
  RecentFiles(UserSettings* settings, std::string app)
      : settings_(settings), app_(std::move(app)) {}

  // Reads the list into the entries (LoadMruList); changes nothing when
  // RecentFile1 is missing or empty.
  void Load();
  // Puts `path` into the list unless an entry already shows it, then reloads
  // (UpdateFileMenu).
  void Update(const std::string& path);
  // An entry shows `path` exactly.
  bool Contains(const std::string& path) const;

  // Entry k (1..4): its caption, "" while hidden.
  const std::string& Entry(int k) const { return entries_[k - 1]; }
  // The separator above the entries is shown.
  bool separator_visible() const { return separator_visible_; }

 private:
  void Add(const std::string& path);

  UserSettings* settings_;
  std::string app_;
  std::array<std::string, kMruEntries> entries_;
  bool separator_visible_ = false;
};

}  // namespace mv

#endif  // MV_APP_SHELL_RECENT_FILES_H_
