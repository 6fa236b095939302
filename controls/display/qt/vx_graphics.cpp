/*
 * Puts a window around GraphicsModel: a timer keeps the connection and the picture going, and the
 * dialogs read from the model and write back only when accepted. The screen, printing and the
 * clipboard all draw through the same GraphPainter. Each drawing also stores the Y ranges it used
 * in the model, and ShowSettings later offers those as the axis limits.
 */
#include "controls/display/qt/vx_graphics.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "controls/display/qt/channel_select_dialog.h"

namespace mv {
namespace {

constexpr int kRedrawMs = 100;

}  // namespace

VXGraphics::VXGraphics(DisplayServerFactory connect_server, QWidget* parent, const Clock& clock)
    : QWidget(parent), GraphicsModel(std::move(connect_server), clock) {
  setObjectName("VXGraphics1");
  // Qt does not clear the background before a paint with this attribute, so the painter has to
  // cover the whole rectangle.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(120, 80);
  redraw_.setInterval(kRedrawMs);
  connect(&redraw_, &QTimer::timeout, this, [this] {
    if (channels().empty()) return;
    // A server that could not be reached is tried again (at most every few
    // seconds, DisplayConnection keeps the pace).
    if (!connection().connected()) (void)connection().Sync();
    // A locked time axis holds the picture still, so the timer asks for no repaint; RefreshDisplay
    // and uncovering the window still cause one.
    if (!XAxisLocked()) update();
  });
  redraw_.start();
}

void VXGraphics::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter_.Paint(painter, rect(), *this);
}

// Shares the painter's buffers with paintEvent, and like it updates the drawn Y ranges in the
// model.
QImage VXGraphics::Render(const QSize& size) {
  QImage image(size, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  painter.setFont(font());
  painter_.Paint(painter, QRect(QPoint(0, 0), size), *this);
  return image;
}

void VXGraphics::SelectChannels() {
  std::vector<int32_t> shown;
  for (const GraphChannel& channel : channels()) shown.push_back(channel.id);
  DisplayServer* server = connection().server();
  ChannelSelectDialog dialog(QString::fromStdString(Name()), server, connection().last_error(),
                             shown, this);
  if (dialog.exec() == QDialog::Accepted) SetGraphChannels(dialog.Selected());
}

void VXGraphics::ShowSettings() {
  QDialog dialog(this);
  dialog.setObjectName("dlgGraphicsSettings");
  dialog.setWindowTitle(QString::fromStdString(Name()));
  auto* form = new QFormLayout(&dialog);
  auto* name = new QLineEdit(QString::fromStdString(Name()), &dialog);
  auto* title = new QLineEdit(QString::fromStdString(TitleText()), &dialog);
  auto* span = new QDoubleSpinBox(&dialog);
  span->setRange(0.001, 86400);
  // Decimals come before the value because the box rounds to the decimals it has at that moment:
  // with the default two, 1.234 would become 1.23.
  span->setDecimals(3);
  span->setValue(TimeSpanSeconds());
  form->addRow(tr("Name"), name);
  form->addRow(tr("Title"), title);
  form->addRow(tr("Time axis (s)"), span);
  struct AxisRow {
    QCheckBox* autoscale;
    QDoubleSpinBox* min;
    QDoubleSpinBox* max;
  };
  AxisRow rows[2];
  for (int32_t axis : {kAxisLeftY, kAxisRightY}) {
    // The axis constants double as positions, so they must be 1 and 2 to fit the two rows.
    AxisRow& row = rows[axis - 1];
    row.autoscale = new QCheckBox(tr("Autoscale"), &dialog);
    row.autoscale->setChecked(Axis(axis).autoscale);
    row.min = new QDoubleSpinBox(&dialog);
    row.max = new QDoubleSpinBox(&dialog);
    for (QDoubleSpinBox* box : {row.min, row.max}) {
      box->setRange(-1e12, 1e12);
      box->setDecimals(6);
    }
    // Offering the range last drawn means that turning autoscale off and accepting keeps the axis
    // about where it was on screen.
    row.min->setValue(DrawnYRange(axis).first);
    row.max->setValue(DrawnYRange(axis).second);
    const bool left = axis == kAxisLeftY;
    form->addRow(left ? tr("Left Y-axis") : tr("Right Y-axis"), row.autoscale);
    form->addRow(left ? tr("Left Y-axis from") : tr("Right Y-axis from"), row.min);
    form->addRow(left ? tr("Left Y-axis to") : tr("Right Y-axis to"), row.max);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  if (dialog.exec() != QDialog::Accepted) return;
  SetTitleText(title->text().toStdString());
  SetTimeSpanSeconds(span->value());
  for (int32_t axis : {kAxisLeftY, kAxisRightY}) {
    const AxisRow& row = rows[axis - 1];
    if (row.autoscale->isChecked()) {
      // SetAxisAutoscale takes no axis and acts on the selected one, so the selection is moved for
      // the call and then put back. SetAxisRange is given its axis and needs no such step.
      const int32_t selected = AxisSelect();
      SetAxisSelect(axis);
      SetAxisAutoscale(true);
      SetAxisSelect(selected);
    } else {
      SetAxisRange(axis, row.min->value(), row.max->value());
    }
  }
  // An empty name is ignored and the old one stays.
  if (!name->text().isEmpty()) SetName(name->text().toStdString());
}

void VXGraphics::PrintDisplay() {
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  QPainter painter(&printer);
  const QRect page = painter.viewport();
  const QImage picture = Render(size());
  // The window's picture is enlarged to the page with its shape kept: 600 x 300 on a page of 4800
  // x 6800 becomes 4800 x 2400, placed at the top left.
  const QSize fitted = picture.size().scaled(page.size(), Qt::KeepAspectRatio);
  painter.drawImage(QRect(page.topLeft(), fitted), picture);
}

void VXGraphics::CopyToClipboard() { QApplication::clipboard()->setImage(Render(size())); }

}  // namespace mv
