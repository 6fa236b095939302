#ifndef MV_APP_VIEWS_DISPLAY_FRM_NUM_OUTPUT_H_
#define MV_APP_VIEWS_DISPLAY_FRM_NUM_OUTPUT_H_

#include <memory>

#include "app/views/display/display_mdi_window.h"
#include "app/views/display/numeric_view.h"
#include "controls/display/qt/vx_numerics.h"

namespace mv {

// The numeric view's window: the numerics control VXNumerics1 filling it,
// thin over NumericView.
class FrmNumOutput : public DisplayMdiWindow {
  Q_OBJECT

 public:
  // The window owns `host`.
  FrmNumOutput(ViewManager* manager, QMdiArea* area, std::unique_ptr<DisplayViewHost> host,
               DisplayServerFactory connect_server);
  ~FrmNumOutput() override;

  DocumentView* view() override { return view_.get(); }
  NumericView& numeric_view() { return *view_; }
  VXNumerics& control() { return *control_; }

 protected:
  bool QueryClose() override { return view_->QueryClose(false); }

 private:
  VXNumerics* control_;
  std::unique_ptr<DisplayViewHost> host_;
  std::unique_ptr<NumericView> view_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_FRM_NUM_OUTPUT_H_
