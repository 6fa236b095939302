/*
 * Supplies the makers of the graphics, numeric, LED, trips and control panel windows, and the host
 * through which those windows reach the rest of the program. Each maker run creates a window with
 * a host of its own and returns the view inside it. The host passes calls on to the main form,
 * document, logging control or prompter of its context; any of these may be null, and each method
 * then gives a fixed result or does nothing.
 */
#include "app/view_adapters/display_view_adapter.h"

#include <algorithm>

#include <QAction>
#include <QMdiArea>

#include "app/document/channel_commands.h"
#include "app/document/document_context.h"
#include "app/document/logging_control.h"
#include "app/document/settings.h"
#include "app/main_window/frm_main.h"
#include "app/shell/main_form.h"
#include "app/shell/start_state.h"
#include "app/shell/window_placement.h"
#include "app/views/display/frm_graphics.h"
#include "app/views/display/frm_leds.h"
#include "app/views/display/frm_num_output.h"
#include "app/views/display/frm_qvnt_control.h"
#include "app/views/display/frm_shared_trips.h"

namespace mv {
namespace {

constexpr int kDeleteGroupId = 1128;
constexpr char kDeleteGroupText[] = "You are about to delete this group and all its settings!";

}  // namespace

// The context is copied, so the host keeps the pointers as they were when its window was made; a
// later change to the source context does not reach it.
AppDisplayViewHost::AppDisplayViewHost(AppDialogContext context, QMdiArea* area,
                                       std::function<QAction*(const char*)> action)
    : context_(context), area_(area), action_(std::move(action)) {}

namespace {

// The lookup copies the window pointer because the host outlives `place`. Without a main window it
// finds no action, and the menu methods do nothing.
std::unique_ptr<DisplayViewHost> HostAt(const ViewPlace& place) {
  FrmMain* window = place.window;
  return std::make_unique<AppDisplayViewHost>(place.context, place.area,
                                              [window](const char* name) -> QAction* {
                                                return window != nullptr ? window->action(name)
                                                                         : nullptr;
                                              });
}

}  // namespace

ViewMaker GraphicsViewMaker(DisplayServerFactory servers) {
  // The factory is captured by value, so the maker can be kept and run after this function's
  // argument is gone.
  return [servers](const ViewPlace& place) -> DocumentView* {
    return &(new FrmGraphics(place.manager, place.area, HostAt(place), servers))->graphics_view();
  };
}

ViewMaker NumericViewMaker(DisplayServerFactory servers) {
  return [servers](const ViewPlace& place) -> DocumentView* {
    return &(new FrmNumOutput(place.manager, place.area, HostAt(place), servers))->numeric_view();
  };
}

ViewMaker LedViewMaker(DisplayServerFactory servers) {
  return [servers](const ViewPlace& place) -> DocumentView* {
    return &(new FrmLeds(place.manager, place.area, HostAt(place), servers))->led_view();
  };
}

ViewMaker TripsViewMaker(std::function<std::unique_ptr<TripsServer>(std::string* error)> servers,
                         std::function<VxTripsEnvironment()> environment) {
  return [servers, environment](const ViewPlace& place) -> DocumentView* {
    std::string error;
    std::unique_ptr<TripsServer> server = servers ? servers(&error) : nullptr;
    // Both failures return before the window is created, so nothing is left behind in the MDI
    // area. `servers` may be empty, but `environment` is called untested and must hold a function
    // once a server exists.
    if (server == nullptr) return nullptr;
    std::unique_ptr<TripsWidget> control;
    if (FAILED(TripsWidget::Create(std::move(server), environment(), nullptr, &control))) {
      return nullptr;
    }
    // The control is handed to the window fully built; the window becomes its owner.
    return &(new FrmSharedTrips(place.manager, place.area, HostAt(place), std::move(control)))
                ->trips_view();
  };
}

ViewMaker ControlPanelViewMaker(QuovexFactory programs) {
  return [programs](const ViewPlace& place) -> DocumentView* {
    return &(new FrmQVNTControl(place.manager, place.area, HostAt(place), programs))
                ->panel_view();
  };
}

bool AppDisplayViewHost::HasForm(const std::string& type_name) const {
  MainForm* form = context_.form;
  return form != nullptr && form->HasForm(type_name);
}

TwipsSize AppDisplayViewHost::MainInnerSize() const {
  // The viewport is the part of the area inside its frame and scroll bars. 1000 by 600 pixels give
  // 15000 by 9000 twips. `area_` is used untested and must not be null.
  const QSize inner = area_->viewport()->size();
  return {inner.width() * kTwipsPerPixel, inner.height() * kTwipsPerPixel};
}

void AppDisplayViewHost::SetMenuChecked(const std::string& item, bool checked) {
  // Qt ignores setChecked on an action that is not checkable, and this method does not make it so;
  // the item must be checkable beforehand.
  if (QAction* entry = action_(item.c_str())) entry->setChecked(checked);
}

void AppDisplayViewHost::SetMenuEnabled(const std::string& item, bool enabled) {
  if (QAction* entry = action_(item.c_str())) entry->setEnabled(enabled);
}

bool AppDisplayViewHost::ConfirmDeleteGroup() {
  const AppDialogContext& context = context_;
  // Without a prompter the deletion counts as confirmed, unlike a Cancel in the box, which refuses
  // it.
  if (context.prompter == nullptr) return true;
  std::string text = DocumentText(kDeleteGroupId);
  if (text.empty()) text = kDeleteGroupText;
  const std::string title = context.state != nullptr ? ProductName(*context.state) : "";
  return context.prompter->Ask(Question{text, title, Buttons::kOkCancel, BoxIcon::kExclamation,
                                        Answer::kOk}) == Answer::kOk;
}

bool AppDisplayViewHost::Embedded() const {
  const AppDialogContext& context = context_;
  // Without a start state the program-wide flag decides.
  return context.state != nullptr ? context.state->embedded() : Program().embedded;
}

bool AppDisplayViewHost::DocumentOpen() const {
  MainForm* form = context_.form;
  return form != nullptr && form->document_open();
}

void AppDisplayViewHost::MarkDocumentChanged() {
  if (clsSettings* document = context_.document) document->bDocumentChanged = true;
}

std::string AppDisplayViewHost::FileVersion() const {
  clsSettings* document = context_.document;
  // No document and a document with an empty version both read as "1.0", so the result is never
  // empty.
  if (document == nullptr || document->sFileVersion.empty()) return "1.0";
  return document->sFileVersion;
}

int32_t AppDisplayViewHost::BaseId() const {
  clsSettings* document = context_.document;
  return document != nullptr ? document->nBaseID : 0;
}

int32_t AppDisplayViewHost::SourceMask() const {
  clsSettings* document = context_.document;
  return document != nullptr ? document->KorvinSourceMask() : 0;
}

void AppDisplayViewHost::ExportData(int64_t start, int64_t end, bool flag, int32_t number,
                                    const std::string& name) {
  LoggingControl* logging = context_.logging;
  if (logging == nullptr) return;
  // `number` counts only when `flag` is set and then becomes a list of one; otherwise the list is
  // empty and `number` is ignored.
  logging->ExportData(start, end, flag, flag ? std::vector<int32_t>{number} : std::vector<int32_t>{},
                      name);
}

void AppDisplayViewHost::ConfigureChannel(int32_t id) {
  // The command object is built for this one call and works directly on the open document; without
  // a document nothing happens.
  if (clsSettings* document = context_.document) ChannelCommands(*document).ConfigureChannel(id);
}

std::vector<int32_t> AppDisplayViewHost::AllChannelIds() const {
  std::vector<int32_t> ids;
  if (clsSettings* document = context_.document) {
    const int32_t count = document->GetAllChannelIDs(&ids);
    // The returned count decides how many ids are kept, held between 0 and the filled size. With
    // five ids, a count of 3 keeps three, 7 keeps five and -1 keeps none, so resize never pads the
    // list with zeros.
    ids.resize(static_cast<size_t>(std::clamp<int32_t>(count, 0, static_cast<int32_t>(ids.size()))));
  }
  return ids;
}

void AppDisplayViewHost::ShowError(const std::string& text) {
  // Without a prompter the error text is dropped silently. With one, the box has only an OK
  // button, so the answer is ignored.
  if (context_.prompter == nullptr) return;
  const std::string title = context_.state != nullptr ? ProductName(*context_.state) : "";
  (void)context_.prompter->Ask(Question{text, title, Buttons::kOk, BoxIcon::kCritical, Answer::kOk});
}

}  // namespace mv
