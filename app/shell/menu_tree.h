#ifndef MV_APP_SHELL_MENU_TREE_H_
#define MV_APP_SHELL_MENU_TREE_H_

#include <span>
#include <string_view>

namespace mv {

// One entry of the main window's menu bar, in a flat list in menu order:
// level 0 is a top menu, level 1 an item of it, level 2 an item of a
// submenu (the item of level 1 just before it).
struct MenuEntry {
  int level = 1;
  // The object name ("mnuFileNew"); separators may have none ("").
  const char* name = "";
  // The string id of the caption; 0 for a literal caption.
  int string_id = 0;
  // The literal caption (string_id 0), or "" for a separator.
  const char* caption = "";
  // "Ctrl+N", "F5", or "".
  const char* shortcut = "";
  // Invisible after the window loaded (shown later by the document, the
  // active view or the recent-file list, or never).
  bool hidden = false;
  bool checkable = false;
  bool separator() const { return string_id == 0 && caption[0] == '\0'; }
};

// The whole menu bar of the main window, also the view menus and the two
// context menus that views pop up.
std::span<const MenuEntry> MainMenuTree();

// The entry named `name`; nullptr when there is none.
const MenuEntry* FindMenuEntry(std::string_view name);

// The member of the active view a menu item's command is forwarded to
// ("mnuGfxZoomIn_Click"); "" for an item that is not forwarded. Menus whose
// opening is forwarded are named by the menu ("mnuGfx").
std::string_view ForwardedMember(std::string_view item);

// The items that are shown only while a configuration is open, in the
// order they are switched.
std::span<const char* const> DocumentMenuItems();

// The view menus the active view shows or hides.
std::span<const char* const> ViewMenus();

// What a view of `type_name` shows when it becomes active: its view menus
// (of ViewMenus()) and whether Edit > Cut and Paste work. The device tree
// decides its menus by its selected node: `own_menus` is then set and
// `menus` is empty.
struct ActiveViewMenus {
  std::span<const char* const> menus;
  bool cut_paste = false;
  bool own_menus = false;
};
ActiveViewMenus MenusForView(std::string_view type_name);

}  // namespace mv

#endif  // MV_APP_SHELL_MENU_TREE_H_
