/*
 * Shows bus channels as editable table rows and writes them back to a NodrexCtrl on OK. The
 * constructor decides once whether the window covers the whole network or a parsed list of
 * addresses, and Fill turns that choice into rows_ and the matching table rows. Apply goes through
 * rows_ by row number, so rows_ and the table must only change together, as they do in Fill.
 */
#include "app/devices/busnet/qt/nodrex_property_window.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <charconv>

namespace mv {
namespace {

// The order must match the header labels set in the constructor; kColumns is the column count.
enum Column { kAddress, kName, kActive, kInterval, kColumns };

// Ports become letters from A, while node and channel keep their numbers: 1, 3, 2 gives "B3.2".
QString AddressText(int16_t p, int16_t n, int16_t c) {
  return QString("%1%2.%3").arg(QChar('A' + p)).arg(n).arg(c);
}

}  // namespace

NodrexPropertyWindow::NodrexPropertyWindow(NodrexCtrl& control, const std::string& title,
                                           const std::string& channels, QWidget* parent)
    : QDialog(parent), control_(control), whole_network_(channels.empty()) {
  setWindowTitle(QString::fromStdString(title));
  // The listed triples; an unreadable tail is left out.
  std::vector<int16_t> numbers;
  // A missing comma puts the end of the number at the end of the text, and start then moves past
  // it and ends the loop.
  for (size_t start = 0; !channels.empty() && start <= channels.size();) {
    const size_t comma = std::min(channels.find(',', start), channels.size());
    int16_t number = 0;
    const auto [end, error] =
        std::from_chars(channels.data() + start, channels.data() + comma, number);
    // The number must fill the whole space between commas, so "12x", a blank or a value beyond
    // int16_t stops the parsing.
    if (error != std::errc() || end != channels.data() + comma) break;
    numbers.push_back(number);
    start = comma + 1;
  }
  // Only complete triples count: "0,3,1,0,x" yields 0, 3, 1, 0, of which the last 0 is dropped. A
  // text without one complete triple gives an empty table, not the whole network.
  for (size_t i = 0; i + 2 < numbers.size(); i += 3) {
    listed_.push_back({numbers[i], numbers[i + 1], numbers[i + 2]});
  }
  table_ = new QTableWidget(this);
  table_->setColumnCount(kColumns);
  table_->setHorizontalHeaderLabels({tr("Channel"), tr("Name"), tr("Active"), tr("Interval (ms)")});
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->verticalHeader()->hide();
  scan_ = new QPushButton(tr("Scan Bus"), this);
  scan_->setEnabled(whole_network_);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addWidget(scan_, 0, Qt::AlignLeft);
  layout->addWidget(buttons);
  connect(scan_, &QPushButton::clicked, this, [this] {
    control_.ScanBus();
    // All rows are built anew from the control, so entries not yet applied are replaced by its
    // values.
    Fill();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, [this] {
    Apply();
    accept();
  });
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(520, 360);
  Fill();
}

void NodrexPropertyWindow::Fill() {
  rows_.clear();
  if (whole_network_) {
    for (int16_t p = 0; p < control_.PortCount(); ++p) {
      for (int16_t n = 0; n < control_.NodesPerPort(); ++n) {
        for (int16_t c = 0; c < control_.ChannelsPerNode(); ++c) {
          if (control_.InUse(p, n, c)) rows_.push_back({p, n, c});
        }
      }
    }
  } else {
    for (const Address& a : listed_) {
      // A listed channel that is not in use gets no row, and Apply leaves it alone.
      if (control_.InUse(a.p, a.n, a.c)) rows_.push_back(a);
    }
  }
  table_->setRowCount(static_cast<int>(rows_.size()));
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const Address& a = rows_[static_cast<size_t>(row)];
    const NodrexChannelState s = control_.State(a.p, a.n, a.c);
    auto* address = new QTableWidgetItem(AddressText(a.p, a.n, a.c));
    address->setFlags(address->flags() & ~Qt::ItemIsEditable);
    table_->setItem(row, kAddress, address);
    table_->setItem(row, kName, new QTableWidgetItem(QString::fromStdString(s.name)));
    auto* active = new QCheckBox(table_);
    active->setChecked(s.active);
    // Apply casts the cell widgets back without a check, so their types here and there must agree.
    // The table owns them and deletes the old one when a cell is set again.
    table_->setCellWidget(row, kActive, active);
    auto* interval = new QSpinBox(table_);
    interval->setRange(10, 1000000000);
    // An interval below 10 is shown as 10, and OK then writes 10 even if the user did not touch
    // it.
    interval->setValue(std::max(10, s.interval_ms));
    table_->setCellWidget(row, kInterval, interval);
  }
}

void NodrexPropertyWindow::Apply() {
  // The row edits stay between this call and SendAllParam, which make them one batch.
  control_.SetLocalParam();
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const Address& a = rows_[static_cast<size_t>(row)];
    // A name is one line of at most 255 bytes, cut between characters.
    QString text = table_->item(row, kName)->text().simplified();
    while (text.toUtf8().size() > 255) text.chop(1);
    const std::string name = text.toStdString();
    const bool active = static_cast<QCheckBox*>(table_->cellWidget(row, kActive))->isChecked();
    const int interval = static_cast<QSpinBox*>(table_->cellWidget(row, kInterval))->value();
    (void)control_.Edit(a.p, a.n, a.c, [&](NodrexChannelState& s) {
      // These locals are captured by reference and must be used before Edit returns.
      s.name = name;
      s.active = active;
      s.interval_ms = interval;
    });
  }
  control_.SendAllParam();
}

NodrexCtrl::PropertyWindow MakeNodrexPropertyWindow(QWidget* owner) {
  return [owner = QPointer<QWidget>(owner)](NodrexCtrl& control, const std::string& title,
                                            const std::string& channels) {
    NodrexPropertyWindow window(control, title, channels, owner.data());
    // True means the window was left without OK.
    return window.exec() != QDialog::Accepted;
  };
}

}  // namespace mv
