/*
 * Puts a ManualLogRetrieval on screen. The source box picks what to load, FillList has the logic
 * load it and copies its texts into the widgets, and Ok turns the selected rows and the action
 * back into a call on the logic. Rows and actions are passed by position alone, so the widgets
 * must keep the order the logic gave. A fill drops the selection and disables OK until the user
 * clicks a range or picks an action.
 */
#include "app/dialogs/dlg_retrieve_manual.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace mv {
namespace {

// Caps the minimum width only; the layout may still make the list wider.
constexpr int kMaxListWidth = 900;
constexpr int kItemMargin = 12;  // the style's padding around an item's text

}  // namespace

DlgRetrieveManual::DlgRetrieveManual(RetrievalServices services, const DialogText& text,
                                     QWidget* parent)
    : QDialog(parent), logic_(std::move(services)) {
  setObjectName("dlgRetrieveManual");
  setWindowTitle(Tr(text, 1281, "Retrieve Manual Log Data"));
  auto* layout = new QVBoxLayout(this);
  source_ = new QComboBox(this);
  source_->setObjectName("cbManualOrArchive");
  source_->addItem(Tr(text, 1354, "Manually logged data"));
  source_->addItem(Tr(text, 1355, "All logged data (from log rules)"));
  layout->addWidget(source_);
  layout->addWidget(new QLabel(Tr(text, 1282, "Choose time period:"), this));
  list_ = new QListWidget(this);
  list_->setObjectName("lstLogs");
  list_->setSelectionMode(QAbstractItemView::MultiSelection);
  layout->addWidget(list_);
  layout->addWidget(new QLabel(Tr(text, 1283, "Action:"), this));
  action_ = new QComboBox(this);
  action_->setObjectName("cbGfx");
  layout->addWidget(action_);
  auto* buttons = new QHBoxLayout;
  ok_ = new QPushButton(Tr(text, 1062, "OK"), this);
  ok_->setObjectName("OKButton");
  auto* cancel = new QPushButton(Tr(text, 1061, "Cancel"), this);
  cancel->setObjectName("CancelButton");
  buttons->addWidget(ok_);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // Filled by hand before connecting: adding the first item to source_ already changes its current
  // index, so an earlier connection would run FillList while list_, action_ and ok_ do not exist
  // yet.
  FillList(0);
  connect(source_, &QComboBox::currentIndexChanged, this, &DlgRetrieveManual::FillList);
  connect(list_, &QListWidget::itemClicked, this, &DlgRetrieveManual::UpdateOk);
  connect(action_, &QComboBox::activated, this, &DlgRetrieveManual::UpdateOk);
  connect(ok_, &QPushButton::clicked, this, &DlgRetrieveManual::Ok);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DlgRetrieveManual::FillList(int source) {
  list_->hide();
  list_->clear();
  action_->clear();
  logic_.Fill(source);
  for (const std::string& item : logic_.ItemTexts()) list_->addItem(QString::fromStdString(item));
  for (const std::string& item : logic_.actions()) action_->addItem(QString::fromStdString(item));
  if (action_->count() > 0) action_->setCurrentIndex(0);
  // Wide enough to read a range's name and both of its times, within reason.
  int widest = 0;
  for (int i = 0; i < list_->count(); ++i) {
    widest = std::max(widest, list_->fontMetrics().horizontalAdvance(list_->item(i)->text()));
  }
  // With a widest text of 500, a frame of 1, no spacing and a scroll bar of 16 this gives 500 + 2
  // + 0 + 12 + 16 = 530, below the cap.
  widest += 2 * list_->frameWidth() + 4 * list_->spacing() + kItemMargin +
            list_->verticalScrollBar()->sizeHint().width();
  list_->setMinimumWidth(std::min(widest, kMaxListWidth));
  list_->show();
  ok_->setEnabled(false);
}

void DlgRetrieveManual::UpdateOk() {
  ok_->setEnabled(ManualLogRetrieval::OkEnabled(list_->currentRow(), action_->currentIndex()));
}

void DlgRetrieveManual::Ok() {
  std::vector<bool> selected(static_cast<size_t>(list_->count()));
  for (int i = 0; i < list_->count(); ++i) selected[i] = list_->item(i)->isSelected();
  const int action = action_->currentIndex();
  // The removal is recognised by being the last action: with four actions index 3 keeps the dialog
  // visible and 0 to 2 hide it. A new action must therefore go before it.
  const bool removal = action == action_->count() - 1;
  // Extraction and the views run once the dialog is gone.
  if (!removal) hide();
  if (logic_.Ok(selected, action) == ManualLogRetrieval::Outcome::kClose) {
    accept();
    return;
  }
  if (!removal) show();
  FillList(logic_.source());
}

}  // namespace mv
