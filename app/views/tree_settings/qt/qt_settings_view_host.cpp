/*
 * Carries out the view's requests to the surroundings by calling the main window's functions, the
 * system clipboard and Qt's drag support. Each main-window function is tested before it is called,
 * so one left empty makes its request do nothing or, for a question, count as a no. The channel
 * menu and the drag return only when the user has finished with them.
 */
#include "app/views/tree_settings/qt/qt_settings_view_host.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDrag>
#include <QMenu>
#include <QMimeData>

#include "app/document/document_context.h"
#include "app/shell/prompter.h"
#include "common/confirm.h"

namespace mv {

void QtSettingsViewHost::SetMenuEnabled(const std::string& item, bool enabled) {
  if (main_.set_enabled) main_.set_enabled(item, enabled);
}

void QtSettingsViewHost::ShowChannelsMenu() {
  QMenu* menu = main_.channels_menu ? main_.channels_menu() : nullptr;
  if (menu == nullptr) return;
  // The entry is found by object name, not by its visible text; if none matches, the menu keeps
  // the default it had.
  for (QAction* action : menu->actions()) {
    if (action->objectName() == "mnuChannelModify") menu->setDefaultAction(action);
  }
  // The chosen action is not looked at here, so a choice takes effect through the action's own
  // signals.
  menu->exec(QCursor::pos());
}

// The qualified call is needed because this method hides the free function of the same name. That
// function receives the program's settings and a callback for putting the question; without a
// prompter the callback answers no, so nothing gets confirmed by default there.
bool QtSettingsViewHost::ConfirmAction() {
  Prompter* prompter = main_.prompter ? main_.prompter() : nullptr;
  const DocumentContext& program = Program();
  const int16_t answer = mv::ConfirmAction(
      program.embedded, 0, program.edition.product_name_id,
      [&](const ConfirmQuestion& question) -> int16_t {
        if (prompter == nullptr) return kAnswerNo;
        const Answer a = prompter->Ask({DocumentText(question.text_id),
                                        DocumentText(question.title_id), Buttons::kYesNo,
                                        BoxIcon::kNone, Answer::kYes});
        return a == Answer::kYes ? kAnswerYes : kAnswerNo;
      });
  return answer == kAnswerYes;
}

std::string QtSettingsViewHost::ClipboardText() {
  return QApplication::clipboard()->text().toStdString();
}

void QtSettingsViewHost::SetClipboardText(const std::string& text) {
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

// Does nothing until SetDragSource has been called. The bytes are copied into the QByteArray, and
// the QDrag takes ownership of the mime data, so neither is freed here. Only copying is offered to
// the drop target.
void QtSettingsViewHost::DragChannels(const DragData& data) {
  if (drag_source_ == nullptr) return;
  auto* mime = new QMimeData;
  mime->setData(QString::fromStdString(data.format),
                QByteArray(reinterpret_cast<const char*>(data.bytes.data()),
                           static_cast<qsizetype>(data.bytes.size())));
  auto* drag = new QDrag(drag_source_);
  drag->setMimeData(mime);
  drag->exec(Qt::CopyAction);
}

}  // namespace mv
