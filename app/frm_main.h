#ifndef MV_APP_FRM_MAIN_H_
#define MV_APP_FRM_MAIN_H_

#include <QMainWindow>
#include <QTimer>

#include <array>

#include "app/shell/main_form.h"

class QAction;
class QMdiArea;
class QMenu;

namespace mv {

// The main window: an MDI area for the views, the File, View and Window
// menus, a status bar and the 100 ms refresh timer, thin over MainForm.
// Attach a MainForm (which outlives the window) before showing it.
class FrmMain : public QMainWindow, public MainWindowSurface {
  Q_OBJECT

 public:
  FrmMain();
  // Unloads the logic when the window was not closed before.
  ~FrmMain() override;

  // Connects the window to its logic and runs its load: localised texts,
  // title, recent files, placement.
  void Attach(MainForm* form, int lang_offset);
  // Makes a view of `type_name` in the MDI area (the form's view creator).
  ViewCreation CreateView(const std::string& type_name);

  QMdiArea* mdi_area() const { return mdi_; }
  QAction* action(const char* name) const;

  // MainWindowSurface.
  void SetCaption(const std::string& caption) override;
  void ShowDocumentMenus(bool open) override;
  void ShowRecentFiles(const RecentFiles& files) override;

  // The window's current placement in twips.
  WindowPlacement CurrentPlacement() const;
  void ApplyPlacement(const WindowPlacement& placement);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createActions();
  void createMenus();
  void createStatusBar();
  QAction* makeAction(const char* name, const char* text, const QKeySequence& shortcut = {});

  MainForm* form_ = nullptr;
  QMdiArea* mdi_;
  QTimer refresh_timer_;
  QMenu* file_menu_ = nullptr;
  std::array<QAction*, kMruEntries + 1> mru_{};  // [0] the separator
  QList<QAction*> document_items_;
  bool unloaded_ = false;
};

}  // namespace mv

#endif  // MV_APP_FRM_MAIN_H_
