#ifndef MV_APP_VIEW_ADAPTERS_DISPLAY_VIEW_ADAPTER_H_
#define MV_APP_VIEW_ADAPTERS_DISPLAY_VIEW_ADAPTER_H_

#include <functional>

#include "app/main_window/app_dialogs.h"
#include "app/main_window/view_registry.h"
#include "app/views/display/display_view_host.h"
#include "controls/display/display_server.h"
#include "controls/quovex/quovex_automation.h"
#include "trips_control/vx_trips.h"

class QAction;
class QMdiArea;

namespace mv {

// The makers of the graph and numeric views for the program's view
// registry; their controls reach the data-sharing server through `servers`.
ViewMaker GraphicsViewMaker(DisplayServerFactory servers);
ViewMaker NumericViewMaker(DisplayServerFactory servers);
ViewMaker LedViewMaker(DisplayServerFactory servers);
// The trips view's maker: each control gets its own connection from
// `servers` and its surroundings from `environment`. No view when the
// server cannot be reached.
ViewMaker TripsViewMaker(std::function<std::unique_ptr<TripsServer>(std::string* error)> servers,
                         std::function<VxTripsEnvironment()> environment);
// The control panel's maker: its automation objects come from `programs`.
ViewMaker ControlPanelViewMaker(QuovexFactory programs);

// The graph and numeric views' host in the program: the main window's
// menus, view list and area, and the document with its logging, as the
// dialog context names them. A missing part of the context answers as no
// document would.
class AppDisplayViewHost : public DisplayViewHost {
 public:
  // `action` finds a main-window menu item by name.
  AppDisplayViewHost(AppDialogContext context, QMdiArea* area,
                     std::function<QAction*(const char*)> action);

  bool HasForm(const std::string& type_name) const override;
  TwipsSize MainInnerSize() const override;
  void SetMenuChecked(const std::string& item, bool checked) override;
  void SetMenuEnabled(const std::string& item, bool enabled) override;
  bool ConfirmDeleteGroup() override;
  bool Embedded() const override;
  bool DocumentOpen() const override;
  void MarkDocumentChanged() override;
  std::string FileVersion() const override;
  int32_t BaseId() const override;
  int32_t SourceMask() const override;
  // A set flag hands `number` to the extraction as its one channel.
  void ExportData(int64_t start, int64_t end, bool flag, int32_t number,
                  const std::string& name) override;
  void ConfigureChannel(int32_t id) override;
  std::vector<int32_t> AllChannelIds() const override;
  void ShowError(const std::string& text) override;

 private:
  AppDialogContext context_;
  QMdiArea* area_;
  std::function<QAction*(const char*)> action_;
};

}  // namespace mv

#endif  // MV_APP_VIEW_ADAPTERS_DISPLAY_VIEW_ADAPTER_H_
