#ifndef MV_APP_SHELL_VIEW_KINDS_H_
#define MV_APP_SHELL_VIEW_KINDS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// What the main window knows of one kind of view: the view menus it shows
// when it becomes active, the context menus it pops up, whether Edit > Cut
// and Paste work for it, and the forwarded menu members it answers (the
// constants of menu_members.h). A view kind's logic answers exactly these
// members (HandleMenuCommand, HandleIndexedMenuCommand, MenuState).
struct ViewKind {
  std::string_view type_name;
  // View menus (of ViewMenus()) it may show. With `own_menus` the view
  // decides by its selection which of them are shown.
  std::span<const char* const> menus;
  std::span<const char* const> popups;
  bool cut_paste = false;
  bool own_menus = false;
  std::span<const std::string_view> members;
};

// Every kind of view the main window makes, in the View menu's order.
std::span<const ViewKind> ViewKinds();
// The kind of `type_name`; null for a type the main window does not know.
const ViewKind* FindViewKind(std::string_view type_name);
// Whether a view of `type_name` answers `member`.
bool AnswersMember(std::string_view type_name, std::string_view member);

// The menu items whose forwarded member no kind answers among the kinds
// that show the item's menu (any kind for the items of the window's own
// menus, such as Edit > Copy), and those of a kind with Cut and Paste
// that does not answer them; "item -> member" each. Empty when every
// forwarded item has a receiver.
std::vector<std::string> ForwardedItemsWithoutReceiver(std::span<const ViewKind> kinds);

}  // namespace mv

#endif  // MV_APP_SHELL_VIEW_KINDS_H_
