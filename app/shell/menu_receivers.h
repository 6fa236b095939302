#ifndef MV_APP_SHELL_MENU_RECEIVERS_H_
#define MV_APP_SHELL_MENU_RECEIVERS_H_

#include <span>
#include <string_view>
#include <vector>

namespace mv {

// One forwarded menu member a view's logic answers (a constant of
// menu_members.h) and the member function that answers it. A view keeps
// one table of these and answers HandleMenuCommand through it:
//
//   constexpr MenuReceiver<GraphicsView> kReceivers[] = {
//       {menu_member::kGfxZoomIn, &GraphicsView::ZoomIn}, ...};
//   bool GraphicsView::HandleMenuCommand(std::string_view member) {
//     return AnswerMenuCommand(kReceivers, *this, member);
//   }
template <typename Logic>
struct MenuReceiver {
  std::string_view member;
  void (Logic::*answer)();
};

// Runs the receiver of `member`; false when the table has none.
template <typename Logic>
bool AnswerMenuCommand(std::span<const MenuReceiver<Logic>> receivers, Logic& logic,
                       std::string_view member) {
  for (const MenuReceiver<Logic>& receiver : receivers) {
    if (receiver.member != member) continue;
    (logic.*receiver.answer)();
    return true;
  }
  return false;
}

// The members of the table, for MembersWithoutReceiver.
template <typename Logic>
std::vector<std::string_view> MembersOf(std::span<const MenuReceiver<Logic>> receivers) {
  std::vector<std::string_view> members;
  for (const MenuReceiver<Logic>& receiver : receivers) members.push_back(receiver.member);
  return members;
}

// The members the view kind `type_name` answers (view_kinds.h) that are not
// in `answered`; a view's test expects none.
std::vector<std::string_view> MembersWithoutReceiver(std::string_view type_name,
                                                     std::span<const std::string_view> answered);

}  // namespace mv

#endif  // MV_APP_SHELL_MENU_RECEIVERS_H_
