// Every command a menu forwards reaches a view kind that answers it.
#include "app/shell/view_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/shell/document_view.h"
#include "app/shell/menu_members.h"
#include "app/shell/menu_receivers.h"
#include "app/shell/menu_tree.h"

namespace mv {
namespace {

TEST(ViewKindsTest, EveryForwardedMenuItemHasAReceiverInTheKindsShowingItsMenu) {
  const std::vector<std::string> missing = ForwardedItemsWithoutReceiver(ViewKinds());
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

TEST(ViewKindsTest, AKindThatLosesAMemberOrItsMenuFailsTheCheck) {
  const std::span<const ViewKind> all = ViewKinds();
  const ViewKind* graphics = FindViewKind(kGraphicsView);
  ASSERT_NE(nullptr, graphics);
  // The graph view without its zoom command: the item has no receiver.
  std::vector<std::string_view> fewer;
  for (std::string_view member : graphics->members) {
    if (member != menu_member::kGfxZoomIn) fewer.push_back(member);
  }
  std::vector<ViewKind> kinds(all.begin(), all.end());
  for (ViewKind& kind : kinds) {
    if (kind.type_name == kGraphicsView) kind.members = fewer;
  }
  EXPECT_EQ(std::vector<std::string>{"mnuGfxZoomIn -> mnuGfxZoomIn_Click"},
            ForwardedItemsWithoutReceiver(kinds));

  // A misspelt member in a kind's table answers nothing.
  constexpr std::string_view kMisspelt[] = {"mnuTripSettings_Click"};
  kinds.assign(all.begin(), all.end());
  for (ViewKind& kind : kinds) {
    if (kind.type_name == kTripsView) kind.members = kMisspelt;
  }
  const std::vector<std::string> missing = ForwardedItemsWithoutReceiver(kinds);
  EXPECT_NE(missing.end(), std::find(missing.begin(), missing.end(),
                                     "mnuQTripsSettings -> mnuTripsSettings_Click"));

  // A kind with Cut and Paste must answer both.
  kinds.assign(all.begin(), all.end());
  ViewKind leds = *FindViewKind(kLedView);
  leds.cut_paste = true;
  kinds.push_back(leds);
  EXPECT_EQ(2u, ForwardedItemsWithoutReceiver(kinds).size());
}

TEST(ViewKindsTest, EveryMemberAKindAnswersIsForwardedByAnItemOrAState) {
  // A member no item forwards is a misspelling the kind's view would wait for
  // in vain.
  constexpr std::string_view kStates[] = {menu_member::kDevicePeakActiveActive,
                                          menu_member::kDeviceStoreMeasurementEnabled,
                                          menu_member::kDeviceSynchronizeTimeEnabled};
  for (const ViewKind& kind : ViewKinds()) {
    for (std::string_view member : kind.members) {
      bool forwarded = std::find(std::begin(kStates), std::end(kStates), member) !=
                       std::end(kStates);
      for (const MenuEntry& entry : MainMenuTree()) {
        forwarded |= ForwardedMember(entry.name) == member;
      }
      EXPECT_TRUE(forwarded) << kind.type_name << ": " << member;
    }
  }
}

TEST(ViewKindsTest, ActiveViewMenusComeFromTheKinds) {
  EXPECT_TRUE(MenusForView(kDeviceTreeView).own_menus);
  EXPECT_TRUE(MenusForView(kDeviceTreeView).menus.empty());
  EXPECT_TRUE(MenusForView(kParameterGridView).cut_paste);
  EXPECT_TRUE(AnswersMember(kChannelTableView, menu_member::kCVActCol));
  EXPECT_FALSE(AnswersMember(kParameterGridView, menu_member::kChannelDelete));
  EXPECT_FALSE(AnswersMember("frmUnknown", menu_member::kChannels));
  EXPECT_EQ(nullptr, FindViewKind("frmUnknown"));
}

TEST(ViewKindsTest, EachKindKeepsItsRecordApartAndIsReachedFromAMenu) {
  std::vector<std::string_view> items;
  for (const ViewKind& kind : ViewKinds()) {
    // A record section shared by two kinds would reopen as the first.
    EXPECT_EQ(&kind, FindViewKindOfRecord(kind.section)) << kind.type_name;
    EXPECT_STRNE("", kind.title) << kind.type_name;
    // A kind with one view is opened and checked by its View menu item; one
    // with several gets a new view from its Insert menu item.
    const std::string_view item = SingleInstance(kind) ? kind.view_item : kind.insert_item;
    const std::string_view other = SingleInstance(kind) ? kind.insert_item : kind.view_item;
    const std::string_view menu = SingleInstance(kind) ? "mnuView" : "mnuInsert";
    EXPECT_TRUE(other.empty()) << kind.type_name << ": " << other;
    bool in_menu = false;
    std::string_view top;
    for (const MenuEntry& entry : MainMenuTree()) {
      if (entry.level == 0) top = entry.name;
      in_menu |= top == menu && !item.empty() && entry.name == item;
    }
    EXPECT_TRUE(in_menu) << kind.type_name << ": '" << item << "' in " << menu;
    EXPECT_EQ(items.end(), std::find(items.begin(), items.end(), item)) << item;
    items.push_back(item);
  }
  EXPECT_STREQ("WindowGfxView", RecordSectionOf(kGraphicsView));
  EXPECT_STREQ("-", RecordSectionOf("frmUnknown"));
  // The trips window of old files is no view's record.
  EXPECT_EQ(nullptr, FindViewKindOfRecord("WindowTripsView"));
  EXPECT_EQ(nullptr, FindViewKindOfRecord("-"));
}

// A view logic answering through a receiver table, as views do.
class TripsLogic {
 public:
  void Settings() { calls.push_back("settings"); }
  void History() { calls.push_back("history"); }
  std::vector<std::string> calls;
};
constexpr MenuReceiver<TripsLogic> kTripsReceivers[] = {
    {menu_member::kTripsSettings, &TripsLogic::Settings},
    {menu_member::kTripsShowAsHistory, &TripsLogic::History},
};

TEST(ViewKindsTest, AReceiverTableAnswersItsMembersAndNamesWhatItLacks) {
  TripsLogic logic;
  EXPECT_TRUE(
      AnswerMenuCommand<TripsLogic>(kTripsReceivers, logic, "mnuTripsShowAsHistory_Click"));
  EXPECT_FALSE(AnswerMenuCommand<TripsLogic>(kTripsReceivers, logic, "mnuGfxZoomIn_Click"));
  EXPECT_EQ(std::vector<std::string>{"history"}, logic.calls);
  const std::vector<std::string_view> answered = MembersOf<TripsLogic>(kTripsReceivers);
  EXPECT_EQ((std::vector<std::string_view>{menu_member::kTrips, menu_member::kTripsSelectChannels,
                                           menu_member::kTripsHideWithout,
                                           menu_member::kTripsLogActive}),
            MembersWithoutReceiver(kTripsView, answered));
}

}  // namespace
}  // namespace mv
