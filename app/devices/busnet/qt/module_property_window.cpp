/*
 * Builds one of three dialogs over a ModuleNetworkCtrl and moves data between its widgets and the
 * control. The constructor creates either three text fields for one channel or a read-only table
 * that Fill loads; the members of the other form stay null, so Fill and Apply each serve one form
 * only. OK runs Apply before the dialog closes, and the factory at the end turns the result of the
 * modal run into the answer its caller gets.
 */
#include "app/devices/busnet/qt/module_property_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace mv {
namespace {

// A field's text as the control keeps it: one line of at most 255 bytes.
std::string FieldText(const QLineEdit* edit) {
  // The limit counts UTF-8 bytes, while the edit's own maximum of 255 counts QString units. 255
  // letters of two bytes each make 510 bytes and are cut to 127 letters, 254 bytes.
  QString text = edit->text().simplified();
  while (text.toUtf8().size() > 255) text.chop(1);
  return text.toStdString();
}

QLineEdit* Field(const std::string& text, QWidget* parent) {
  auto* edit = new QLineEdit(QString::fromStdString(text), parent);
  edit->setMaxLength(255);
  return edit;
}

}  // namespace

ModulePropertyWindow::ModulePropertyWindow(ModuleNetworkCtrl& control,
                                           ModuleNetworkCtrl::Window which,
                                           const std::string& title, QWidget* parent)
    : QDialog(parent), control_(control), which_(which) {
  setWindowTitle(QString::fromStdString(title));
  auto* layout = new QVBoxLayout(this);
  if (which_ == ModuleNetworkCtrl::Window::kChannel) {
    // The index is taken once, so a later change of the selection cannot redirect Apply to another
    // channel.
    channel_index_ = control_.ChannelIndex(control_.SelectedChannel());
    const ModuleChannel channel = control_.Channel(channel_index_);
    auto* form = new QFormLayout;
    name_ = Field(channel.name, this);
    units_ = Field(channel.units, this);
    description_ = Field(channel.description, this);
    form->addRow(tr("Name"), name_);
    form->addRow(tr("Units"), units_);
    form->addRow(tr("Description"), description_);
    layout->addLayout(form);
    // A negative index means there is no channel to edit; Apply tests the same condition and then
    // writes nothing.
    setEnabled(channel_index_ >= 0);
  } else {
    table_ = new QTableWidget(this);
    table_->setColumnCount(4);
    table_->setHorizontalHeaderLabels({tr("Module"), tr("Channel"), tr("Units"), tr("Type")});
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(table_);
    if (which_ == ModuleNetworkCtrl::Window::kNetwork) {
      read_ = new QPushButton(tr("Read Configuration"), this);
      layout->addWidget(read_, 0, Qt::AlignLeft);
      connect(read_, &QPushButton::clicked, this, [this] {
        control_.ReadHardware();
        // The table holds copies of the control's texts, so it has to be filled again to show what
        // the read changed.
        Fill();
      });
    }
    Fill();
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Apply();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(480, 320);
}

// Needs table_, so it must not run in the channel window. Channel numbers start at 1; the module
// window keeps only those of the selected module. If channels 1 to 4 belong to modules 0, 0, 1, 1
// and module 1 is selected, shown is {3, 4} and row 0 shows channel 3.
void ModulePropertyWindow::Fill() {
  const int32_t module = control_.SelectedModule();
  std::vector<int16_t> shown;
  for (int16_t i = 1; i <= control_.ChnCount(); ++i) {
    if (which_ == ModuleNetworkCtrl::Window::kModule && control_.Channel(i).module != module) {
      continue;
    }
    shown.push_back(i);
  }
  table_->setRowCount(static_cast<int>(shown.size()));
  for (int row = 0; row < static_cast<int>(shown.size()); ++row) {
    const int16_t index = shown[static_cast<size_t>(row)];
    const ModuleChannel channel = control_.Channel(index);
    table_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(control_.ModuleCaption(index))));
    table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(channel.name)));
    table_->setItem(row, 2, new QTableWidgetItem(QString::fromStdString(channel.units)));
    table_->setItem(row, 3, new QTableWidgetItem(QString::fromStdString(channel.type_name)));
  }
}

void ModulePropertyWindow::Apply() {
  // The early return also protects the field pointers, which are null in the table windows.
  if (which_ != ModuleNetworkCtrl::Window::kChannel || channel_index_ < 0) return;
  const std::string name = FieldText(name_);
  const std::string units = FieldText(units_);
  const std::string description = FieldText(description_);
  (void)control_.EditChannel(channel_index_, [&](ModuleChannel& c) {
    // The lambda holds the three texts by reference, so it may only be run before EditChannel
    // returns.
    c.name = name;
    c.units = units;
    c.description = description;
  });
}

ModuleNetworkCtrl::PropertyWindow MakeModulePropertyWindow(QWidget* owner) {
  return [owner = QPointer<QWidget>(owner)](ModuleNetworkCtrl& control,
                                            ModuleNetworkCtrl::Window which,
                                            const std::string& title) {
    ModulePropertyWindow window(control, which, title, owner.data());
    // True means the window was left without OK.
    return window.exec() != QDialog::Accepted;
  };
}

}  // namespace mv
