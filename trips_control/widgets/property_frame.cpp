/*
 * Builds the dialog that edits trips controls through three tabbed pages. The constructor hands
 * the controls to each page and wires the buttons; a page's Changed signal enables Apply, and
 * ApplyPages then runs the pages that report a change. Caption, button language and help language
 * come from the first control.
 */
#include "trips_control/widgets/property_frame.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QUrl>
#include <unistd.h>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "resources/strings/limtrak_strings.h"
#include "trips_control/help_file.h"
#include "trips_control/vx_trips.h"
#include "trips_control/widgets/property_pages.h"

namespace mv {

// The list must not be empty, because its first element is read at once.
TripsPropertyFrame::TripsPropertyFrame(const std::vector<VX_Trips*>& controls, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromStdString(controls.front()->Name()));
  const int offset = controls.front()->LanguageOffset();
  auto text = [offset](int id, const char* fallback) {
    return QString::fromUtf8(std::string(LoadResString(LimtrakStringTable(), id + offset)
                                             .value_or(fallback)).c_str());
  };
  tabs_ = new QTabWidget;
  pages_ = {new GeneralPageWidget, new ExternalAppPageWidget, new FontPageWidget};
  for (TripsPropertyPage* page : pages_) {
    // The objects are set before Changed is connected: apply_ is still null here, and a signal
    // sent while loading would reach it.
    page->SetObjects(controls);
    tabs_->addTab(page, page->windowTitle());
    connect(page, &TripsPropertyPage::Changed, this, [this] { apply_->setEnabled(true); });
  }
  ok_ = new QPushButton(text(1005, "&OK"));
  cancel_ = new QPushButton(text(1006, "&Cancel"));
  apply_ = new QPushButton(text(1008, "&Apply"));
  help_ = new QPushButton(text(1007, "&Help"));
  // Copied into the handler, so Help does not need the control again.
  const int32_t language = controls.front()->LanguageId();
  connect(help_, &QPushButton::clicked, this, [language] {
    const std::string page = ChooseHelpFile(SuiteDocDir(), language, [](const std::string& path) {
      return ::access(path.c_str(), R_OK) == 0;
    });
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(page)));
  });
  apply_->setEnabled(false);
  ok_->setDefault(true);
  connect(ok_, &QPushButton::clicked, this, [this] {
    ApplyPages();
    accept();
  });
  // Cancel only closes the dialog; what Apply wrote before stays.
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(apply_, &QPushButton::clicked, this, &TripsPropertyFrame::ApplyPages);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (QPushButton* b : {ok_, cancel_, apply_, help_}) buttons->addWidget(b);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
}

// Index 0 is the general page, 1 the external application, 2 the font; other values throw
// std::out_of_range.
TripsPropertyPage* TripsPropertyFrame::page(int index) const {
  return pages_.at(static_cast<size_t>(index));
}

void TripsPropertyFrame::ApplyPages() {
  for (TripsPropertyPage* page : pages_) {
    if (page->changed()) page->Apply();
  }
  apply_->setEnabled(false);
}

}  // namespace mv
