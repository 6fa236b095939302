/*
 * Carries out the main window's menu and status-bar actions by passing them to the objects in its
 * services struct: the active view, the document, the hub, the prompter or the window surface.
 * Commands meant for a view go through Forward, which turns a menu item into a member name and
 * reports what the view throws. The routines called when a menu opens bring its check marks and
 * enabled states up to date. The current language id and text offset are kept here, and Text adds
 * that offset to the ids it loads.
 */
#include "app/shell/menu_commands.h"

#include <exception>

#include "app/shell/menu_members.h"
#include "app/shell/menu_tree.h"
#include "app/shell/view_kinds.h"
#include "common/language.h"
#include "common/string_table.h"

namespace mv {
namespace {

// Ids without a language offset; Text adds the current one, so a shifted id must not be put here.
constexpr int kSaveAsTitleId = 1125;
constexpr int kTextFilterId = 1178;
constexpr int kSureTitleId = 1129;
constexpr int kRestartLanguageId = 1163;
constexpr int kDisableArchivingId = 1330;
constexpr char kExportFileName[] = "config.txt";

struct LanguageItem {
  int32_t id;
  // Added to a string id: after a switch to German, text 1129 is loaded as 1129 + 2000 = 3129,
  // while English with offset 0 loads 1129 itself.
  int32_t offset;
  const char* item;
};
constexpr LanguageItem kLanguages[] = {
    {kLanguageEnglish, 0, "mnuGlobalLanguageEnglish"},
    {kLanguageGerman, 2000, "mnuGlobalLanguageDeutsch"},
    {kLanguageDutch, 4000, "mnuGlobalLanguageNederlands"},
    {kLanguageFrench, 6000, "mnuGlobalLanguageFrancais"},
};

}  // namespace

std::optional<uint32_t> ActivityPanelColour(std::string_view text, bool blink) {
  if (text.empty()) return std::nullopt;
  switch (text[0]) {
    case '0': return kActivityRed;
    case '1': return kActivityGreen;
    // With `blink` off the result is empty, so a caller that alternates the flag makes the red
    // text come and go.
    case '2': return blink ? std::optional<uint32_t>(kActivityRed) : std::nullopt;
    default: return std::nullopt;
  }
}

std::string_view ToolbarItem(std::string_view key) {
  struct Button {
    std::string_view key;
    std::string_view item;
  };
  static constexpr Button kButtons[] = {
      {"New", "mnuFileNew"},           {"Open", "mnuFileOpen"},
      {"Save", "mnuFileSave"},         {"Print", "mnuFilePrint"},
      {"Cut", "mnuEditCut"},           {"Copy", "mnuEditCopy"},
      {"Paste", "mnuEditPaste"},       {"Loadstep", "mnuLoggingLoadstep"},
      {"Play", "mnuLoggingStart"},     {"Stop", "mnuLoggingStop"},
  };
  for (const Button& button : kButtons) {
    // The returned view refers to a string literal and stays valid after the call.
    if (button.key == key) return button.item;
  }
  return "";
}

// services_ has to be initialised first, because the two language fields read the form through it;
// the order of the members in the class ensures this. `form` must not be null.
MenuCommands::MenuCommands(MenuCommandServices services)
    : services_(std::move(services)),
      language_id_(services_.form->state().language_id),
      lang_offset_(services_.form->state().lang_offset()) {}

bool MenuCommands::Embedded() const { return services_.form->state().embedded(); }

std::string MenuCommands::Text(int id, const std::string& fallback) const {
  const std::optional<std::string_view> text = LoadResString(id + lang_offset_);
  return text ? std::string(*text) : fallback;
}

std::string MenuCommands::ProductTitle() const {
  // The edition supplies the string id of the name; the form's own program name steps in when that
  // text cannot be loaded.
  return Text(services_.form->state().edition.product_name_id, services_.form->this_app());
}

void MenuCommands::Report(std::string_view member, const std::string& what) {
  const std::string line = std::string(member) + ": " + what;
  // The log entry is written before the box is shown, so it does not wait for the user's answer.
  services_.document->StoreInLog(line);
  services_.prompter->Ask(
      Question{line, ProductTitle(), Buttons::kOk, BoxIcon::kCritical, Answer::kOk});
}

bool MenuCommands::Forward(std::string_view item, int16_t index) {
  const std::string_view member = ForwardedMember(item);
  DocumentView* view = services_.form->views().active();
  if (member.empty() || view == nullptr) return false;
  try {
    // The column items share one member, so that member alone needs `index` to tell them apart;
    // for the others it is dropped.
    return member == menu_member::kCVActCol ? view->HandleIndexedMenuCommand(member, index)
                                         : view->HandleMenuCommand(member);
  } catch (const std::exception& error) {
    Report(member, error.what());
  } catch (...) {
    Report(member, "unknown error");
  }
  // The view had the member: its command ran and failed.
  return true;
}

void MenuCommands::DeviceMenuOpens() {
  DocumentView* view = services_.form->views().active();
  if (view == nullptr) return;
  struct Query {
    std::string_view member;
    const char* item;
    bool checked;
  };
  // `checked` selects what the answer changes: true sets the item's check mark, false its enabled
  // state.
  static constexpr Query kQueries[] = {
      {menu_member::kDevicePeakActiveActive, "mnuDevicePeakActive", true},
      {menu_member::kDeviceStoreMeasurementEnabled, "mnuDeviceStoreMeasurement", false},
      {menu_member::kDeviceSynchronizeTimeEnabled, "mnuDeviceSynchronizeTime", false},
  };
  for (const Query& query : kQueries) {
    std::optional<bool> state;
    try {
      state = view->MenuState(query.member);
    } catch (...) {
      state.reset();  // a failed query leaves its item as it was
    }
    if (!state) continue;
    if (query.checked) {
      services_.surface->SetItemChecked(query.item, *state);
    } else {
      services_.surface->SetItemEnabled(query.item, *state);
    }
  }
}

void MenuCommands::EditCopy() {
  DocumentView* view = services_.form->views().active();
  if (view == nullptr) return;
  // Forward also returns true when the view's command threw, so a failed copy is reported and no
  // picture is put on the clipboard in its place.
  if (Forward("mnuEditCopy")) return;
  services_.surface->CopyPictureOfView(view);
}

void MenuCommands::FilePrint() {
  DocumentView* view = services_.form->views().active();
  if (view == nullptr) return;
  // As in EditCopy, the picture is for a view that does not answer the member, not for one whose
  // printing failed.
  if (Forward("mnuFilePrint")) return;
  services_.surface->PrintPictureOfView(view);
}

void MenuCommands::ExportAsText() {
  FileQuestion question{Text(kSaveAsTitleId, "Save As"),
                        Text(kTextFilterId, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*"),
                        kExportFileName, false};
  const std::string path = services_.prompter->ChooseFile(question);
  if (path.empty()) return;
  std::string error;
  if (!services_.menu_document->ExportAsText(path, &error)) {
    // The export may fail without filling `error`; the path is then named so that the box still
    // says something.
    services_.prompter->Ask(Question{error.empty() ? "Unable to write " + path : error,
                                     ProductTitle(), Buttons::kOk, BoxIcon::kCritical,
                                     Answer::kOk});
  }
}

void MenuCommands::SwitchLanguage(int32_t language_id) {
  // Only the four interface languages are offered.
  int32_t offset = -1;
  for (const LanguageItem& language : kLanguages) {
    if (language.id == language_id) offset = language.offset;
  }
  // English has offset 0, so the test is for a negative value: -1 is left only when the id matched
  // no entry.
  if (offset < 0) return;
  // An embedded program gets neither this question nor the closing notice, but the switch itself
  // still takes place.
  if (!Embedded()) {
    const Answer answer = services_.prompter->Ask(
        Question{Text(kSureTitleId, "Are you sure?"), services_.form->this_app(),
                 Buttons::kYesNo, BoxIcon::kQuestion, Answer::kYes});
    if (answer != Answer::kYes) return;
  }
  (void)SetPreferredLanguage(*services_.registry, language_id);
  // Both fields change before the callback and the notice below, so the notice is already looked
  // up in the new language: for French, id 1163 becomes 1163 + 6000 = 7163.
  language_id_ = language_id;
  lang_offset_ = offset;
  if (services_.language_changed) services_.language_changed(language_id_, lang_offset_);
  if (!Embedded()) {
    services_.prompter->Ask(
        Question{Text(kRestartLanguageId,
                      "After restarting the program the new language will be used."),
                 ProductTitle(), Buttons::kOk, BoxIcon::kInformation, Answer::kOk});
  }
}

void MenuCommands::MeasurementMenuOpens() {
  for (const LanguageItem& language : kLanguages) {
    // Setting every language item, not just the current one, also clears the mark of the language
    // that was left.
    services_.surface->SetItemChecked(language.item, language.id == language_id_);
  }
}

void MenuCommands::ViewMenuOpens() {
  for (const ViewKind& kind : ViewKinds()) {
    if (kind.view_item.empty()) continue;
    bool exists = false;
    for (DocumentView* view : services_.form->views().views()) {
      if (view->TypeName() != kind.type_name) continue;
      // The trips view may hide itself instead of closing.
      if (kind.type_name != kTripsView || view->Visible()) exists = true;
    }
    // One view of the kind is enough for the mark, and with none the mark is cleared.
    services_.surface->SetItemChecked(std::string(kind.view_item), exists);
  }
}

void MenuCommands::CloseOpenManualLogMark() {
  // While a manual log is active the open mark is its own start marker and must stay; a stop
  // marker here would end it too early.
  if (services_.document->LogStartMarked() && !services_.document->ManualLogActive()) {
    services_.document->ManualLogStoreStop();
  }
}

void MenuCommands::RetrieveManualLog() {
  CloseOpenManualLogMark();
  services_.surface->ShowRetrieveManualDialog();
}

void MenuCommands::NameManualLog() {
  CloseOpenManualLogMark();
  services_.menu_document->ManualLogNameDialog();
}

void MenuCommands::PerformLoadstep() {
  services_.menu_document->StartManualLog("", true);
  services_.form->UpdateLogGroupStatus();
}

void MenuCommands::StartLogging() { services_.menu_document->StartManualLog("", false); }

void MenuCommands::StopLogging() { services_.menu_document->StopManualLog(); }

void MenuCommands::TripsSettings() {
  // The view returned here is called directly, since Forward would give the command to whichever
  // view is active.
  DocumentView* view = services_.form->CreateOrActivateForm(kTripsView);
  if (view == nullptr) return;
  try {
    (void)view->HandleMenuCommand("mnuTripsSettings_Click");
  } catch (const std::exception& error) {
    Report("mnuTripsSettings_Click", error.what());
  }
}

void MenuCommands::OpenEventViewer() {
  services_.surface->OpenEventViewer(services_.menu_document->StatusLogPath());
}

void MenuCommands::StatusPanelClick(const std::string& key, const std::string& text,
                                    bool left_button) {
  if (!left_button) return;
  if (key == "INFO") {
    OpenEventViewer();
  } else if (key == "ACT") {
    // Text that begins with '3' makes a click on this panel do nothing, before the hub is asked or
    // a question is shown.
    if (!text.empty() && text[0] == '3') return;
    const bool disabled = services_.hub->IsArchivingDisabled();
    // Switching archiving off needs the user's consent; switching it on again goes ahead at once.
    if (!disabled && !Embedded()) {
      const Answer answer = services_.prompter->Ask(Question{
          Text(kDisableArchivingId,
               "You are about to disable all logging rules, stopping all measurement data "
               "storage!"),
          Text(kSureTitleId, "Are you sure?"), Buttons::kOkCancel, BoxIcon::kExclamation,
          Answer::kOk});
      if (answer != Answer::kOk) return;
    }
    // Toggles the state read above: when archiving is running, `disabled` is false and true is
    // passed, which stops it.
    services_.hub->DisableArchiving(!disabled);
    services_.form->UpdateLogGroupStatus();
  } else if (key.size() >= 4 && key.rfind("GRP", 0) == 0) {
    // The length test wants something after the prefix: "GRP1" opens the dialog, a bare "GRP" does
    // nothing.
    services_.menu_document->ShowLogruleConfiguration();
  }
}

void MenuCommands::ReportNoHelp() {
  if (Embedded()) return;
  services_.prompter->Ask(Question{
      "Unable to display Help Contents. There is no Help associated with this project.",
      services_.form->caption(), Buttons::kOk, BoxIcon::kInformation, Answer::kOk});
}

}  // namespace mv
