#ifndef MV_APP_VIEWS_DISPLAY_FRM_QVNT_CONTROL_H_
#define MV_APP_VIEWS_DISPLAY_FRM_QVNT_CONTROL_H_

#include <memory>

#include <QTimer>

#include "app/views/display/control_panel_view.h"
#include "app/views/display/display_mdi_window.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace mv {

// The control panel's window: the settings file box with Browse and Load,
// the show box and Stop, the measurement groups with Start and Stop, the
// balance groups with Balance and Zero; thin over ControlPanelView, whose
// groups it polls every 300 ms.
class FrmQVNTControl : public DisplayMdiWindow {
  Q_OBJECT

 public:
  // The window owns `host`.
  FrmQVNTControl(ViewManager* manager, QMdiArea* area, std::unique_ptr<DisplayViewHost> host,
                 QuovexFactory factory);
  ~FrmQVNTControl() override;

  DocumentView* view() override { return view_.get(); }
  ControlPanelView& panel_view() { return *view_; }
  QTimer& poll_timer() { return timer_; }
  QPushButton* button(const char* name) const;

 protected:
  bool QueryClose() override { return true; }

 private:
  void Browse();
  // Shows the view's boxes and lists.
  void Render();

  std::unique_ptr<DisplayViewHost> host_;
  std::unique_ptr<ControlPanelView> view_;
  QLineEdit* settings_ = nullptr;
  QCheckBox* show_ = nullptr;
  QListWidget* groups_ = nullptr;
  QListWidget* balance_ = nullptr;
  QTimer timer_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_FRM_QVNT_CONTROL_H_
