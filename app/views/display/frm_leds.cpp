/*
 * Fills a window with the LED control and binds an LedView to the control's model, the window, the
 * host and the server factory.
 */
#include "app/views/display/frm_leds.h"

#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace mv {

FrmLeds::FrmLeds(ViewManager* manager, QMdiArea* area, std::unique_ptr<DisplayViewHost> host,
                 const DisplayServerFactory& servers)
    : DisplayMdiWindow(manager, area), control_(new VXGlowrow(this)), host_(std::move(host)) {
  setObjectName("frmLeds");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(control_);
  sub_window()->resize(200, 133);
  view_ = std::make_unique<LedView>(&control_->model(), this, host_.get(), servers);
}

// Reverse member order ends the view before the host it points to; the control goes last, with the
// window's children.
FrmLeds::~FrmLeds() { Detach(); }

}  // namespace mv
