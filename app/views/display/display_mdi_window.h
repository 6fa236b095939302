#ifndef MV_APP_VIEWS_DISPLAY_DISPLAY_MDI_WINDOW_H_
#define MV_APP_VIEWS_DISPLAY_DISPLAY_MDI_WINDOW_H_

#include <QWidget>

#include "app/shell/view_manager.h"
#include "app/views/display/display_window.h"

class QMdiArea;
class QMdiSubWindow;

namespace mv {

// The child window of a graph or numeric view in the main window's MDI
// area: places itself in twips, asks its view before it closes and tells
// the view manager when it goes. The manager must outlive the window.
class DisplayMdiWindow : public QWidget, public DisplayWindow {
  Q_OBJECT

 public:
  // Loads the window into `area`, hidden until Show.
  DisplayMdiWindow(ViewManager* manager, QMdiArea* area);
  ~DisplayMdiWindow() override;

  // The view the window shows.
  virtual DocumentView* view() = 0;
  QMdiSubWindow* sub_window() const { return sub_window_; }

  // DisplayWindow.
  std::string Title() const override;
  void SetTitle(const std::string& title) override;
  int WindowState() const override;
  void SetWindowState(int state) override;
  TwipsRect Placement() const override;
  void Move(const TwipsRect& place) override;
  void Resize(int width, int height) override;
  void Show() override;
  bool Visible() const override;
  void ShowAndActivate() override;
  void Hide() override;
  void Close() override;

 protected:
  // Whether the view lets the window close now.
  virtual bool QueryClose() = 0;
  void closeEvent(QCloseEvent* event) override;
  // Leaves the manager's list (once); derived windows call it first in
  // their destructor, while their view still exists.
  void Detach();

 private:
  ViewManager* manager_;
  QMdiSubWindow* sub_window_;
  bool detached_ = false;
};

// The view a child window of the MDI area shows; null for another window.
DocumentView* DisplayViewOf(QWidget* widget);

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_DISPLAY_MDI_WINDOW_H_
