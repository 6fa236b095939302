#ifndef MV_APP_SHELL_VIEW_KINDS_H_
#define MV_APP_SHELL_VIEW_KINDS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/document/document_host.h"

namespace mv {

// Every fact the program keeps of one kind of view, in one row: its type
// name, the section of its record in a configuration file, its title, how a
// record reaches its view (one view of the kind or a new one per record),
// the View or Insert menu's item, the view menus it shows when it becomes active, the
// context menus it pops up, whether Edit > Cut and Paste work for it, and
// the forwarded menu members it answers (the constants of menu_members.h).
// A view kind's logic answers exactly these members (HandleMenuCommand,
// HandleIndexedMenuCommand, MenuState). Only its maker is not here: the
// views stand above this library, so the program registers each kind's
// maker in its ViewRegistry (app/program/program_views.cpp).
struct ViewKind {
  std::string_view type_name;
  // The "Section" its view's record starts with ("WindowGfxView").
  const char* section = "";
  // Its title in English; a window shows it in the program's language.
  const char* title = "";
  // kCreateNew for a kind of which there may be several views (graphs,
  // numerics), each named apart; any other kind has one view at most, which
  // a record or its View menu item brings to the front. With
  // kLoadOnlyIfAvailable a record whose view cannot be made is skipped.
  ViewOpening opening = ViewOpening::kCreateOrActivate;
  // The View menu's item that opens it and is checked while it is open
  // (a kind with one view), or the Insert menu's item that adds a new view
  // of it (a kind with several); the other is empty.
  std::string_view view_item = {};
  std::string_view insert_item = {};
  // View menus (of ViewMenus()) it may show. With `own_menus` the view
  // decides by its selection which of them are shown.
  std::span<const char* const> menus = {};
  std::span<const char* const> popups = {};
  bool cut_paste = false;
  bool own_menus = false;
  std::span<const std::string_view> members = {};
};

// Whether there is at most one view of `kind`.
inline bool SingleInstance(const ViewKind& kind) {
  return kind.opening != ViewOpening::kCreateNew;
}

// Every kind of view the main window makes.
std::span<const ViewKind> ViewKinds();
// The kind of `type_name`; null for a type the main window does not know.
const ViewKind* FindViewKind(std::string_view type_name);
// The kind whose records carry `section`; null for a section no view keeps.
const ViewKind* FindViewKindOfRecord(std::string_view section);
// The record section of `type_name`'s kind; "-" for an unknown type.
const char* RecordSectionOf(std::string_view type_name);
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
