#include "app/devices/logger/qt/dlg_retrieve_settings_progress.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/devices/logger/qt/window_text.h"

namespace mv {

DlgRetrieveSettingsProgress::DlgRetrieveSettingsProgress(
    std::shared_ptr<const LoggerServices> services, QWidget* parent)
    : QDialog(parent), logic_(std::move(services), [this] { accept(); }) {
  setObjectName("dlgRetrieveSettingsProgress");
  setWindowTitle(WindowText(1156, "Retrieving Device Configuration..."));
  auto* layout = new QVBoxLayout(this);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("pgBar");
  bar_->setRange(0, RetrieveSettingsProgress::kBarMaximum);
  bar_->setTextVisible(false);
  layout->addWidget(bar_);
  auto* cancel = new QPushButton(WindowText(1061, "Cancel"), this);
  cancel->setObjectName("CancelButton");
  layout->addWidget(cancel, 0, Qt::AlignRight);
  connect(cancel, &QPushButton::clicked, this, [this] { logic_.Cancel(); });
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &DlgRetrieveSettingsProgress::Tick);
  resize(360, sizeHint().height());
}

void DlgRetrieveSettingsProgress::showEvent(QShowEvent* event) {
  logic_.Load();
  bar_->setValue(logic_.bar_value());
  timer_.start();
  QDialog::showEvent(event);
}

void DlgRetrieveSettingsProgress::Tick() {
  logic_.Tick();
  bar_->setValue(logic_.bar_value());
}

}  // namespace mv
