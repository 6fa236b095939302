/*
 * Opens the main window's dialogs and starts printing and copying, turning the pointers in
 * AppDialogContext into the values and callbacks each dialog takes. The dialogs run through exec
 * or a helper, and results return either through callbacks while the dialog is open or, for the
 * experiment name, by copying fields back afterwards. The lambdas hold the context's raw pointers,
 * so those objects must live until the dialog has closed.
 */
#include "app/main_window/app_dialogs.h"

#include <QDir>
#include <QPrinter>

#include "app/dialogs/dialog_text.h"
#include "app/dialogs/dlg_retrieve_manual.h"
#include "app/dialogs/small_dialogs.h"
#include "app/document/document_context.h"
#include "app/document/logging_control.h"
#include "app/document/settings.h"
#include "app/main_window/mdi_view.h"
#include "app/main_window/print_capture.h"
#include "app/shell/data_hub.h"
#include "app/shell/main_form.h"
#include "app/shell/start_state.h"
#include "common/time_format.h"
#include "platform/filetime.h"
#include "platform/registry.h"

namespace mv {
namespace {

DialogText TextOf(const AppDialogContext& context) {
  const StartState* state = context.state;
  // Captures the state pointer rather than the context, so the function may outlive the context
  // but not the StartState. Without a state, each text is its fallback.
  return [state](int id, const std::string& fallback) {
    return state != nullptr ? StartText(*state, id, fallback) : fallback;
  };
}

std::string Product(const AppDialogContext& context) {
  return context.state != nullptr ? ProductName(*context.state) : "Tessavo 7400";
}

std::function<std::string(int64_t)> TimeText() {
  // The times arrive as Currency bits and must become file times before formatting; the locale is
  // read at each call.
  return [](int64_t t) { return FileTimeToText(CurrencyBitsToFileTime(t), Program().locale); };
}

// The open graphics views in load order.
std::vector<DocumentView*> GraphicsViews(MainForm* form) {
  std::vector<DocumentView*> views;
  // With no form the list is empty, so the callbacks below need no check of their own.
  if (form == nullptr) return views;
  for (DocumentView* view : form->views().views()) {
    if (view->TypeName() == kGraphicsView) views.push_back(view);
  }
  return views;
}

}  // namespace

void ShowRetrieveManualLog(QWidget* owner, const AppDialogContext& context) {
  RetrievalServices services;
  // Without a document, both file names keep their defaults.
  if (context.document != nullptr) {
    services.manual_log_path = context.document->LogFileName(1);
    services.activity_pattern = context.document->LogFileName(2);
  }
  services.locale = Program().locale;
  services.prompter = context.prompter;
  services.embedded = context.state != nullptr && context.state->embedded();
  services.product_name = Product(context);
  services.text = TextOf(context);
  DataHub* hub = context.hub;
  services.group_name = [hub](int32_t number) {
    // Group numbers count from 1 in the dialog and from 0 in the hub, so number 1 asks for
    // LogGroupName(0).
    return hub != nullptr ? hub->LogGroupName(static_cast<int16_t>(number - 1)) : std::string();
  };
  // Without a logging control, export_data stays an empty function.
  if (LoggingControl* logging = context.logging; logging != nullptr) {
    services.export_data = [logging](int64_t start, int64_t end, bool use_channel_list,
                                     const std::vector<int32_t>& ids, const std::string& name) {
      logging->ExportData(start, end, use_channel_list, ids, name);
    };
  }
  MainForm* form = context.form;
  services.graphics_captions = [form] {
    std::vector<std::string> captions;
    for (DocumentView* view : GraphicsViews(form)) captions.push_back(view->Caption());
    return captions;
  };
  services.set_time_range = [form](size_t index, int64_t start, int64_t end,
                                   const std::string& name, const std::vector<int32_t>& ids) {
    // The list is built afresh, and index follows the order graphics_captions gave. If views have
    // closed since and index 2 meets a list of two, nothing happens.
    const std::vector<DocumentView*> views = GraphicsViews(form);
    if (index < views.size()) views[index]->SetTimeRange(start, end, name, ids);
  };
  DlgRetrieveManual dialog(services, services.text, owner);
  dialog.exec();
}

bool ShowExperimentName(QWidget* owner, const AppDialogContext& context, clsSettings& document) {
  ManualLogNaming naming{document.ManualLogName, document.ManualLogAskForName,
                         document.CopyLogNameToGfxTitle, document.ManualLogHasName};
  const bool accepted = AskExperimentName(owner, &naming, TextOf(context));
  // Copied back whether or not the dialog was accepted, so whatever it left in naming reaches the
  // document; the return value alone tells the caller which it was.
  document.ManualLogName = naming.name;
  document.ManualLogAskForName = naming.ask_for_name;
  document.CopyLogNameToGfxTitle = naming.copy_to_graphics;
  document.ManualLogHasName = naming.has_name;
  return accepted;
}

void ShowNetworkStatus(QWidget* owner, const AppDialogContext& context) {
  DataHub* hub = context.hub;
  DlgNetwork dialog(
      [hub]() -> std::optional<std::vector<NetworkPc>> {
        // No hub gives nullopt, which the dialog can tell apart from a reading that lists no
        // computers.
        if (hub == nullptr) return std::nullopt;
        return ReadNetworkStatus(*hub);
      },
      TextOf(context), TimeText(), owner);
  dialog.exec();
}

void ShowAbout(QWidget* owner, const AppDialogContext& context) {
  Registry registry;
  const bool qlm = context.state != nullptr && context.state->edition.app_type == kQlmEdition;
  FrmAbout about(Product(context), qlm, registry, TextOf(context), owner);
  about.exec();
}

void PrintActiveView(QWidget* owner, const AppDialogContext& context) {
  static QPrinter* printer = nullptr;  // the program's current printer, kept for the run
  if (printer == nullptr) {
    printer = new QPrinter(QPrinter::HighResolution);
    // Runs on the first call only, so the product name at that time fixes the PDF name, "Tessavo
    // 7400.pdf" when there is no state, and later printer settings carry over to the next print.
    SetUpPrinter(printer, QDir::home().filePath(QString::fromStdString(Product(context) + ".pdf")));
  }
  FilePrint(owner, context.form, printer);
}

void CopyActiveView(const AppDialogContext& context) { EditCopy(context.form); }

}  // namespace mv
