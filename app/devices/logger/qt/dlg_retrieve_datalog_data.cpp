#include "app/devices/logger/qt/dlg_retrieve_datalog_data.h"

#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/devices/logger/qt/window_text.h"

namespace mv {

DlgRetrieveDatalogData::DlgRetrieveDatalogData(QWidget* owner)
    : QDialog(owner), logic_([this] {
        timer_.stop();
        close();
      }) {
  setObjectName("dlgRetrieveDatalogData");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(WindowText(1155, "Retrieving measurement data..."));
  auto* layout = new QVBoxLayout(this);
  bar_ = new QProgressBar(this);
  bar_->setObjectName("pgBar");
  bar_->setRange(0, RetrieveDatalogProgress::kBarMaximum);
  bar_->setTextVisible(false);
  layout->addWidget(bar_);
  auto* cancel = new QPushButton(WindowText(1061, "Cancel"), this);
  cancel->setObjectName("CancelButton");
  layout->addWidget(cancel, 0, Qt::AlignRight);
  connect(cancel, &QPushButton::clicked, this, [this] { logic_.Cancel(); });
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
  window->SetDevice(std::move(logger));
  window->setModal(false);
  window->show();
  return window;
}

}  // namespace mv
