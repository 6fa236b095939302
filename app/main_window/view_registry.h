#ifndef MV_APP_MAIN_WINDOW_VIEW_REGISTRY_H_
#define MV_APP_MAIN_WINDOW_VIEW_REGISTRY_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/main_window/app_dialogs.h"
#include "app/shell/document_view.h"
#include "app/shell/view_manager.h"

class QMdiArea;

namespace mv {

class FrmMain;

// Where a new view goes: the manager that lists it, the main window's MDI
// area, the main window (its menus and toolbar) and what dialogs reach. All
// outlive the view.
struct ViewPlace {
  ViewManager* manager = nullptr;
  QMdiArea* area = nullptr;
  FrmMain* window = nullptr;
  AppDialogContext context;
};

// Makes a view of one kind (logic and window), loaded but not shown; the
// window layer owns it. Null when it cannot be made now (the main window
// then shows a placeholder of the kind).
using ViewMaker = std::function<DocumentView*(const ViewPlace& place)>;

// The makers of the view kinds the program is built with, one per kind of
// view_kinds.h. A kind without a maker is shown as a placeholder that keeps
// its place in the configuration.
class ViewRegistry {
 public:
  // Registers (or replaces) the maker of a kind; false, and nothing
  // registered, for a type name that is not a view kind.
  bool Register(std::string_view type_name, ViewMaker make);
  // A new view of the kind; null when the kind has no maker or it made none.
  DocumentView* Make(std::string_view type_name, const ViewPlace& place) const;
  bool Has(std::string_view type_name) const;

 private:
  struct Entry {
    std::string type_name;
    ViewMaker make;
  };
  std::vector<Entry> makers_;
};

}  // namespace mv

#endif  // MV_APP_MAIN_WINDOW_VIEW_REGISTRY_H_
