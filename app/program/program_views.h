#ifndef MV_APP_PROGRAM_PROGRAM_VIEWS_H_
#define MV_APP_PROGRAM_PROGRAM_VIEWS_H_

#include "app/main_window/view_registry.h"

namespace mv {

// Registers the maker of every view kind the program is built with (one
// line per kind); the kinds without one are placeholders. See
// doc/architecture.md.
void PlugViews(ViewRegistry* views);

// The settings view (frmSettings) over the place's document, its channel
// menu and item states those of the place's main window; null without a
// document.
DocumentView* MakeSettingsView(const ViewPlace& place);

}  // namespace mv

#endif  // MV_APP_PROGRAM_PROGRAM_VIEWS_H_
