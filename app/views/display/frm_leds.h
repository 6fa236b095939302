#ifndef MV_APP_VIEWS_DISPLAY_FRM_LEDS_H_
#define MV_APP_VIEWS_DISPLAY_FRM_LEDS_H_

#include <memory>

#include "app/views/display/display_mdi_window.h"
#include "app/views/display/led_view.h"
#include "controls/display/qt/vx_glowrow.h"

namespace mv {

// The LED view's window: the LED control VXGlowrow1 filling it, thin over
// LedView. It never asks before closing.
class FrmLeds : public DisplayMdiWindow {
  Q_OBJECT

 public:
  // The window owns `host`; the view's server connection comes from `servers`.
  FrmLeds(ViewManager* manager, QMdiArea* area, std::unique_ptr<DisplayViewHost> host,
          const DisplayServerFactory& servers);
  ~FrmLeds() override;

  DocumentView* view() override { return view_.get(); }
  LedView& led_view() { return *view_; }
  VXGlowrow& control() { return *control_; }

 protected:
  bool QueryClose() override { return true; }

 private:
  VXGlowrow* control_;
  std::unique_ptr<DisplayViewHost> host_;
  std::unique_ptr<LedView> view_;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_DISPLAY_FRM_LEDS_H_
