#include "app/views/display/frm_num_output.h"

#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace mv {

FrmNumOutput::FrmNumOutput(ViewManager* manager, QMdiArea* area,
                         std::unique_ptr<DisplayViewHost> host,
                           DisplayServerFactory connect_server)
    : DisplayMdiWindow(manager, area), control_(new VXNumerics(std::move(connect_server), this)) {
  setObjectName("frmNumOutput");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(control_);
  host_ = std::move(host);
  // A new group is named in the program's language; a stored one keeps its name.
  control_->SetName(QObject::tr("Numerics").toStdString());
  view_ = std::make_unique<NumericView>(control_, this, host_.get());
  sub_window()->resize(390, 240);
}

FrmNumOutput::~FrmNumOutput() { Detach(); }

}  // namespace mv
