/*
 * Translates the document's requests into calls on the main window and its prompter. View records
 * pass through here both ways: a section name is resolved to a view type and opening mode, a
 * property bag is loaded into the matching view, and the views' saved bytes are turned back into
 * bags.
 */
#include "app/document_adapters/main_form_host.h"

#include "app/shell/view_kinds.h"
#include "common/confirm.h"

namespace mv {

std::optional<ViewOfRecord> MainFormHost::ViewKindOfRecord(const std::string& section) const {
  const ViewKind* kind = FindViewKindOfRecord(section);
  if (kind == nullptr) return std::nullopt;
  return ViewOfRecord{std::string(kind->type_name), kind->opening};
}

HRESULT MainFormHost::LoadViewRecord(const std::string& form_type, ViewOpening how,
                                     const PropertyBag& bag) {
  DocumentView* view = how == ViewOpening::kCreateNew ? form_->CreateNewForm(form_type)
                                                      : form_->CreateOrActivateForm(form_type);
  // Having no view is acceptable only for kLoadOnlyIfAvailable, where the record is simply
  // skipped; otherwise it is a failure.
  if (view == nullptr) return how == ViewOpening::kLoadOnlyIfAvailable ? S_OK : E_FAIL;
  view->LoadProperties(bag);
  return S_OK;
}

bool MainFormHost::StoreViewRecords(std::vector<PropertyBag>* records) {
  for (const std::vector<uint8_t>& bytes : form_->SaveSettingsToFile()) {
    PropertyBag bag;
    // One unreadable record ends the run; bags added before it remain in `records`.
    if (FAILED(bag.SetContents(bytes))) return false;
    records->push_back(std::move(bag));
  }
  return true;
}

int16_t MainFormHost::ShowMessage(const std::string& text, const std::string& title,
                                  MessageKind kind) {
  Question question{text, title, Buttons::kOk, BoxIcon::kNone, Answer::kOk};
  switch (kind) {
    case MessageKind::kInformation: break;
    case MessageKind::kExclamation: question.icon = BoxIcon::kExclamation; break;
    case MessageKind::kError:
    case MessageKind::kCritical: question.icon = BoxIcon::kCritical; break;
    case MessageKind::kYesNo:
      question.buttons = Buttons::kYesNo;
      question.icon = BoxIcon::kQuestion;
      // No is preselected, so confirming without choosing does not agree.
      question.default_answer = Answer::kNo;
      break;
  }
  const Answer answer = prompter_->Ask(question);
  // For a yes/no question, any answer other than yes counts as no.
  return kind == MessageKind::kYesNo ? (answer == Answer::kYes ? kAnswerYes : kAnswerNo)
                                     : static_cast<int16_t>(answer);
}

}  // namespace mv
