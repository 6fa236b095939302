/*
 * Shows the current tip of a TipsModel in a window and turns clicks and typing into calls on that
 * model. A handler that changes the tip updates the model first and then calls ShowTip, which
 * copies the model's view into the controls, so the position and its limits live in the model
 * alone. Construction has a fixed order: the controls must exist and the tips be loaded before
 * ShowTip first runs.
 */
#include "tip_viewer/frm_tips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/localize_widgets.h"

namespace mv {

FrmTips::FrmTips(TipsModel* model, const QString& tips_file, const QString& current,
                 QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint), model_(model) {
  setObjectName("frmTips");
  // Authored with string ids as tags; localisation puts in the texts.
  setWindowTitle("1000");
  setProperty("tag", "1000");
  createControls();
  model_->LoadTips(tips_file.toStdString());
  // Must follow LoadTips, which resets the current tip and sets the count that the stored number
  // is clamped to: a stored "9" with five tips loaded shows tip 5.
  model_->SetCurrentFromText(current.toStdString());
  ShowTip();
}

void FrmTips::createControls() {
  lblCaption_ = new QLabel(this);
  lblCaption_->setObjectName("lblCaption");
  lblCaption_->setFont(captionFont());
  lblCaption_->setWordWrap(true);

  txtTip_ = new QPlainTextEdit(this);
  txtTip_->setObjectName("txtTip");
  txtTip_->setReadOnly(true);
  txtTip_->setMinimumSize(360, 120);

  lblTipNumber_ = new QLabel("1001", this);
  lblTipNumber_->setProperty("tag", "1001");
  lblTipNumber_->setObjectName("lblTipNumber");
  txtTipNumber_ = new QLineEdit(this);
  txtTipNumber_->setObjectName("txtTipNumber");
  txtTipNumber_->setMaximumWidth(60);
  lblTipNumber_->setBuddy(txtTipNumber_);

  cmdPrevious_ = new QPushButton("1003", this);
  cmdPrevious_->setProperty("tag", "1003");
  cmdPrevious_->setObjectName("cmdPrevious");
  cmdNext_ = new QPushButton("1004", this);
  cmdNext_->setProperty("tag", "1004");
  cmdNext_->setObjectName("cmdNext");
  cmdClose_ = new QPushButton("1005", this);
  cmdClose_->setProperty("tag", "1005");
  cmdClose_->setObjectName("cmdClose");
  chkShowAtStart_ = new QCheckBox("1002", this);
  chkShowAtStart_->setProperty("tag", "1002");
  chkShowAtStart_->setObjectName("chkShowAtStart");

  auto* number_row = new QHBoxLayout;
  number_row->addWidget(lblTipNumber_);
  number_row->addWidget(txtTipNumber_);
  number_row->addStretch();
  number_row->addWidget(chkShowAtStart_);

  auto* button_row = new QHBoxLayout;
  button_row->addWidget(cmdPrevious_);
  button_row->addWidget(cmdNext_);
  button_row->addStretch();
  button_row->addWidget(cmdClose_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblCaption_);
  // The stretch of 1 gives the spare height to the tip's text when the window grows.
  layout->addWidget(txtTip_, 1);
  layout->addLayout(number_row);
  layout->addLayout(button_row);

  connect(cmdNext_, &QPushButton::clicked, this, [this] { model_->Next(); ShowTip(); });
  connect(cmdPrevious_, &QPushButton::clicked, this, [this] { model_->Previous(); ShowTip(); });
  connect(cmdClose_, &QPushButton::clicked, this, &QWidget::close);
  // textEdited fires for the user's typing only, so ShowTip setting the
  // number never comes back here.
  connect(txtTipNumber_, &QLineEdit::textEdited, this, &FrmTips::onTipNumberEdited);
  // Uses clicked, not toggled: ShowTip's setChecked would emit toggled and write the model's own
  // value back to it.
  connect(chkShowAtStart_, &QCheckBox::clicked, this,
          [this](bool checked) { model_->SetShowAtStart(checked); });
}

QFont FrmTips::captionFont() const {
  QFont caption_font = font();
  // Qt reports a point size of -1 for a font set in pixels, so that case scales the pixel size in
  // whole numbers: 10 points become 15, 13 pixels become 19.
  if (caption_font.pointSizeF() > 0) {
    caption_font.setPointSizeF(caption_font.pointSizeF() * 1.5);
  } else {
    caption_font.setPixelSize(caption_font.pixelSize() * 3 / 2);
  }
  caption_font.setBold(true);
  return caption_font;
}

void FrmTips::Localize(const StringTable& table, int lang_offset) {
  LocalizeForm(this, table, lang_offset);
  // Runs after LocalizeForm, which gives the label the window's font. The size is computed from
  // the window's font, not the label's, so repeated calls do not enlarge it further.
  lblCaption_->setFont(captionFont());
}

void FrmTips::onTipNumberEdited(const QString& text) {
  model_->SetCurrentFromText(text.toStdString());
  // Read before ShowTip, because its setText moves the cursor to the end.
  const int cursor = txtTipNumber_->cursorPosition();
  ShowTip();
  // Keep typing natural: leave what the user typed while it names the tip,
  // and an emptied field empty so a new number can be typed.
  if (text.trimmed().isEmpty() || text.trimmed() == QString::number(model_->current())) {
    txtTipNumber_->setText(text);
    txtTipNumber_->setCursorPosition(cursor);
  }
}

void FrmTips::ShowTip() {
  const TipsModel::View view = model_->CurrentView();
  cmdPrevious_->setEnabled(view.previous_enabled);
  cmdNext_->setEnabled(view.next_enabled);
  txtTipNumber_->setText(QString::number(view.number));
  lblCaption_->setText(QString::fromStdString(view.caption));
  txtTip_->setPlainText(QString::fromStdString(view.text));
  chkShowAtStart_->setChecked(view.show_at_start);
}

void FrmTips::closeEvent(QCloseEvent* event) {
  emit closing();
  event->accept();
}

}  // namespace mv
