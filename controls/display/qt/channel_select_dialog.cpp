/*
 * Fills a checkable list with the server's channels and the shown ones it did not report, and
 * reads the checked ones back. The constructor takes one snapshot of names and marks; the
 * identifier travels in each item's user data, where Selected finds it after the user has changed
 * the marks.
 */
#include "controls/display/qt/channel_select_dialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace mv {

ChannelSelectDialog::ChannelSelectDialog(const QString& title, DisplayServer* server,
                                         const std::string& why,
                                         const std::vector<int32_t>& shown, QWidget* parent)
    : QDialog(parent), list_(new QListWidget(this)) {
  setObjectName("dlgSelectChannels");
  setWindowTitle(title);
  auto* layout = new QVBoxLayout(this);
  if (server == nullptr && !why.empty()) {
    layout->addWidget(new QLabel(QString::fromStdString(why), this));
  }
  list_->setObjectName("lstChannels");
  layout->addWidget(list_);
  std::vector<int32_t> ids;
  if (server != nullptr) (void)server->GetChannelIDs(&ids);
  // Shown channels the server did not list go to the end: server 1, 2 and shown 2, 7 gives 1, 2,
  // 7. Without a server, ids is empty here and the shown channels make up the whole list.
  for (int32_t id : shown) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  for (int32_t id : ids) {
    QString text = QString::number(id);
    DisplayChannelInfo info;
    bool found = false;
    // The text stays the bare identifier when there is no server, the call fails or the channel is
    // not found.
    if (server != nullptr && SUCCEEDED(server->GetChannelInformation(id, &info, &found)) && found) {
      text = QString::fromStdString(info.name);
      if (!info.units.empty()) text += " [" + QString::fromStdString(info.units) + "]";
    }
    auto* item = new QListWidgetItem(text, list_);
    item->setData(Qt::UserRole, id);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    const bool on = std::find(shown.begin(), shown.end(), id) != shown.end();
    item->setCheckState(on ? Qt::Checked : Qt::Unchecked);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::vector<int32_t> ChannelSelectDialog::Selected() const {
  std::vector<int32_t> ids;
  for (int i = 0; i < list_->count(); ++i) {
    const QListWidgetItem* item = list_->item(i);
    if (item->checkState() == Qt::Checked) ids.push_back(item->data(Qt::UserRole).toInt());
  }
  return ids;
}

}  // namespace mv
