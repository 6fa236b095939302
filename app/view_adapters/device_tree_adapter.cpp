/*
 * Builds the device view's window and gives its tree a host that reaches the main window's menus
 * through two lookup functions. Each run of the maker pairs a new host with a document, if the
 * context has one, and hands both to a new window. A menu name that the lookups do not find makes
 * the call do nothing, and a missing main window has that effect for every name.
 */
#include "app/view_adapters/device_tree_adapter.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "app/main_window/frm_main.h"
#include "app/shell/main_form.h"
#include "app/shell/start_state.h"
#include "app/views/tree_settings/qt/frm_overview.h"
#include "app/views/tree_settings/settings_tree_document.h"
#include "common/confirm.h"
#include "common/string_table.h"

namespace mv {

ViewMaker DeviceTreeViewMaker() {
  return [](const ViewPlace& place) -> DocumentView* {
    // The lookups are kept by the host and outlive this call, so they copy the window pointer
    // instead of referring to `place`.
    FrmMain* window = place.window;
    auto host = std::make_unique<AppDeviceTreeHost>(
        place.context,
        [window](const char* name) { return window != nullptr ? window->action(name) : nullptr; },
        [window](const char* name) { return window != nullptr ? window->menu(name) : nullptr; });
    std::unique_ptr<DeviceTreeDocument> document;
    if (place.context.document != nullptr) {
      const std::string product =
          place.context.state != nullptr ? ProductName(*place.context.state) : "";
      document = std::make_unique<SettingsTreeDocument>(place.context.document, product);
    }
    // The window takes over the host and the document, which is null when the context has none.
    // The caller gets the view inside the window and must not delete it.
    return &(new FrmOverview(place.manager, place.area, std::move(document), std::move(host)))
                ->view();
  };
}

AppDeviceTreeHost::AppDeviceTreeHost(AppDialogContext context,
                                     std::function<QAction*(const char*)> action,
                                     std::function<QMenu*(const char*)> menu)
    : context_(context), action_(std::move(action)), menu_(std::move(menu)) {}

void AppDeviceTreeHost::SetMenuVisible(const std::string& menu, bool visible) {
  if (QAction* entry = action_(menu.c_str())) entry->setVisible(visible);
}

std::string AppDeviceTreeHost::MenuCaption(const std::string& menu) const {
  QAction* entry = action_(menu.c_str());
  // The text comes back as the action holds it, ampersands included.
  return entry != nullptr ? entry->text().toStdString() : "";
}

void AppDeviceTreeHost::SetMenuCaption(const std::string& menu, const std::string& caption) {
  // A name never carries an accelerator of its own.
  QString text = QString::fromStdString(caption);
  // Qt reads a single & as the mark of an accelerator, so "R&D" is set as "R&&D" and appears as
  // "R&D".
  text.replace("&", "&&");
  if (QAction* entry = action_(menu.c_str())) entry->setText(text);
}

void AppDeviceTreeHost::SetMenuEnabled(const std::string& item, bool enabled) {
  if (QAction* entry = action_(item.c_str())) entry->setEnabled(enabled);
}

void AppDeviceTreeHost::ShowPopup(const std::string& menu, const std::string& default_item) {
  QMenu* popup = menu_(menu.c_str());
  if (popup == nullptr) return;
  // The default item is looked up as an action, not as a menu; when there is none, the popup has
  // no default entry.
  popup->setDefaultAction(action_(default_item.c_str()));
  popup->exec(QCursor::pos());
}

// Hides the three menus that belong to other kinds of view and disables Paste and Cut. Nothing
// here turns them on again.
void AppDeviceTreeHost::ShowActiveViewMenus() {
  for (const char* name : {"mnuGfx", "mnuTrips", "mnuNumerics"}) SetMenuVisible(name, false);
  SetMenuEnabled("mnuEditPaste", false);
  SetMenuEnabled("mnuEditCut", false);
}

void AppDeviceTreeHost::RequestRefresh() {
  if (MainForm* form = context_.form) form->RefreshContents();
}

bool AppDeviceTreeHost::Confirm() {
  const StartState* state = context_.state;
  // Without a start state, the program-wide values and a fixed product id stand in, so the
  // question can still be put.
  const bool embedded = state != nullptr ? state->embedded() : Program().embedded;
  const int32_t offset = state != nullptr ? state->lang_offset() : Program().lang_offset;
  const int32_t product = state != nullptr ? state->edition.product_name_id : 1077;
  Prompter* prompter = context_.prompter;
  const YesNoAsker ask = [prompter](const ConfirmQuestion& question) -> int16_t {
    // With no prompter the answer is No, so a missing prompter never confirms anything.
    if (prompter == nullptr) return kAnswerNo;
    auto text = [](int32_t id, const char* fallback) {
      // A missing question text falls back to a fixed English sentence, a missing title to an
      // empty one.
      const auto found = LoadResString(static_cast<int>(id));
      return found ? std::string(*found) : std::string(fallback);
    };
    const Answer answer =
        prompter->Ask(Question{text(question.text_id, "Are you sure?"),
                               text(question.title_id, ""), Buttons::kYesNo, BoxIcon::kNone,
                               Answer::kYes});
    return answer == Answer::kYes ? kAnswerYes : kAnswerNo;
  };
  return ConfirmAction(embedded, offset, product, ask) == kAnswerYes;
}

}  // namespace mv
