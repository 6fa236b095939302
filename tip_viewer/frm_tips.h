#ifndef MV_TIP_VIEWER_FRM_TIPS_H_
#define MV_TIP_VIEWER_FRM_TIPS_H_

#include <QWidget>

#include "common/string_table.h"
#include "tip_viewer/tips_model.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace mv {

// The tips window: a thin view over a TipsModel. It shows one tip at a time
// and stays on top of other windows. Captions are authored as string ids and
// replaced by the caller's localisation before the window is shown.
class FrmTips : public QWidget {
  Q_OBJECT

 public:
  // Loads the tips of `tips_file` into `model`, which must outlive the window,
  // and shows the tip whose number is `current` (the stored setting).
  FrmTips(TipsModel* model, const QString& tips_file, const QString& current,
          QWidget* parent = nullptr);

  // Puts in the texts of `table` at `lang_offset` (title and captions). Every
  // control takes the window's font, except the tip's caption, which keeps
  // its own larger one.
  void Localize(const StringTable& table, int lang_offset);

  // Shows the model's current tip: texts, number and enabled buttons.
  void ShowTip();

 signals:
  // Emitted once when the window closes. The program saves its settings when
  // its event loop has ended, whichever way it ended.
  void closing();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void createControls();
  QFont captionFont() const;
  void onTipNumberEdited(const QString& text);

  TipsModel* model_;
  QLabel* lblCaption_;
  QPlainTextEdit* txtTip_;
  QLabel* lblTipNumber_;
  QLineEdit* txtTipNumber_;
  QPushButton* cmdPrevious_;
  QPushButton* cmdNext_;
  QPushButton* cmdClose_;
  QCheckBox* chkShowAtStart_;
};

}  // namespace mv

#endif  // MV_TIP_VIEWER_FRM_TIPS_H_
