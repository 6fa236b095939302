#ifndef MV_APP_SHELL_MAIN_FORM_H_
#define MV_APP_SHELL_MAIN_FORM_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/data_hub.h"
#include "app/shell/start_state.h"
#include "app/shell/prompter.h"
#include "app/shell/recent_files.h"
#include "app/shell/refresh_schedule.h"
#include "app/shell/shell_document.h"
#include "app/shell/view_manager.h"
#include "app/shell/window_placement.h"
#include "platform/user_settings.h"

namespace mv {

// What the main window's logic needs of the window itself.
class MainWindowSurface {
 public:
  virtual ~MainWindowSurface() = default;
  virtual void SetCaption(const std::string& caption) = 0;
  // Shows or hides the menus that need an open document.
  virtual void ShowDocumentMenus(bool open) = 0;
  // Shows the recent-file entries as they now are.
  virtual void ShowRecentFiles(const RecentFiles& files) = 0;
  // The text of the activity panel ("ACT"); its first character is the
  // logging state, "2" while archiving runs.
  virtual std::string ActivityText() const { return ""; }
  // Draws the activity panel again (its blink phase changed).
  virtual void RedrawActivityPanel() {}
  // Sets the logging buttons from the document's manual-log state.
  virtual void UpdateLoggingButtons() {}
};

// Everything the main window's logic works with. None is owned; all must
// outlive the MainForm.
struct MainFormServices {
  const StartState* state = nullptr;
  ShellDocument* document = nullptr;
  Prompter* prompter = nullptr;
  UserSettings* settings = nullptr;
  DataHub* hub = nullptr;
  MainWindowSurface* surface = nullptr;
  ViewCreator create_view;
  // Renews the keep-awake request (every 500 ms).
  std::function<void()> keep_awake;
  // Runs after the connection to the server was made (true) and after it
  // was given up (false).
  std::function<void(bool connected)> connection_changed;
  // True while the document waits for its loggers to stop: no document may
  // be opened, made or closed then. Unset: never waiting.
  std::function<bool()> waiting_for_loggers;
};

// The logic of the main window frmMain: the one configuration's commands
// (New, Open, Save, Save As, Close) with their questions, the window title,
// the recent files, the refresh requests carried out by the 100 ms timer,
// the views, and what happens when the window loads and closes. The Qt
// window is a thin surface over it. User-interface thread only.
class MainForm {
 public:
  explicit MainForm(MainFormServices services);

  // --- Loading and closing the window ---
  // The window's load: title, menus, recent files; returns the placement to
  // open the window with.
  WindowPlacement Load();
  // Whether the window may close: false when a property window is open or
  // the user cancels a question. A manual-log period left open is ended.
  bool QueryUnload();
  // The window closes: stores `placement`, closes the views without
  // questions, empties the document and leaves the data-sharing server.
  void Unload(const WindowPlacement& placement);

  // --- Public fields ---
  const std::string& this_app() const { return this_app_; }
  bool auto_close_allowed() const { return auto_close_allowed_; }
  void set_auto_close_allowed(bool allowed) { auto_close_allowed_ = allowed; }

  // --- Document commands ---
  // Opens `file` ("~~~<folder>": the Open dialog in that folder; "@@@": a
  // new configuration). True when a configuration was opened (for "@@@" and
  // "~~~" when the command ran).
  bool LoadFile(const std::string& file, bool ask_questions);
  // File > New: closes, prepares an empty configuration and asks for its
  // file name at once (none given: closes it again).
  void FileNew();
  // File > Open. True when a file was chosen.
  bool ShowOpenDialog(const std::string& initial_path);
  // File > Save As. False when no view is open, the dialog was cancelled or
  // the configuration could not be written.
  bool ShowSaveAsDialog();
  // File > Save: Save As for a configuration never saved. False when it was
  // not written.
  bool SaveDocument();
  // File > Close, with the questions (none while auto-close is allowed).
  void CloseDocument();
  // The save question: Yes (saved, or nothing to save), No (changes
  // dropped) or Cancel (also when the save failed).
  Answer CheckSaveChanges();
  // A view terminated: closes the document when no view is left; keeps a
  // device tree open when the close was refused.
  void CheckCloseDocument();
  void SetDocumentTitle(const std::string& path);
  void UpdateFileMenu(const std::string& path);

  // --- Refresh requests ---
  void RefreshContents() { schedule_.RequestContents(); }
  void RefreshConnection() { schedule_.RequestConnection(); }
  void DoRefreshConnection();
  void UpdateLoggingButtons() { services_.surface->UpdateLoggingButtons(); }
  // One line into the document's status log.
  void StoreInLog(const std::string& line) {
    if (services_.document != nullptr) services_.document->StoreInLog(line);
  }
  // One tick of the 100 ms timer.
  void Tick();
  // The log-group status pass: ends the manual-log state when no group
  // runs, removes a lone "*TEMP*" group, and hands the groups to the
  // document's panels. Nothing while not connected to the server.
  void UpdateLogGroupStatus();
  // The blink phase of the activity panel.
  bool activity_blink() const { return activity_blink_; }

  // --- Views ---
  ViewManager& views() { return views_; }
  void UpdateValues(int32_t channel_id) { views_.UpdateValues(channel_id); }
  bool HasForm(const std::string& type_name) const { return views_.HasForm(type_name); }
  void CloseForm(const std::string& type_name) { views_.CloseForm(type_name); }
  DocumentView* CreateOrActivateForm(const std::string& type_name) {
    return views_.CreateOrActivateForm(type_name);
  }
  DocumentView* CreateNewForm(const std::string& type_name) {
    return views_.CreateNewForm(type_name);
  }
  void SetGraphicsTitles(const std::string& title) { views_.SetGraphicsTitles(title); }
  // The view records to append to a stored configuration, in load order.
  std::vector<std::vector<uint8_t>> SaveSettingsToFile() { return views_.StoreViewRecords(); }

  // --- State ---
  bool document_open() const { return document_open_; }
  const std::string& document_file() const { return document_file_; }
  const std::string& caption() const { return caption_; }
  const RecentFiles& recent_files() const { return recent_files_; }
  const StartState& state() const { return *services_.state; }

 private:
  enum class Prepared { kOk, kRefused, kFailed };

  Prepared PrepareDocument(bool ask_for_file_name);
  bool CanCloseDocument() const;
  bool WaitingForLoggers() const;
  bool AskStopLoggerLogging();
  void EndManualLogPeriod();
  void EnableMenus(bool open);
  void CheckBufferedMeasurements();
  void UpdateActivityPanel();
  // Notes in the status log, once, that the server has gone (it ended or
  // died): from then on nothing is published or archived. The next
  // connection made notes that it is back.
  void WatchServerConnection();
  void ReportMissingComponents();
  // A view is visible, so the window has a child to act on.
  bool HasVisibleView() const;
  // Closes the views without questions while ignoring their terminations.
  void CloseViewsSilently();
  // Leaves the data-sharing server.
  void Disconnect();
  std::string Text(int id, const std::string& fallback) const;

  MainFormServices services_;
  std::string this_app_;
  bool auto_close_allowed_ = false;
  bool document_open_ = false;
  std::string document_file_;
  std::string caption_;
  bool closing_views_ = false;
  bool unloaded_ = false;
  bool buffered_question_open_ = false;
  bool activity_blink_ = false;
  bool server_gone_ = false;
  RefreshSchedule schedule_;
  RecentFiles recent_files_;
  ViewManager views_;
};

// The file name part of `path` for the title: everything up to the first
// ":" and up to each folder separator ("\" or "/") is dropped.
std::string DocumentTitleName(const std::string& path);

}  // namespace mv

#endif  // MV_APP_SHELL_MAIN_FORM_H_
