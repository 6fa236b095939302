/*
 * Fills the view registry with one maker per view kind. A maker runs later with a ViewPlace and
 * builds its window from the manager, area, main window and document context found there. Makers
 * that need a document return null without one. The display views each get their own display
 * server factory, while the control panel's factory holds one simulated program object made at
 * registration.
 */
#include "app/program/program_views.h"

#include <memory>

#include "app/main_window/frm_main.h"
#include "app/view_adapters/channel_table_window.h"
#include "app/view_adapters/device_tree_adapter.h"
#include "app/view_adapters/display_view_adapter.h"
#include "app/views/tree_settings/qt/frm_settings.h"
#include "app/views/tree_settings/qt/qt_settings_view_host.h"
#include "controls/display/qt/qt_display_server.h"
#include "controls/quovex/simulated_quovex.h"
#include "trips_control/remote_trips_server.h"
#include "trips_control/widgets/trips_widget.h"

namespace mv {

DocumentView* MakeSettingsView(const ViewPlace& place) {
  if (place.context.document == nullptr) return nullptr;
  // The callbacks below capture copies of these pointers, not `place`, which is only a reference
  // and may be gone by the time the view host calls them.
  FrmMain* window = place.window;
  Prompter* prompter = place.context.prompter;
  QtSettingsViewHost::MainWindow main;
  // The main window may be null, so item changes are then dropped and the channel menu below reads
  // as null.
  main.set_enabled = [window](const std::string& item, bool enabled) {
    if (window != nullptr) window->SetItemEnabled(item, enabled);
  };
  main.channels_menu = [window]() -> QMenu* {
    return window != nullptr ? window->menu("mnuChannels") : nullptr;
  };
  main.prompter = [prompter] { return prompter; };
  auto* form = new FrmSettings(place.manager, place.area, place.context.document,
                               std::make_unique<QtSettingsViewHost>(std::move(main)));
  // The result points to the view held by the form, not to the form object itself.
  return &form->view();
}

void PlugViews(ViewRegistry* views) {
  // One line per view kind. The channel table lists the document's
  // channels: without a document it stays a placeholder.
  views->Register(kChannelTableView, [](const ViewPlace& place) -> DocumentView* {
    if (place.context.document == nullptr) return nullptr;
    return new ChannelTableWindow(place.manager, place.area, place.window, place.context);
  });
  views->Register(kDeviceTreeView, DeviceTreeViewMaker());
  views->Register(kGraphicsView, GraphicsViewMaker(QtDisplayServerFactory()));
  views->Register(kNumericView, NumericViewMaker(QtDisplayServerFactory()));
  views->Register(kLedView, LedViewMaker(QtDisplayServerFactory()));
  views->Register(kTripsView, TripsViewMaker(
                                  [](std::string* error) {
                                    std::unique_ptr<TripsServer> server;
                                    // On failure the factory returns an empty pointer. The
                                    // caller's `error` goes straight to Create, so any text
                                    // written there reaches the caller.
                                    if (FAILED(RemoteTripsServer::Create(QtUiExecutor(), &server,
                                                                         error))) {
                                      return std::unique_ptr<TripsServer>();
                                    }
                                    return server;
                                  },
                                  ProcessVxTripsEnvironment));
  // The other measurement program is simulated in this process: no program
  // is started from a path found in a configuration.
  views->Register(kControlPanelView, ControlPanelViewMaker(SimulatedQuovexFactory(
                                         std::make_shared<SimulatedQuovexProgram>())));
  // MakeSettingsView already has a maker's signature, so it is registered directly and does its
  // own check for a document.
  views->Register(kParameterGridView, MakeSettingsView);
}

}  // namespace mv
