#ifndef MV_APP_MAIN_WINDOW_FRM_MAIN_H_
#define MV_APP_MAIN_WINDOW_FRM_MAIN_H_

#include <QMainWindow>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/document/connector.h"
#include "app/document/status_panels.h"
#include "app/main_window/app_dialogs.h"
#include "app/main_window/view_registry.h"
#include "app/shell/add_device.h"
#include "app/shell/main_form.h"
#include "app/shell/menu_commands.h"

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;

namespace mv {

class KeyedStatusBar;

// What the window needs from the program beyond its logic objects.
struct WindowHooks {
  // Help > Hintboard: starts the tip viewer.
  std::function<void()> start_tip_viewer;
  // The document's manual log runs (the logging buttons follow it).
  std::function<bool()> manual_log_active;
  // The user guide Help > Contents opens; "" when there is none.
  std::string help_file;
};

// The main window: an MDI area for the views, the whole menu bar (also the
// view menus and the context menus the views pop up), the toolbar, the keyed
// status bar and the 100 ms refresh timer, thin over MainForm and the menu
// commands. Attach a MainForm (which outlives the window) before showing it.
class FrmMain : public QMainWindow,
                public MainWindowSurface,
                public MenuSurface,
                public AutomationWindow,
                public StatusPanels {
  Q_OBJECT

 public:
  FrmMain();
  // Unloads the logic when the window was not closed before.
  ~FrmMain() override;

  // The menu commands and the add-device commands the menus run (not
  // owned; both outlive the window). Commands of a missing object do
  // nothing. Call before Attach.
  void SetCommands(MenuCommands* commands, AddDeviceCommands* add_device, WindowHooks hooks);
  // The makers of the view kinds (not owned; outlives the window); a kind
  // without one, or no registry, gives placeholders.
  void SetViews(const ViewRegistry* views) { views_ = views; }
  // What the dialogs of the menus (print, retrieval, network status, about)
  // reach; its form defaults to the attached one. Call before Attach.
  void SetDialogContext(AppDialogContext context) { dialogs_ = context; }
  // Connects the window to its logic and runs its load: localised texts,
  // title, recent files, placement.
  void Attach(MainForm* form, int lang_offset);
  // Makes a view of `type_name` in the MDI area (the form's view creator).
  ViewCreation CreateView(const std::string& type_name);

  QMdiArea* mdi_area() const { return mdi_; }
  QAction* action(const char* name) const;
  QMenu* menu(const char* name) const;
  QToolBar* toolbar() const { return toolbar_; }
  KeyedStatusBar* status_bar() const { return status_bar_; }

  // MainWindowSurface.
  void SetCaption(const std::string& caption) override;
  void ShowDocumentMenus(bool open) override;
  void ShowRecentFiles(const RecentFiles& files) override;
  std::string ActivityText() const override;
  void RedrawActivityPanel() override;
  void UpdateLoggingButtons() override;

  // MenuSurface.
  void SetItemChecked(const std::string& item, bool checked) override;
  void SetItemEnabled(const std::string& item, bool enabled) override;
  void CopyPictureOfView(DocumentView* view) override;
  void PrintPictureOfView(DocumentView* view) override;
  void OpenEventViewer(const std::string& path) override;
  void ShowRetrieveManualDialog() override;
  void ShowNetworkStatus() override;

  // AutomationWindow, over the attached MainForm (nothing happens, and
  // LoadFile fails, before Attach). Unload closes the window.
  void SetAutoCloseAllowed(bool allowed) override;
  bool LoadFile(const std::string& path, bool ask) override;
  void CloseDocument() override;
  bool Unload() override { return close(); }

  // StatusPanels, over the keyed status bar; an icon panel shows a stop
  // (0, idle) or play (1, logging) symbol.
  void UseStatusImages() override {}
  void RemovePanel(const std::string& key) override;
  void AddPanel(const std::string& key) override;
  void SetPanelIcon(const std::string& key, int icon) override;
  std::string PanelText(const std::string& key) const override;
  void SetPanelText(const std::string& key, const std::string& text) override;
  void SetPanelToolTip(const std::string& key, const std::string& text) override;
  void RedrawPanel(const std::string& key) override;

  // The view menus and Edit > Cut and Paste as a view of `type_name` has
  // them when it becomes active (the device tree sets its menus itself).
  void ShowMenusOfView(const std::string& type_name);
  // Window > Arrange Icons: the minimised views in a row along the bottom.
  void ArrangeIcons();
  // Cascade; a lone view keeps its size and goes to the area's corner.
  void Cascade();
  // Keeps `sub` inside the MDI area, its title bar and buttons in reach,
  // shrinking it to the area when it is larger and growing it to the least
  // size its contents need.
  void FitIntoArea(QMdiSubWindow* sub);
  // Help > Contents: the user guide in a window.
  void ShowHelpContents();

  // The window's current placement in twips.
  WindowPlacement CurrentPlacement() const;
  void ApplyPlacement(const WindowPlacement& placement);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createMenus();
  void connectCommands();
  void createToolBar();
  void createStatusBar();
  void on(const char* name, std::function<void()> handler);
  // Window > Tile Vertically: the open views side by side, full height.
  void TileVertically();
  AppDialogContext DialogContext() const;

  MainForm* form_ = nullptr;
  MenuCommands* commands_ = nullptr;
  const ViewRegistry* views_ = nullptr;
  AddDeviceCommands* add_device_ = nullptr;
  WindowHooks hooks_;
  AppDialogContext dialogs_;
  QMdiArea* mdi_;
  QToolBar* toolbar_ = nullptr;
  KeyedStatusBar* status_bar_ = nullptr;
  QTimer refresh_timer_;
  std::array<QAction*, kMruEntries + 1> mru_{};  // [0] the separator
  // The menu bar's items and menus by name, as createMenus made them.
  std::unordered_map<std::string, QAction*> actions_;
  std::unordered_map<std::string, QMenu*> menus_;
  bool unloaded_ = false;
};

}  // namespace mv

#endif  // MV_APP_MAIN_WINDOW_FRM_MAIN_H_
