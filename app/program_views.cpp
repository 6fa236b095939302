#include "app/program_views.h"

#include "app/channel_table_window.h"
#include "app/display_view_adapter.h"
#include "controls/display/qt/qt_display_server.h"

namespace mv {

void PlugViews(ViewRegistry* views) {
  // One line per view kind. The channel table lists the document's
  // channels: without a document it stays a placeholder.
  views->Register(kChannelTableView, [](const ViewPlace& place) -> DocumentView* {
    if (place.context.document == nullptr) return nullptr;
    return new ChannelTableWindow(place.manager, place.area, place.window, place.context);
  });
  views->Register(kGraphicsView, GraphicsViewMaker(QtDisplayServerFactory()));
  views->Register(kNumericView, NumericViewMaker(QtDisplayServerFactory()));
}

}  // namespace mv
