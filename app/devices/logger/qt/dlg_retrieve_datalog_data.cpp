/*
 * Shows the progress of a running data retrieval without blocking the program. A timer drives the
 * logic, the bar copies its value after each tick, and the logic's callback stops the timer and
 * closes the window.
 */
#include "app/devices/logger/qt/dlg_retrieve_datalog_data.h"

#include "app/devices/logger/qt/busy_window_layout.h"
#include "app/devices/logger/qt/window_text.h"

namespace mv {

DlgRetrieveDatalogData::DlgRetrieveDatalogData(QWidget* owner)
    : QDialog(owner), logic_([this] {
        timer_.stop();
        close();
      }) {
  setObjectName("dlgRetrieveDatalogData");
  // Closing deletes the window, so it must be created with new, as ShowRetrieveDatalogData does.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(WindowText(1155, "Retrieving measurement data..."));
  bar_ = LayOutBusyWindow(this, RetrieveDatalogProgress::kBarMaximum, [this] { logic_.Cancel(); });
  logic_.Load();
  bar_->setValue(logic_.bar_value());
  timer_.setInterval(100);
  connect(&timer_, &QTimer::timeout, this, [this] {
    logic_.Tick();
    bar_->setValue(logic_.bar_value());
  });
  timer_.start();
  resize(360, sizeHint().height());
}

DlgRetrieveDatalogData* ShowRetrieveDatalogData(QWidget* owner, VantrelPtr logger) {
  auto* window = new DlgRetrieveDatalogData(owner);
  // The constructor has already started the timer, but ticks need the event loop, so the logger is
  // set before the first one.
  window->SetDevice(std::move(logger));
  window->setModal(false);
  window->show();
  return window;
}

}  // namespace mv
