#include "app/program_views.h"

#include "app/channel_table_window.h"

namespace mv {

void PlugViews(ViewRegistry* views) {
  // The channel table lists the document's channels: without a document
  // it stays a placeholder.
  views->Register(kChannelTableView, [](const ViewPlace& place) -> DocumentView* {
    if (place.context.document == nullptr) return nullptr;
    return new ChannelTableWindow(place.manager, place.area, place.window, place.context);
  });
}

}  // namespace mv
