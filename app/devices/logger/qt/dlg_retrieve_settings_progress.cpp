/*
 * Shows the progress of a configuration retrieval and ends the modal loop when the logic reports
 * that it is done. The caller must set up logic() before showing the window, since showing it
 * starts the work.
 */
#include "app/devices/logger/qt/dlg_retrieve_settings_progress.h"

#include "app/devices/logger/qt/busy_window_layout.h"
#include "app/devices/logger/qt/window_text.h"

namespace mv {

DlgRetrieveSettingsProgress::DlgRetrieveSettingsProgress(
    std::shared_ptr<const LoggerServices> services, QWidget* parent)
    : QDialog(parent), logic_(std::move(services), [this] { accept(); }) {
  setObjectName("dlgRetrieveSettingsProgress");
  setWindowTitle(WindowText(1156, "Retrieving Device Configuration..."));
  bar_ = LayOutBusyWindow(this, RetrieveSettingsProgress::kBarMaximum, [this] { logic_.Cancel(); });
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, &DlgRetrieveSettingsProgress::Tick);
  resize(360, sizeHint().height());
}

void DlgRetrieveSettingsProgress::showEvent(QShowEvent* event) {
  // Loading waits until the window is shown because PrepareRetrieve sets the model, address and
  // port after construction.
  logic_.Load();
  bar_->setValue(logic_.bar_value());
  timer_.start();
  QDialog::showEvent(event);
}

void DlgRetrieveSettingsProgress::Tick() {
  logic_.Tick();
  // The logic may have accepted the dialog during the tick; that just hides it, so the bar still
  // exists.
  bar_->setValue(logic_.bar_value());
}

}  // namespace mv
