#include "app/program_views.h"

namespace mv {

void PlugViews(ViewRegistry* /*views*/) {
  // One line per view kind, e.g.
  // views->Register(kGraphicsView, [](const ViewPlace& place) { return ...; });
}

}  // namespace mv
