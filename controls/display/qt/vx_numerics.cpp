/*
 * Shows the channels of a NumericsModel as text cells, stacked as rows or side by side as columns.
 * CellOf divides the area for both Paint and ChannelAt, so a double click reaches the channel
 * drawn under it. The window, printing and Render share Paint, while the clipboard gets the
 * model's text instead of a picture. A timer does nothing but retry a lost connection, and the
 * dialogs change the model only when accepted.
 */
#include "controls/display/qt/vx_numerics.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>

#include <algorithm>

#include "common/quality.h"
#include "controls/display/qt/channel_select_dialog.h"
#include "platform/filetime.h"

namespace mv {
namespace {

QFont FontOf(const NumericsFont& font) {
  QFont qfont(QString::fromStdString(font.name));
  qfont.setPointSizeF(font.size);
  return qfont;
}

}  // namespace

VXNumerics::VXNumerics(DisplayServerFactory connect_server, QWidget* parent, const Clock& clock)
    : QWidget(parent), NumericsModel(std::move(connect_server), clock) {
  setObjectName("VXNumerics1");
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(80, 40);
  // The interval is the connection's own retry time, so the timer does not ask more often than
  // that.
  reconnect_.setInterval(static_cast<int>(DisplayConnection::kRetryMillis));
  connect(&reconnect_, &QTimer::timeout, this, [this] {
    if (!channels().empty() && !connection().connected()) (void)connection().Sync();
  });
  reconnect_.start();
}

QRect VXNumerics::CellOf(size_t index, const QSize& size) const {
  // Counting at least one channel avoids a division by zero when there are none, and the floor of
  // 1 pixel below keeps cells from becoming empty in a small window.
  const int count = std::max<int>(static_cast<int>(channels().size()), 1);
  const int i = static_cast<int>(index);
  if (DataInRows()) {
    // The division rounds down, so a few pixels at the end may belong to no cell: a height of 100
    // with 3 rows gives rows of 33 starting at 0, 33 and 66, and the last pixel line is left over.
    const int height = std::max(size.height() / count, 1);
    return QRect(0, i * height, size.width(), height);
  }
  const int width = std::max(size.width() / count, 1);
  return QRect(i * width, 0, width, size.height());
}

int VXNumerics::ChannelAt(const QPoint& point) const {
  for (size_t i = 0; i < channels().size(); ++i) {
    if (CellOf(i, size()).contains(point)) return static_cast<int>(i);
  }
  // Indexes are 0-based here, so -1 stands for no channel, as it does for a click on leftover
  // pixels.
  return -1;
}

void VXNumerics::Paint(QPainter& painter, const QRect& rect) {
  painter.fillRect(rect, Qt::white);
  const QFont big = FontOf(Font());
  QFont small = big;
  // Names, units and times use half the value's size but not less than 6 points: 20 gives 10,
  // while 9 gives 6 rather than 4.5.
  small.setPointSizeF(std::max(6.0, Font().size / 2));
  for (size_t i = 0; i < channels().size(); ++i) {
    const NumericChannel& channel = channels()[i];
    // Cells are laid out from 0,0 and then moved to the corner of `rect`, so a rectangle starting
    // elsewhere works too.
    const QRect cell = CellOf(i, rect.size()).translated(rect.topLeft()).adjusted(2, 2, -2, -2);
    painter.setPen(QColor(200, 200, 200));
    painter.drawRect(cell);
    const QString name = QString::fromStdString(channel.name);
    const QString value = QString::fromStdString(ValueText(channel));
    const QString units = QString::fromStdString(channel.units);
    // The missing value is tested first, because the quality says something only about a value
    // that has arrived. Whatever is neither good nor uncertain falls through to red.
    const QColor colour = !channel.has_value ? Qt::gray
                          : IsGood(channel.quality) ? Qt::black
                          : IsUncertain(channel.quality) ? QColor(200, 120, 0)
                                                          : Qt::red;
    painter.setFont(small);
    painter.setPen(Qt::black);
    QRect inner = cell.adjusted(6, 2, -6, -2);
    if (DataInRows()) {
      // Name on the left, value and units on the right.
      painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, name);
      painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, units);
      // The width is measured in the small font, the one the units were drawn with. The two added
      // spaces keep the large value clear of them, even when the units are empty.
      const int units_width = QFontMetrics(small).horizontalAdvance(units + "  ");
      painter.setFont(big);
      painter.setPen(colour);
      painter.drawText(inner.adjusted(0, 0, -units_width, 0), Qt::AlignRight | Qt::AlignVCenter,
                       value);
    } else {
      painter.drawText(inner, Qt::AlignHCenter | Qt::AlignTop, name);
      painter.drawText(inner, Qt::AlignHCenter | Qt::AlignBottom, units);
      painter.setFont(big);
      painter.setPen(colour);
      painter.drawText(inner, Qt::AlignCenter, value);
    }
    if (ShowDateTime() && channel.has_value) {
      // The time counts ticks from the FILETIME epoch, so the Unix epoch is subtracted before
      // scaling: 25,000 ticks of 100 ns past it give 2 ms, the remainder being dropped. The casts
      // keep the arithmetic signed, so a time before 1970 comes out negative instead of wrapping.
      // The text is in local time.
      const int64_t ms = (channel.time - static_cast<int64_t>(kUnixEpochFileTime)) /
                         static_cast<int64_t>(kTicksPerMillisecond);
      painter.setFont(small);
      painter.setPen(Qt::darkGray);
      painter.drawText(inner, Qt::AlignLeft | Qt::AlignBottom,
                       QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd hh:mm:ss.zzz"));
    }
  }
}

void VXNumerics::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  Paint(painter, rect());
}

QImage VXNumerics::Render(const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // Paint fills the background first, so the image's uninitialised pixels do not show. It takes
  // its fonts from the model, which is why none is set on the painter here.
  Paint(painter, QRect(QPoint(0, 0), size));
  return image;
}

void VXNumerics::mouseDoubleClickEvent(QMouseEvent* event) {
  const int index = ChannelAt(event->position().toPoint());
  if (index >= 0) RequestConfigure(static_cast<size_t>(index));
}

void VXNumerics::SelectChannels() {
  std::vector<int32_t> shown;
  for (const NumericChannel& channel : channels()) shown.push_back(channel.id);
  DisplayServer* server = connection().server();
  ChannelSelectDialog dialog(QString::fromStdString(Name()), server, connection().last_error(),
                             shown, this);
  // Cancelling leaves the channels as they were; accepting replaces the whole list with the
  // selection.
  if (dialog.exec() == QDialog::Accepted) SetChannels(dialog.Selected());
}

void VXNumerics::ShowSettings() {
  QDialog dialog(this);
  dialog.setObjectName("dlgNumericsSettings");
  dialog.setWindowTitle(QString::fromStdString(Name()));
  auto* form = new QFormLayout(&dialog);
  auto* name = new QLineEdit(QString::fromStdString(Name()), &dialog);
  auto* decimals = new QSpinBox(&dialog);
  // The spin boxes clamp what they are given, so a font size above 200 would show as 200 and be
  // stored so on OK.
  decimals->setRange(0, 9);
  decimals->setValue(Decimals());
  auto* font_size = new QSpinBox(&dialog);
  font_size->setRange(4, 200);
  font_size->setValue(static_cast<int>(Font().size));
  form->addRow(tr("Name"), name);
  form->addRow(tr("Decimals"), decimals);
  form->addRow(tr("Font size"), font_size);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return;
  SetDecimals(decimals->value());
  // The size is written straight through the reference Font() returns, with no setter to announce
  // it, so the update() at the end is what brings it to the screen.
  Font().size = font_size->value();
  if (!name->text().isEmpty()) SetName(name->text().toStdString());
  update();
}

void VXNumerics::PrintDisplay() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter painter(&printer);
  // The picture has the window's size and is then stretched to the page with its shape kept, so
  // the print holds no more detail than the screen: 400 x 200 on a page 4800 wide and 6800 high
  // becomes 4800 x 2400.
  const QImage picture = Render(size());
  const QRect page = painter.viewport();
  painter.drawImage(QRect(page.topLeft(), picture.size().scaled(page.size(), Qt::KeepAspectRatio)),
                    picture);
}

void VXNumerics::CopyToClipboard() {
  QApplication::clipboard()->setText(QString::fromStdString(AsText()));
}

}  // namespace mv
