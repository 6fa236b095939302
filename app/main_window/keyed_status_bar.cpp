/*
 * Builds a status bar from labels that are addressed by a string key. The bar keeps no list of its
 * own: the child widgets are the store, and adding, removing, reading and writing each start with
 * a search by key among them. Text goes down from the bar to the panel, while a mouse press comes
 * back up as a signal with the panel's key and current text. A panel keyed "ACT" paints itself,
 * and the others leave painting to QLabel.
 */
#include "app/main_window/keyed_status_bar.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/shell/menu_commands.h"

namespace mv {

StatusPanel::StatusPanel(const QString& key, QWidget* parent) : QLabel(parent), key_(key) {
  setObjectName("panel" + key);
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setMinimumWidth(key == "ACT" ? 140 : key == "TIME" ? 60 : 40);
}

void StatusPanel::SetPanelText(const QString& text) {
  text_ = text;
  if (key_ == "ACT") {
    // The text of "ACT" is not handed to QLabel, so the repaint must be asked for here, and the
    // panel's width does not grow with the text.
    update();
  } else {
    setText(text);
  }
}

void StatusPanel::setVisible(bool visible) {
  // The status bar hides "INFO" for a tip, but a change of the other panels
  // lays the bar out anew, and the new layout shows it again over the tip.
  const auto* bar = qobject_cast<const QStatusBar*>(parentWidget());
  if (visible && key_ == "INFO" && bar != nullptr && !bar->currentMessage().isEmpty()) return;
  QLabel::setVisible(visible);
}

void StatusPanel::mousePressEvent(QMouseEvent* event) {
  // Right and middle buttons both report false. The base handler still runs on this panel
  // afterwards, so a slot must not delete the panel directly.
  emit clicked(key_, event->button() == Qt::LeftButton);
  QLabel::mousePressEvent(event);
}

void StatusPanel::paintEvent(QPaintEvent* event) {
  if (key_ != "ACT") {
    QLabel::paintEvent(event);
    return;
  }
  QPainter painter(this);
  const QRect area = contentsRect().adjusted(0, 0, -1, -1);
  painter.fillRect(area, palette().button());
  drawFrame(&painter);
  // Without a blink source the phase counts as true. When no colour comes back, the panel stays as
  // filled and framed above, with no text.
  const std::optional<uint32_t> colour =
      ActivityPanelColour(text_.toStdString(), blink_ ? blink_() : true);
  if (!colour) return;
  painter.setPen(QColor::fromRgb(*colour));
  painter.drawText(area.adjusted(2, 0, -2, -1),
                   Qt::AlignRight | Qt::AlignBottom | Qt::TextSingleLine,
                   text_.mid(1));
}

KeyedStatusBar::KeyedStatusBar(QWidget* parent) : QStatusBar(parent) {
  setObjectName("sbStatusBar");
  setSizeGripEnabled(true);
}

StatusPanel* KeyedStatusBar::AddPanel(const QString& key) {
  // A duplicate key returns the panel already there, with its text and position unchanged.
  if (StatusPanel* existing = Panel(key)) return existing;
  auto* panel = new StatusPanel(key, this);
  connect(panel, &StatusPanel::clicked, this, [this, panel](const QString& k, bool left) {
    emit panelClicked(k, panel->panel_text(), left);
  });
  if (key == "INFO") {
    addWidget(panel, 1);
  } else {
    addPermanentWidget(panel);
  }
  // show() goes through the overridden setVisible, so an "INFO" panel added during a tip stays
  // hidden.
  panel->show();
  return panel;
}

void KeyedStatusBar::RemovePanel(const QString& key) {
  if (StatusPanel* panel = Panel(key)) {
    removeWidget(panel);
    // removeWidget only takes the panel out of the layout and hides it. Deleting it at once also
    // ends its connections and keeps later searches from finding it; pointers obtained earlier
    // become invalid.
    delete panel;
  }
}

StatusPanel* KeyedStatusBar::Panel(const QString& key) const {
  for (StatusPanel* panel : findChildren<StatusPanel*>()) {
    if (panel->key() == key) return panel;
  }
  return nullptr;
}

int KeyedStatusBar::PanelCount() const {
  return static_cast<int>(findChildren<StatusPanel*>().size());
}

void KeyedStatusBar::SetPanelText(const QString& key, const QString& text) {
  if (StatusPanel* panel = Panel(key)) panel->SetPanelText(text);
}

QString KeyedStatusBar::PanelText(const QString& key) const {
  StatusPanel* panel = Panel(key);
  return panel != nullptr ? panel->panel_text() : QString();
}

}  // namespace mv
