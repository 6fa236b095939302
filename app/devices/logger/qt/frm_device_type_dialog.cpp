/*
 * Puts the add-logger dialog on screen and passes each user action to DeviceTypeDialog, which
 * holds the state and makes the decisions. The constructor loads the logic, fills the widgets from
 * it and then connects them. Retrieve runs a nested modal window and closes this dialog on
 * success, while Ok and Cancel finish it directly. ShowAddLoggerDialog wraps the whole exchange
 * and hands back the logger and its settings text.
 */
#include "app/devices/logger/qt/frm_device_type_dialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/devices/logger/qt/dlg_retrieve_settings_progress.h"
#include "app/devices/logger/qt/window_text.h"
#include "common/qt/localize_widgets.h"

namespace mv {

FrmDeviceTypeDialog::FrmDeviceTypeDialog(std::shared_ptr<const LoggerServices> services,
                                         QWidget* parent)
    : QDialog(parent), services_(services), logic_(services) {
  setObjectName("frmDeviceTypeDialog");
  setWindowTitle(WindowText(1123, "Choose Device Type"));
  SetFormIcon(this, Program().edition.icon_name.c_str());
  // Loading comes before the widgets are built, as they take the port entries, selection, address
  // and button state from the logic.
  logic_.Load();

  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  grid->addWidget(new QLabel(WindowText(1078, "Choose Device Type:"), this), 0, 0);
  models_ = new QComboBox(this);
  models_->setObjectName("cbDeviceType");
  for (const std::string& name : logic_.ModelNames()) models_->addItem(QString::fromStdString(name));
  models_->setCurrentIndex(-1);  // no model is preselected
  grid->addWidget(models_, 0, 1);
  grid->addWidget(new QLabel(WindowText(1081, "Choose communication:"), this), 1, 0);
  ports_ = new QComboBox(this);
  ports_->setObjectName("cbCommo");
  // Rows are added in the order of entries(), so a row index can go to SelectEntry unchanged.
  for (const LoggerPort& port : logic_.entries()) ports_->addItem(QString::fromStdString(port.name));
  ports_->setCurrentIndex(logic_.selected_entry());
  grid->addWidget(ports_, 1, 1);
  grid->addWidget(new QLabel(WindowText(1082, "Hardware Address:"), this), 2, 0);
  address_ = new QLineEdit(QString::number(logic_.SelectedAddress), this);
  address_->setObjectName("txtAddress");
  address_->setMaxLength(8);
  grid->addWidget(address_, 2, 1);
  layout->addLayout(grid);
  retrieve_ = new QPushButton(WindowText(1096, "&Get Configuration from Device"), this);
  retrieve_->setObjectName("cmdRetrieve");
  retrieve_->setEnabled(logic_.retrieve_enabled());
  layout->addWidget(retrieve_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* ok = new QPushButton(WindowText(1062, "OK"), this);
  ok->setObjectName("OKButton");
  ok->setDefault(true);
  auto* cancel = new QPushButton(WindowText(1061, "Cancel"), this);
  cancel->setObjectName("CancelButton");
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);

  // Signals are connected after the boxes are filled: the first item added to an empty combo box
  // becomes current and would otherwise report a model nobody chose.
  connect(models_, &QComboBox::currentIndexChanged, this,
          [this](int index) { logic_.SelectModel(index); });
  connect(ports_, &QComboBox::currentIndexChanged, this, [this](int index) {
    logic_.SelectEntry(index);
    retrieve_->setEnabled(logic_.retrieve_enabled());
  });
  connect(address_, &QLineEdit::editingFinished, this, &FrmDeviceTypeDialog::LeaveAddress);
  connect(retrieve_, &QPushButton::clicked, this, &FrmDeviceTypeDialog::Retrieve);
  connect(ok, &QPushButton::clicked, this, &FrmDeviceTypeDialog::Ok);
  // The logic drops its logger before the dialog closes, so ShowAddLoggerDialog returns null.
  connect(cancel, &QPushButton::clicked, this, [this] {
    logic_.Cancel();
    reject();
  });
}

void FrmDeviceTypeDialog::LeaveAddress() {
  // The box shows the address really used: "300" turns into "1".
  address_->setText(QString::number(logic_.LeaveAddress(address_->text().toStdString())));
}

void FrmDeviceTypeDialog::Retrieve() {
  // The address is read again here because a button can be triggered by keyboard without the box
  // losing focus first. Reading the same text twice does no harm.
  LeaveAddress();
  DlgRetrieveSettingsProgress progress(services_, this);
  // Without a chosen model nothing is opened and the dialog stays as it is.
  if (!logic_.PrepareRetrieve(&progress.logic())) return;
  // This must run before exec, which blocks until the progress window closes.
  if (progress_shown_) progress_shown_(progress);
  progress.exec();
  // When no configuration was received, the dialog stays open so the user can change the choices
  // or try again.
  if (logic_.FinishRetrieve(progress.logic())) accept();
}

void FrmDeviceTypeDialog::Ok() {
  LeaveAddress();
  logic_.Ok();
  // Device is null without a model or when the control could not be created; both end as a
  // rejected dialog.
  if (logic_.Device) {
    accept();
  } else {
    reject();
  }
}

LoggerPtr ShowAddLoggerDialog(QWidget* owner, std::shared_ptr<const LoggerServices> services,
                              std::string* datalog_settings) {
  FrmDeviceTypeDialog dialog(std::move(services), owner);
  dialog.exec();
  // The settings are copied out before the dialog is destroyed; the text is empty unless a
  // retrieval delivered some.
  if (datalog_settings != nullptr) *datalog_settings = dialog.logic().DatalogSettings;
  return dialog.logic().Device;
}

}  // namespace mv
