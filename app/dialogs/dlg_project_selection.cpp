/*
 * Asks at a modal dialog which configuration to open: a new one, an existing one or one from the
 * recent list. The widgets hold no decision themselves: each handler passes the user's action to
 * logic_, which keeps the selection and the outcome. ShowSelection then copies that state back to
 * the list and the cancel button. ChooseProject runs the dialog and returns the chosen file.
 */
#include "app/dialogs/dlg_project_selection.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace mv {

DlgProjectSelection::DlgProjectSelection(std::vector<std::string> recent, const DialogText& text,
                                         QWidget* parent)
    : QDialog(parent), logic_(std::move(recent)), text_(text) {
  setObjectName("dlgProjectSelection");
  setWindowTitle(Tr(text, 1225, "Configuration Selection"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(Tr(text, 1226, "Would you like to:"), this));
  auto* new_button = new QPushButton(Tr(text, 1227, "Create a &new configuration"), this);
  new_button->setObjectName("cmdNew");
  auto* existing = new QPushButton(Tr(text, 1228, "Open an &existing configuration"), this);
  existing->setObjectName("cmdExisting");
  layout->addWidget(new_button);
  layout->addWidget(existing);
  auto* frame = new QGroupBox(Tr(text, 1229, "Open a &recent configuration"), this);
  frame->setObjectName("Frame1");
  auto* frame_layout = new QVBoxLayout(frame);
  list_ = new QListWidget(frame);
  list_->setObjectName("lstRecent");
  // Paths too long for the list show whole in their tool tip.
  const QFontMetrics metrics(font());
  // The paths are read from logic_ because `recent` was moved into it. List rows follow the same
  // order, so a row number is also the index logic_ works with.
  for (const std::string& path : logic_.recent()) {
    auto* item = new QListWidgetItem(QString::fromStdString(path), list_);
    if (metrics.horizontalAdvance(item->text()) >= list_->viewport()->width()) {
      item->setToolTip(item->text());
    }
  }
  frame_layout->addWidget(list_);
  layout->addWidget(frame);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName("CancelButton");
  layout->addWidget(cancel_);
  ShowSelection();

  // After the click the list shows the selection logic_ holds, whatever row Qt highlighted itself.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    logic_.Click(list_->row(item));
    ShowSelection();
  });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    // Click is not repeated for a row that is already selected; the dialog stays open unless
    // DoubleClick agrees.
    if (logic_.selected() != list_->row(item)) logic_.Click(list_->row(item));
    if (logic_.DoubleClick()) accept();
  });
  connect(new_button, &QPushButton::clicked, this, [this] {
    logic_.New();
    accept();
  });
  connect(existing, &QPushButton::clicked, this, [this] {
    logic_.Existing();
    accept();
  });
  // Ends with accept, not reject: this button can read "Open configuration", and ChooseProject
  // takes the file from accepted dialogs alone.
  connect(cancel_, &QPushButton::clicked, this, [this] {
    logic_.Cancel();
    accept();
  });
}

void DlgProjectSelection::ShowSelection() {
  if (logic_.selected() < 0) {
    // Clearing the highlight leaves a current row behind, so both are reset.
    list_->clearSelection();
    list_->setCurrentRow(-1);
  } else {
    list_->setCurrentRow(logic_.selected());
  }
  cancel_->setText(logic_.CancelButtonTextId() == 1231
                       ? Tr(text_, 1231, "&Open configuration")
                       : Tr(text_, 1230, "&Close this window"));
}

std::string ChooseProject(QWidget* owner, const std::vector<std::string>& recent,
                          const DialogText& text) {
  DlgProjectSelection dialog(recent, text, owner);
  // Closed by its frame, the dialog leaves the result empty.
  if (dialog.exec() != QDialog::Accepted) return "";
  return dialog.file_to_load();
}

}  // namespace mv
