/*
 * Fills a window with a trips control that is handed in ready made, and binds a TripsView to the
 * control's object, the window and the host.
 */
#include "app/views/display/frm_shared_trips.h"

#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace mv {

FrmSharedTrips::FrmSharedTrips(ViewManager* manager, QMdiArea* area,
                               std::unique_ptr<DisplayViewHost> host,
                               std::unique_ptr<TripsWidget> control)
    : DisplayMdiWindow(manager, area), host_(std::move(host)), control_(std::move(control)) {
  setObjectName("frmSharedTrips");
  control_->setObjectName("VX_Trips1");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(control_.get());
  sub_window()->resize(480, 260);
  view_ = std::make_unique<TripsView>(control_->object().get(), this, host_.get());
}

// The view ends first, while the control and host it points to are alive. The control then goes as
// a member, which removes it from the window's children before Qt deletes those.
FrmSharedTrips::~FrmSharedTrips() {
  Detach();
  view_.reset();
}

}  // namespace mv
