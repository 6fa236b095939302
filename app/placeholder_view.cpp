/*
 * Shows a view window that holds just its title as a label. One table maps the type name of a view
 * to its settings section and its title, so the constructor and StoreProperties go by the same
 * entry. Once the title is set, SetUniqueName adds a number to it to tell views of one kind apart.
 */
#include "app/placeholder_view.h"

#include <QLabel>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace mv {
namespace {

struct ViewKind {
  const char* type_name;
  const char* section;
  const char* title;
};

// Titles in English; the window shows them in the program's language.
constexpr ViewKind kViewKinds[] = {
    {kDeviceTreeView, "WindowDeviceView", "Device View"},
    {kChannelTableView, "WindowChannelView", "Channel View"},
    {kLedView, "WindowLEDs", "Bargraph View"},
    {kParameterGridView, "WindowSettings", "Settings View"},
    {kTripsView, "WindowSharedTripsView", "Trips View"},
    {kControlPanelView, "WindowQVNTView", "Quovex NT Control"},
    {kGraphicsView, "WindowGfxView", "Graph"},
    {kNumericView, "WindowNumView", "Numerics"},
};

// Compares the whole name, letter case included. The result points into the static table, so it
// stays valid; an unknown name gives null, which both callers turn into a fallback.
const ViewKind* Find(const std::string& type_name) {
  for (const ViewKind& kind : kViewKinds) {
    if (type_name == kind.type_name) return &kind;
  }
  return nullptr;
}

}  // namespace

std::string ViewSectionName(const std::string& type_name) {
  const ViewKind* kind = Find(type_name);
  return kind != nullptr ? kind->section : "-";
}

PlaceholderView::PlaceholderView(const std::string& type_name, ViewManager* manager,
                                 QMdiArea* area)
    : MdiView(type_name, manager, area) {
  const ViewKind* kind = Find(type_name);
  const QString title = kind != nullptr ? QObject::tr(kind->title) : QString::fromStdString(type_name);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(title, this));
  sub_window()->setWindowTitle(title);
  sub_window()->resize(400, 300);
}

void PlaceholderView::StoreProperties(PropertyBag& bag) {
  StoreWindowProperties(bag, ViewSectionName(TypeName()));
}

void PlaceholderView::LoadProperties(const PropertyBag& bag) { LoadWindowProperties(bag); }

// `names` holds the titles in use, each between bars. The bars make the match exact: with "|Graph
// 10|" taken, "Graph 1" is still free, and "|Graph 1|Graph 2|" leads to "Graph 3".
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
