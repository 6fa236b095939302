#ifndef MV_APP_VIEWS_DISPLAY_FRM_SHARED_TRIPS_H_
#define MV_APP_VIEWS_DISPLAY_FRM_SHARED_TRIPS_H_

#include <functional>
#include <memory>
#include <string>

#include "app/views/display/display_mdi_window.h"
#include "app/views/display/trips_view.h"
#include "trips_control/widgets/trips_widget.h"

namespace mv {

// Makes the data-sharing connection of one trips control; null (with the
// reason in *error) when the server cannot be reached.
using TripsServerFactory = std::function<std::unique_ptr<TripsServer>(std::string* error)>;

// The trips view's window: the trips control VX_Trips1 filling it, thin
// over TripsView. Closing it may only hide it (see TripsView::QueryClose).
class FrmSharedTrips : public DisplayMdiWindow {
  Q_OBJECT

 public:
  // The window owns `host` and `control`.
  FrmSharedTrips(ViewManager* manager, QMdiArea* area, std::unique_ptr<DisplayViewHost> host,
                 std::unique_ptr<TripsWidget> control);
  ~FrmSharedTrips() override;

  DocumentView* view() override { return view_.get(); }
  TripsView& trips_view() { return *view_; }
  TripsWidget& control() { return *control_; }

 protected:
  bool QueryClose() override { return view_->QueryClose(false); }

 private:
  std::unique_ptr<DisplayViewHost> host_;
  std::unique_ptr<TripsWidget> control_;
  std::unique_ptr<TripsView> view_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_FRM_SHARED_TRIPS_H_
