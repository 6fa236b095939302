#ifndef MV_APP_SHELL_MENU_COMMANDS_H_
#define MV_APP_SHELL_MENU_COMMANDS_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/document_view.h"
#include "app/shell/main_form.h"
#include "platform/registry.h"

namespace mv {

// What the menu commands need of the configuration document and of the
// program's manual logging, beyond what the window's own logic uses. The
// program hands an adapter over the document; dialogs that are not there
// yet do nothing. User-interface thread only.
class MenuDocument {
 public:
  virtual ~MenuDocument() = default;
  // Writes the readable description of the configuration to `path`. False
  // with *error when it could not be written.
  [[nodiscard]] virtual bool ExportAsText(const std::string& path, std::string* error) = 0;
  virtual void ShowLogruleConfiguration() = 0;
  virtual void ShowExtractionDialog() = 0;
  virtual void ShowCleanArchDialog() = 0;
  virtual void ManualLogNameDialog() = 0;
  // The path of the day's status log; "" while the configuration has no
  // folder.
  virtual std::string StatusLogPath() const = 0;
  // Starts a manual log (a loadstep: one stored set of values) or stops it.
  virtual void StartManualLog(const std::string& name, bool loadstep) = 0;
  virtual void StopManualLog() = 0;
};

// The window side of the menu commands.
class MenuSurface {
 public:
  virtual ~MenuSurface() = default;
  virtual void SetItemChecked(const std::string& item, bool checked) = 0;
  virtual void SetItemEnabled(const std::string& item, bool enabled) = 0;
  // Puts a picture of the view's inner area on the clipboard.
  virtual void CopyPictureOfView(DocumentView* view) = 0;
  // Prints a picture of the whole view window.
  virtual void PrintPictureOfView(DocumentView* /*view*/) {}
  // Shows the status log at `path` in the event viewer.
  virtual void OpenEventViewer(const std::string& path) = 0;
  virtual void ShowRetrieveManualDialog() {}
  virtual void ShowNetworkStatus() {}
};

// RGB colours of the activity panel's text.
inline constexpr uint32_t kActivityRed = 0xFF0000;
inline constexpr uint32_t kActivityGreen = 0x008000;

// The colour the activity panel ("ACT") draws the rest of its text in, by
// its first character: "0" red, "1" green, "2" red while `blink` is on;
// nothing (background only) otherwise.
std::optional<uint32_t> ActivityPanelColour(std::string_view text, bool blink);

// The menu item a toolbar button runs, by the button's key (exact case);
// "" for an unknown key.
std::string_view ToolbarItem(std::string_view key);

struct MenuCommandServices {
  MainForm* form = nullptr;
  ShellDocument* document = nullptr;
  MenuDocument* menu_document = nullptr;
  DataHub* hub = nullptr;
  Prompter* prompter = nullptr;
  // Where the language preference is stored (HKCU).
  Registry* registry = nullptr;
  MenuSurface* surface = nullptr;
  // Every text loaded after a language switch uses the new language.
  std::function<void(int32_t language_id, int32_t lang_offset)> language_changed;
};

// The main window's menu commands that are not document commands: the
// commands forwarded to the active view, Edit > Copy, File > Print, Export
// as Text, the language switch, the Measurement and View menus and the
// status bar's panel click. User-interface thread only.
class MenuCommands {
 public:
  explicit MenuCommands(MenuCommandServices services);

  // Passes the command of `item` to the active view under its forwarded
  // member name (`index`: the item's index in an item array). True when the
  // view has that member. No active view, or a view without the member:
  // nothing happens. What the view's command throws is shown to the user
  // and written into the status log.
  bool Forward(std::string_view item, int16_t index = 0);
  // The device menu opens: its three items take the active view's states;
  // a state the view does not give leaves its item as it was.
  void DeviceMenuOpens();
  // Edit > Copy: the view copies its own data, or a picture of it goes on
  // the clipboard. Nothing without an active view.
  void EditCopy();
  // File > Print: the view prints itself, or a picture of it is printed.
  void FilePrint();
  // File > Export as Text, "config.txt" proposed.
  void ExportAsText();
  // One of the language items, by primary language id: asks, stores the
  // preference, switches the texts loaded from now on and says that the
  // rest follows at the next start.
  void SwitchLanguage(int32_t language_id);
  // The Measurement menu opens: the language items' check marks.
  void MeasurementMenuOpens();
  // The View menu opens: the check marks of the view kinds that exist.
  void ViewMenuOpens();
  // Measurement menu items.
  void ShowLogRules() { services_.menu_document->ShowLogruleConfiguration(); }
  void ShowExtraction() { services_.menu_document->ShowExtractionDialog(); }
  void CleanArchives() { services_.menu_document->ShowCleanArchDialog(); }
  void RetrieveManualLog();
  void NameManualLog();
  void PerformLoadstep();
  void StartLogging();
  void StopLogging();
  // Measurement > Trips Settings: the trips view, created or activated,
  // opens its settings.
  void TripsSettings();
  // View > Event Viewer: the status log in the event viewer.
  void OpenEventViewer();
  // A click on a status-bar panel: its key and text, and whether the left
  // button was used.
  void StatusPanelClick(const std::string& key, const std::string& text, bool left_button);

  // Help > Contents without a user guide: says so (not for automation).
  void ReportNoHelp();

  int32_t language_id() const { return language_id_; }
  int32_t lang_offset() const { return lang_offset_; }
  // The text of `id` in the current language; `fallback` when missing.
  std::string Text(int id, const std::string& fallback) const;

 private:
  bool Embedded() const;
  std::string ProductTitle() const;
  void CloseOpenManualLogMark();
  void Report(std::string_view member, const std::string& what);

  MenuCommandServices services_;
  int32_t language_id_;
  int32_t lang_offset_;
};

}  // namespace mv

#endif  // MV_APP_SHELL_MENU_COMMANDS_H_
