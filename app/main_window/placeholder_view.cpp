/*
 * Shows a label with the view kind's title in a child window and leaves closing and placement to
 * MdiView. The title set in the constructor is also the base from which SetUniqueName builds the
 * numbered caption.
 */
#include "app/main_window/placeholder_view.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QVBoxLayout>

#include "app/shell/view_kinds.h"

namespace mv {

PlaceholderView::PlaceholderView(const std::string& type_name, ViewManager* manager,
                                 QMdiArea* area)
    : MdiView(type_name, manager, area) {
  const ViewKind* kind = FindViewKind(type_name);
  // A type name with no known kind serves as its own title.
  const QString title = kind != nullptr ? QObject::tr(kind->title) : QString::fromStdString(type_name);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(title, this));
  sub_window()->setWindowTitle(title);
  sub_window()->resize(400, 300);
}

void PlaceholderView::StoreProperties(PropertyBag& bag) {
  StoreWindowProperties(bag, RecordSectionOf(TypeName()));
}

void PlaceholderView::LoadProperties(const PropertyBag& bag) { LoadWindowProperties(bag); }

// The names come enclosed in bars: with title "Plot" and "|Plot 1|Plot 3|" the result is "Plot 2".
// The bars keep "Plot 1" from matching inside "Plot 12". A second call would number the numbered
// title, giving "Plot 2 1".
void PlaceholderView::SetUniqueName(const std::string& names) {
  // The first "<title> n" that no other view of the kind carries.
  const QString base = sub_window()->windowTitle();
  for (int n = 1;; ++n) {
    const QString candidate = base + " " + QString::number(n);
    if (names.find("|" + candidate.toStdString() + "|") == std::string::npos) {
      sub_window()->setWindowTitle(candidate);
      return;
    }
  }
}

}  // namespace mv
