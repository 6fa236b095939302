#ifndef MV_COMMON_QT_LOCALIZE_WIDGETS_H_
#define MV_COMMON_QT_LOCALIZE_WIDGETS_H_

#include "common/localize.h"
#include "common/string_table.h"

class QWidget;

namespace mv {

// Windows are authored with string ids where their texts belong: a widget's
// id is its dynamic property "tag" (the window's too), a menu action's text
// starts with its id ("1001 &Open"), a tool tip or toolbar action tool tip is
// the id itself, a tab's id is its tab data, and a header section's id is its
// authored text. LocalizeForm reads these ids from `window` and its child
// widgets, menus, tool bars, tab bars and item-view headers, applies the
// localisation rules with the texts at `lang_offset`, and writes the texts
// back. Ids the table lacks leave their texts as authored. Afterwards every
// child widget has the window's font set as its own, also one authored with
// another font; a window that keeps a control's own font (a large caption)
// sets it again after this call.
void LocalizeForm(QWidget* window, const StringTable& table, int lang_offset);

// The same for a property page or dialog of a control library.
void LocalizePage(QWidget* page, const StringTable& table, int lang_offset);

// Sets the window icon of the program's edition, named by gIconName ("BBB"
// for the main edition, "AAA" for QLM). Unknown names leave the icon alone.
void SetFormIcon(QWidget* window, const char* icon_name);

}  // namespace mv

#endif  // MV_COMMON_QT_LOCALIZE_WIDGETS_H_
