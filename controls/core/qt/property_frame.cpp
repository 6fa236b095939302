#include "controls/core/qt/property_frame.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace mv {

PropertyFrame::PropertyFrame(QWidget* owner, const QString& caption,
                             std::vector<std::shared_ptr<ControlObject>> objects)
    : QDialog(owner) {
  setWindowTitle(caption);
  tabs_ = new QTabWidget(this);
  if (!objects.empty() && objects.front() != nullptr) {
    for (const std::string& id : objects.front()->PropertyPageIds()) {
      PropertyPage* page = CreatePropertyPage(id, tabs_);
      if (page == nullptr) continue;
      page->SetObjects(objects);
      connect(page, &PropertyPage::DirtyChanged, this, &PropertyFrame::UpdateApply);
      tabs_->addTab(page, page->Title());
      pages_.push_back(page);
    }
  }
  ok_ = new QPushButton(tr("OK"), this);
  cancel_ = new QPushButton(tr("Cancel"), this);
  apply_ = new QPushButton(tr("Apply"), this);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, &PropertyFrame::OnOk);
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

void ShowPropertyFrame(QWidget* owner, const QString& caption,
                       std::vector<std::shared_ptr<ControlObject>> objects) {
  if (objects.empty()) return;
  PropertyFrame frame(owner, caption, std::move(objects));
  frame.move(0, 0);
  frame.exec();
}

}  // namespace mv
