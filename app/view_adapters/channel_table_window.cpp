/*
 * Puts the channel table's widget and logic into an MDI child window and answers the logic's calls
 * for menus, refreshes and message boxes. The widget is built first, then the services that point
 * into it, then the logic, which is attached to the widget last. Menu calls go by item name to the
 * main window, questions to the prompter of the dialog context.
 */
#include "app/view_adapters/channel_table_window.h"

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMetaObject>
#include <QScreen>
#include <QVBoxLayout>

#include "app/document/document_context.h"
#include "app/main_window/frm_main.h"
#include "app/shell/main_form.h"
#include "app/shell/window_placement.h"
#include "app/views/display/remote_channel_table_server.h"
#include "common/confirm.h"
#include "common/qt/sub_window_place.h"
#include "common/string_table.h"

namespace mv {
namespace {

constexpr int32_t kCaptionId = 1101;

}  // namespace

// The context is copied and its state may be null, which gives a default locale. `main_window`
// must not be null: the menu methods use it untested.
ChannelTableWindow::ChannelTableWindow(ViewManager* manager, QMdiArea* area, FrmMain* main_window,
                                       const AppDialogContext& context)
    : MdiView(kChannelTableView, manager, area), main_window_(main_window), context_(context) {
  const LocaleInfo locale = context_.state != nullptr ? context_.state->locale : LocaleInfo();
  widget_ = new ChannelTableWidget(locale.decimal_separator, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(widget_);
  sub_window()->setWindowTitle(QString::fromStdString(DocumentText(kCaptionId)));
  PlaceFirstTime();

  ChannelTableServices services;
  services.document = context_.document;
  services.grid = &widget_->grid();
  services.host = this;
  services.clock = &SystemClock::Instance();
  services.locale = locale;
  services.text_width = [this](const std::string& text) { return widget_->TextWidth(text); };
  // The server's events run on this window's thread; none after it went.
  services.make_server = [this](std::string* error) {
    return RemoteChannelTableServer::Create(
        [this](std::function<void()> task) {
          // Queued delivery lets the sender go on without waiting. With widget_ as the receiver,
          // Qt drops tasks still pending when the widget is destroyed.
          QMetaObject::invokeMethod(widget_, std::move(task), Qt::QueuedConnection);
        },
        error);
  };
  logic_ = std::make_unique<ChannelTableView>(std::move(services));
  widget_->SetLogic(logic_.get());
}

ChannelTableWindow::~ChannelTableWindow() {
  // The widget is a Qt child and is deleted only in a base destructor, after the members are gone,
  // so it must let go of the logic first. The logic holds a pointer to the widget's grid and
  // therefore has to go while the widget still exists.
  widget_->SetLogic(nullptr);
  logic_.reset();
}

void ChannelTableWindow::PlaceFirstTime() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const int screen_twips = screen->geometry().width() * kTwipsPerPixel;
  if (screen_twips < 3800) return;
  // A 1920-pixel screen has 28800 twips and gets the full 10875, or 725 pixels; one of 800 pixels
  // has 12000 twips and gets 8610, or 574 pixels. The two branches meet at 14265.
  const int width = screen_twips >= 14265 ? 10875 : screen_twips - 3390;
  PlaceSubWindow(sub_window(), QRect(3312 / kTwipsPerPixel, 80 / kTwipsPerPixel,
                                     width / kTwipsPerPixel, 2550 / kTwipsPerPixel));
}

void ChannelTableWindow::RequestRefresh() {
  if (context_.form != nullptr) context_.form->RefreshContents();
}

void ChannelTableWindow::SetMenuItemEnabled(const std::string& item, bool enabled) {
  main_window_->SetItemEnabled(item, enabled);
}

void ChannelTableWindow::SetMenuItemChecked(const std::string& item, bool checked) {
  if (QAction* entry = main_window_->action(item.c_str())) {
    // Qt ignores setChecked on an action that is not checkable.
    entry->setCheckable(true);
    entry->setChecked(checked);
  }
}

void ChannelTableWindow::SetMenuItemCaption(const std::string& item, const std::string& caption) {
  if (QAction* entry = main_window_->action(item.c_str())) {
    entry->setText(QString::fromStdString(caption));
  }
}

void ChannelTableWindow::PopupMenu(const std::string& menu, const std::string& default_item) {
  QMenu* popup = main_window_->menu(menu.c_str());
  if (popup == nullptr) return;
  // An item without an action gives nullptr, which leaves the menu with no default entry. The exec
  // call below returns only once the menu has closed.
  popup->setDefaultAction(main_window_->action(default_item.c_str()));
  popup->exec(QCursor::pos());
}

std::string ChannelTableWindow::ProductTitle() const {
  if (context_.state == nullptr) return "";
  const std::string title = DocumentText(context_.state->edition.product_name_id);
  // The main form's own name stands in only when the edition's product name has no text.
  return title.empty() && context_.form != nullptr ? context_.form->this_app() : title;
}

void ChannelTableWindow::ShowMessage(const std::string& text) {
  if (context_.prompter == nullptr) return;
  context_.prompter->Ask(Question{text, ProductTitle(), Buttons::kOk, BoxIcon::kExclamation,
                                  Answer::kOk});
}

bool ChannelTableWindow::Confirm() {
  const bool embedded = context_.state != nullptr && context_.state->embedded();
  const int32_t offset = context_.state != nullptr ? context_.state->lang_offset() : 0;
  const int32_t product = context_.state != nullptr ? context_.state->edition.product_name_id : 0;
  const int16_t answer = ConfirmAction(
      embedded, offset, product, [this](const ConfirmQuestion& question) -> int16_t {
        // With no prompter to ask, the question counts as answered No.
        if (context_.prompter == nullptr) return kAnswerNo;
        const Answer chosen = context_.prompter->Ask(
            Question{std::string(LoadResString(question.text_id).value_or("")), ProductTitle(),
                     Buttons::kYesNo, BoxIcon::kNone, Answer::kYes});
        return chosen == Answer::kYes ? kAnswerYes : kAnswerNo;
      });
  return answer == kAnswerYes;
}

}  // namespace mv
