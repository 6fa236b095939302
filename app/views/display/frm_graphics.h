#ifndef MV_APP_VIEWS_DISPLAY_FRM_GRAPHICS_H_
#define MV_APP_VIEWS_DISPLAY_FRM_GRAPHICS_H_

#include <QTimer>

#include <map>
#include <memory>
#include <string>

#include "app/views/display/display_mdi_window.h"
#include "app/views/display/graphics_view.h"
#include "controls/display/qt/vx_graphics.h"

class QAction;
class QToolBar;

namespace mv {

// The graph view's window: the toolbar tbGraphics above the graphics
// control VXGraphics1, thin over GraphicsView. Every second the toolbar
// follows the control.
class FrmGraphics : public DisplayMdiWindow, public GraphicsToolbar {
  Q_OBJECT

 public:
  // The window owns `host`.
  FrmGraphics(ViewManager* manager, QMdiArea* area, std::unique_ptr<DisplayViewHost> host,
              DisplayServerFactory connect_server);
  ~FrmGraphics() override;

  DocumentView* view() override { return view_.get(); }
  GraphicsView& graphics_view() { return *view_; }
  VXGraphics& control() { return *control_; }
  QToolBar* toolbar() const { return toolbar_; }
  // The toolbar button of `key`; null for none.
  QAction* button(const std::string& key) const;

  // GraphicsToolbar.
  void SetPressed(const std::string& key, bool pressed) override;
  void SetEnabled(const std::string& key, bool enabled) override;

 protected:
  bool QueryClose() override { return view_->QueryClose(false); }

 private:
  VXGraphics* control_;
  QToolBar* toolbar_;
  std::map<std::string, QAction*> buttons_;
  std::unique_ptr<DisplayViewHost> host_;
  std::unique_ptr<GraphicsView> view_;
  QTimer sync_timer_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_FRM_GRAPHICS_H_
