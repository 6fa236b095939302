#include "app/program_views.h"

#include "app/display_view_adapter.h"
#include "controls/display/qt/qt_display_server.h"

namespace mv {

void PlugViews(ViewRegistry* views) {
  // One line per view kind.
  views->Register(kGraphicsView, GraphicsViewMaker(QtDisplayServerFactory()));
  views->Register(kNumericView, NumericViewMaker(QtDisplayServerFactory()));
}

}  // namespace mv
