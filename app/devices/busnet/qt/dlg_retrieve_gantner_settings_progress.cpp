/*
 * Shows a modal progress dialog while a timer drives the reading: each tick advances progress_ and
 * copies its bar position and label into the widgets. The dialog accepts itself once Tick reports
 * that reading is over, and the cancel button rejects it. ShowRetrieveProgress waits for either
 * and does not tell its caller which it was.
 */
#include "app/devices/busnet/qt/dlg_retrieve_gantner_settings_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/document/document_context.h"
#include "common/qt/localize_widgets.h"

namespace mv {
namespace {

constexpr int kTextTitle = 1156;   // "Retrieving Device Configuration..."
constexpr int kTextCancel = 1061;  // "Cancel"

QString Text(int id) { return QString::fromStdString(DocumentText(id)); }

}  // namespace

DlgRetrieveGantnerSettingsProgress::DlgRetrieveGantnerSettingsProgress(
    std::vector<GantnerFamilyDevice*> devices, QWidget* parent)
    : QDialog(parent), progress_(std::move(devices)) {
  setWindowTitle(Text(kTextTitle));
  SetFormIcon(this, Program().edition.icon_name.c_str());
  bar_ = new QProgressBar(this);
  bar_->setRange(0, RetrieveProgress::kMaximum);
  bar_->setValue(0);
  bar_->setTextVisible(false);
  label_ = new QLabel(this);
  label_->setMinimumWidth(320);
  cancel_ = new QPushButton(Text(kTextCancel), this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(bar_);
  layout->addWidget(label_);
  layout->addWidget(cancel_, 0, Qt::AlignRight);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(&timer_, &QTimer::timeout, this, &DlgRetrieveGantnerSettingsProgress::OnTick);
  // The first tick comes from the event loop after kTickMs, not from the constructor.
  timer_.start(RetrieveProgress::kTickMs);
}

void DlgRetrieveGantnerSettingsProgress::OnTick() {
  const bool reading = progress_.Tick();
  bar_->setValue(progress_.bar());
  label_->setText(QString::fromStdString(progress_.label()));
  // Tested after the widgets are updated, so the final position and label are set before the
  // dialog closes.
  if (!reading) accept();
}

void ShowRetrieveProgress(QWidget* owner, const std::vector<GantnerFamilyDevice*>& devices) {
  DlgRetrieveGantnerSettingsProgress dialog(devices, owner);
  dialog.exec();
}

}  // namespace mv
