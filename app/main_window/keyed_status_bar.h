#ifndef MV_APP_MAIN_WINDOW_KEYED_STATUS_BAR_H_
#define MV_APP_MAIN_WINDOW_KEYED_STATUS_BAR_H_

#include <QLabel>
#include <QStatusBar>

#include <functional>
#include <string>

namespace mv {

// One panel of the keyed status bar. The panel keyed "ACT" draws its own
// text: the first character is the state, the rest is shown in the state's
// colour (see ActivityPanelColour), right-aligned at the bottom.
class StatusPanel : public QLabel {
  Q_OBJECT

 public:
  StatusPanel(const QString& key, QWidget* parent);
  const QString& key() const { return key_; }
  // The text as written, with the state character of "ACT".
  const QString& panel_text() const { return text_; }
  void SetPanelText(const QString& text);
  // The blink phase the "ACT" panel draws with.
  void SetBlinkSource(std::function<bool()> blink) { blink_ = std::move(blink); }
  // "INFO" stays hidden while the status bar shows a tip in its place.
  void setVisible(bool visible) override;

 signals:
  void clicked(const QString& key, bool left_button);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString key_;
  QString text_;
  std::function<bool()> blink_;
};

// The main window's status bar: panels addressed by key ("INFO", "TIME",
// "ACT", "GRP<n>"), added and removed at run time; a click on a panel is
// reported with its key.
class KeyedStatusBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit KeyedStatusBar(QWidget* parent);
  // Adds a panel at the end (a key already there is kept). "INFO" takes
  // the free width.
  StatusPanel* AddPanel(const QString& key);
  void RemovePanel(const QString& key);
  // nullptr for an unknown key.
  StatusPanel* Panel(const QString& key) const;
  int PanelCount() const;
  // Writes a panel's text; an unknown key is ignored.
  void SetPanelText(const QString& key, const QString& text);
  QString PanelText(const QString& key) const;

 signals:
  void panelClicked(const QString& key, const QString& text, bool left_button);
};

}  // namespace mv

#endif  // MV_APP_MAIN_WINDOW_KEYED_STATUS_BAR_H_
