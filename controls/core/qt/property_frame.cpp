/*
 * Assembles the property dialog: a tab for each page id of the first control that yields a page,
 * with every page given all the objects, and a row of buttons below. DirtyChanged from the pages
 * drives the Apply button. OK and Apply both go through ApplyPages, and OK closes the dialog once
 * that succeeds.
 */
#include "controls/core/qt/property_frame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "common/language.h"

namespace mv {
namespace {

// The frame's own buttons, as the platform names them in each interface
// language.
struct FrameButtonTexts {
  int32_t language_id;
  const char* ok;
  const char* cancel;
  const char* apply;
};
constexpr FrameButtonTexts kFrameButtons[] = {
    {kLanguageEnglish, "OK", "Cancel", "Apply"},
    {kLanguageGerman, "OK", "Abbrechen", "Übernehmen"},
    {kLanguageDutch, "OK", "Annuleren", "Toepassen"},
    {kLanguageFrench, "OK", "Annuler", "Appliquer"},
};

const FrameButtonTexts& ButtonTexts(int32_t language_id) {
  for (const FrameButtonTexts& texts : kFrameButtons) {
    if (texts.language_id == language_id) return texts;
  }
  // An unlisted language gets the first row, so English has to stay first in the table.
  return kFrameButtons[0];
}

}  // namespace

PropertyFrame::PropertyFrame(QWidget* owner, const QString& caption,
                             std::vector<std::shared_ptr<ControlObject>> objects,
                             int32_t language_id)
    : QDialog(owner) {
  setWindowTitle(caption);
  tabs_ = new QTabWidget(this);
  // Without a first control the dialog has no tabs, and OK accepts at once because ApplyPages has
  // nothing to write.
  if (!objects.empty() && objects.front() != nullptr) {
    for (const std::string& id : objects.front()->PropertyPageIds()) {
      PropertyPage* page = CreatePropertyPage(id, tabs_);
      if (page == nullptr) continue;
      // SetObjects comes before the connect, and the buttons do not exist yet: UpdateApply would
      // use apply_ while it is still null. The call at the end of the constructor sets the
      // button's first state.
      page->SetObjects(objects);
      connect(page, &PropertyPage::DirtyChanged, this, &PropertyFrame::UpdateApply);
      tabs_->addTab(page, page->Title());
      pages_.push_back(page);
    }
  }
  const FrameButtonTexts& texts = ButtonTexts(language_id);
  ok_ = new QPushButton(QString::fromUtf8(texts.ok), this);
  cancel_ = new QPushButton(QString::fromUtf8(texts.cancel), this);
  apply_ = new QPushButton(QString::fromUtf8(texts.apply), this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &PropertyFrame::OnOk);
  // Cancel just closes the dialog; values written by an earlier Apply stay in the controls.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, &PropertyFrame::OnApply);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  buttons->addWidget(apply_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  UpdateApply();
}

bool PropertyFrame::ApplyPages(std::string* error) {
  for (PropertyPage* page : pages_) {
    // Pages before the failing one are written and clean by then, so a retry passes over them and
    // resumes at the page that failed.
    if (!page->Apply(error)) return false;
  }
  return true;
}

void PropertyFrame::UpdateApply() {
  bool dirty = false;
  for (PropertyPage* page : pages_) dirty = dirty || page->IsDirty();
  apply_->setEnabled(dirty);
}

void PropertyFrame::OnOk() {
  std::string error;
  if (!ApplyPages(&error)) {
    QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
    return;
  }
  accept();
}

void PropertyFrame::OnApply() {
  std::string error;
  if (!ApplyPages(&error)) QMessageBox::warning(this, windowTitle(), QString::fromStdString(error));
}

bool ShowPropertyFrame(QWidget* owner, const QString& caption,
                       std::vector<std::shared_ptr<ControlObject>> objects, int32_t language_id) {
  if (objects.empty()) return false;
  PropertyFrame frame(owner, caption, std::move(objects), language_id);
  frame.move(0, 0);
  // exec blocks until the dialog closes. Escape and the window's close button reject it like
  // Cancel, so they give false too.
  return frame.exec() == QDialog::Accepted;
}

}  // namespace mv
