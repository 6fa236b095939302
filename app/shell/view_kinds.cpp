/*
 * Holds the constant table of view kinds and answers questions about it: which row belongs to a
 * type name or a record section, and whether a kind answers a menu member. The rows refer to the
 * member and menu arrays above them through spans, so a change to an array reaches the lookups and
 * the checks alike. Two checks compare the table with the menu tree and with a list of answered
 * members; they return the gaps as a list and change nothing.
 */
#include "app/shell/view_kinds.h"

#include <algorithm>

#include "app/shell/document_view.h"
#include "app/shell/menu_receivers.h"
#include "app/shell/menu_members.h"
#include "app/shell/menu_tree.h"

namespace mv {
namespace {

using namespace menu_member;

// The members each kind answers, one table per kind.
constexpr std::string_view kDeviceTreeMembers[] = {
    kCardTX2B,
    kCardTX4B,
    kCardTX4V,
    kCardEmpty,
    kChannels,
    kChannelModify,
    kChannelDelete,
    kChannelsBalance,
    kChannelsTare,
    kChannelsCalibrate,
    kChannelsMeasureSensor,
    kChannelsDynamicBalance,
    kChannelCopySettings,
    kChannelPasteSettings,
    kChannelSaveSettings,
    kChannelLoadSettings,
    kChannelSaveFlash,
    kChannelsLoadFlash,
    kChannelsLoadDefault,
    kDeviceProperties,
    kDeviceDelete,
    kDeviceStoreMeasurement,
    kDeviceSynchronizeTime,
    kDeviceCentralBalance,
    kDeviceCentralCalibrate,
    kDeviceCentralDynamicBalance,
    kDevicePeakActive,
    kDeviceResetPeak,
    kDeviceGetConfig,
    kDeviceLoadChannelFlash,
    kDeviceStoreAllChannelsFlash,
    kNodrexDevice,
    kNodrexDeviceProperties,
    kNodrexDeviceDelete,
    kPeakValueStart,
    kPeakValueStop,
    kDevicePeakActiveActive,
    kDeviceStoreMeasurementEnabled,
    kDeviceSynchronizeTimeEnabled,
};
// The Cut and Paste members go with the cut_paste flag in this kind's row:
// ForwardedItemsWithoutReceiver checks a flagged kind for both. Unlike the device tree and the
// channel table, this list has no kChannelDelete.
constexpr std::string_view kParameterGridMembers[] = {
    kChannels,
    kChannelModify,
    kChannelsBalance,
    kChannelsTare,
    kChannelsCalibrate,
    kChannelsMeasureSensor,
    kChannelsDynamicBalance,
    kChannelCopySettings,
    kChannelPasteSettings,
    kChannelSaveSettings,
    kChannelLoadSettings,
    kChannelSaveFlash,
    kChannelsLoadFlash,
    kChannelsLoadDefault,
    kEditCut,
    kEditCopy,
    kEditPaste,
};
// Hiding channels, showing them all and kCVActCol are answered by this kind alone. Dropping one of
// them here leaves its member with no receiver in the whole table.
constexpr std::string_view kChannelTableMembers[] = {
    kChannels,
    kChannelModify,
    kChannelDelete,
    kChannelsHide,
    kChannelsShowAll,
    kChannelsBalance,
    kChannelsTare,
    kChannelsCalibrate,
    kChannelsMeasureSensor,
    kChannelsDynamicBalance,
    kChannelCopySettings,
    kChannelPasteSettings,
    kChannelSaveSettings,
    kChannelLoadSettings,
    kChannelSaveFlash,
    kChannelsLoadFlash,
    kChannelsLoadDefault,
    kCVActCol,
};
// kEditCopy stands among the graph members because Edit > Copy belongs to the window's own menus
// and goes to whichever view is active.
constexpr std::string_view kGraphicsMembers[] = {
    kEditCopy,
    kFilePrint,
    kGfx,
    kGfxSettings,
    kGfxSelectChannels,
    kGfxZoomBack,
    kGfxZoomIn,
    kGfxZoomOut,
    kGfxClearGraph,
    kGfxMovingX,
    kGfxLeftAutoscale,
    kGfxRightAutoscale,
    kGfxShowDate,
    kGfxShowTitle,
    kGfxShowLegend,
    kGfxShowGrid,
    kGfxShowLogValuesOnly,
    kGfxConnectMeasurements,
    kGfxExportVisible,
};
constexpr std::string_view kNumericMembers[] = {
    kEditCopy,
    kFilePrint,
    kNumerics,
    kNumSettings,
    kNumSelectChannels,
    kNumDataInRows,
    kNumShowDateTime,
    kNumShowLogValuesOnly,
    kNumFastRefresh,
};
// Neither kEditCopy nor kFilePrint is listed, so AnswersMember gives false for both with this
// kind.
constexpr std::string_view kTripsMembers[] = {
    kTrips,
    kTripsSettings,
    kTripsSelectChannels,
    kTripsShowAsHistory,
    kTripsHideWithout,
    kTripsLogActive,
};

// The names in these lists are compared as text with the top-level names of the menu tree. A name
// that differs from the tree matches no menu, and the receiver check then treats that menu as one
// of the window's own.
constexpr const char* kDeviceTreeMenus[] = {"mnuNodrexDevice", "mnuDevice", "mnuChannels"};
constexpr const char* kDeviceTreePopups[] = {"mnuPopupCards"};
constexpr const char* kChannelMenus[] = {"mnuChannels"};
// Context menus are kept apart from the menu bar's, but the receiver check treats both lists
// alike.
constexpr const char* kChannelTablePopups[] = {"mnuCVActivation"};
constexpr const char* kGraphicsMenus[] = {"mnuGfx"};
constexpr const char* kNumericMenus[] = {"mnuNumerics"};
constexpr const char* kTripsMenus[] = {"mnuTrips"};

// Fields a row leaves out take the defaults of ViewKind: the bargraph row has no menus and no
// members, and opens as a kind with one view. The lookups return the first row that fits, so type
// names and sections must each be unique. Designated initialisers have to follow the order in
// which ViewKind declares its fields.
constexpr ViewKind kViewKinds[] = {
    {.type_name = kDeviceTreeView,
     .section = "WindowDeviceView",
     .title = "Device View",
     .view_item = "mnuViewDevices",
     .menus = kDeviceTreeMenus,
     .popups = kDeviceTreePopups,
     .own_menus = true,
     .members = kDeviceTreeMembers},
    {.type_name = kChannelTableView,
     .section = "WindowChannelView",
     .title = "Channel View",
     .view_item = "mnuViewChannels",
     .menus = kChannelMenus,
     .popups = kChannelTablePopups,
     .members = kChannelTableMembers},
    {.type_name = kLedView,
     .section = "WindowLEDs",
     .title = "Bargraph View",
     .view_item = "mnuViewLEDs"},
    {.type_name = kParameterGridView,
     .section = "WindowSettings",
     .title = "Settings View",
     .view_item = "mnuViewSettings",
     .menus = kChannelMenus,
     .cut_paste = true,
     .members = kParameterGridMembers},
    {.type_name = kTripsView,
     .section = "WindowSharedTripsView",
     .title = "Trips View",
     .view_item = "mnuViewTrips",
     .menus = kTripsMenus,
     .members = kTripsMembers},
    {.type_name = kControlPanelView,
     .section = "WindowQVNTView",
     .title = "Quovex NT Control",
     .opening = ViewOpening::kLoadOnlyIfAvailable,
     .view_item = "mnuViewQVNT"},
    {.type_name = kGraphicsView,
     .section = "WindowGfxView",
     .title = "Graph",
     .opening = ViewOpening::kCreateNew,
     .insert_item = "mnuInsertGraphics",
     .menus = kGraphicsMenus,
     .members = kGraphicsMembers},
    {.type_name = kNumericView,
     .section = "WindowNumView",
     .title = "Numerics",
     .opening = ViewOpening::kCreateNew,
     .insert_item = "mnuInsertNumerics",
     .menus = kNumericMenus,
     .members = kNumericMembers},
};

// `name` is a string_view, so the comparison is by characters and not by the address of the
// literal.
bool Contains(std::span<const char* const> names, std::string_view name) {
  return std::any_of(names.begin(), names.end(),
                     [name](const char* n) { return name == n; });
}

bool Answers(const ViewKind& kind, std::string_view member) {
  return std::find(kind.members.begin(), kind.members.end(), member) != kind.members.end();
}

}  // namespace

// The span refers to a constant table with static storage, so it stays valid for the whole run;
// the same holds for the row pointers the lookups return.
std::span<const ViewKind> ViewKinds() { return kViewKinds; }

const ViewKind* FindViewKind(std::string_view type_name) {
  for (const ViewKind& kind : kViewKinds) {
    if (kind.type_name == type_name) return &kind;
  }
  return nullptr;
}

// The match is exact and depends on upper and lower case: "WindowGfxView" finds the graph row,
// "windowgfxview" finds nothing.
const ViewKind* FindViewKindOfRecord(std::string_view section) {
  for (const ViewKind& kind : kViewKinds) {
    if (kind.section == section) return &kind;
  }
  return nullptr;
}

// No row uses "-" as its section, so the result for an unknown type leads FindViewKindOfRecord to
// null and not to a wrong kind.
const char* RecordSectionOf(std::string_view type_name) {
  const ViewKind* kind = FindViewKind(type_name);
  return kind != nullptr ? kind->section : "-";
}

bool AnswersMember(std::string_view type_name, std::string_view member) {
  const ViewKind* kind = FindViewKind(type_name);
  return kind != nullptr && Answers(*kind, member);
}

// Works in two passes: the first goes through the menu tree and asks for one receiver per
// forwarded item, the second asks each kind with cut_paste on its own. Only the kinds passed in
// are considered, so a caller can check a table other than kViewKinds.
std::vector<std::string> ForwardedItemsWithoutReceiver(std::span<const ViewKind> kinds) {
  std::vector<std::string> missing;
  std::string_view top;
  for (const MenuEntry& entry : MainMenuTree()) {
    // Relies on the order of the tree: a level 0 entry comes before its items, and its name holds
    // for the entries that follow until the next level 0 entry.
    if (entry.level == 0) top = entry.name;
    const std::string_view member = ForwardedMember(entry.name);
    // An empty member means that the item is not forwarded to a view, so it needs no receiver.
    if (member.empty()) continue;
    bool shown_by_a_kind = false;
    bool received = false;
    for (const ViewKind& kind : kinds) {
      // One answering kind among those that show the menu is enough. Three kinds list mnuChannels,
      // for example, and an item under it passes as soon as one of them has its member. A kind
      // that answers the member but does not show the menu does not count here.
      if (!Contains(kind.menus, top) && !Contains(kind.popups, top)) continue;
      shown_by_a_kind = true;
      received |= Answers(kind, member);
    }
    if (!shown_by_a_kind) {
      // An item of the window's own menus goes to whichever view is active.
      for (const ViewKind& kind : kinds) received |= Answers(kind, member);
    }
    if (!received) missing.push_back(std::string(entry.name) + " -> " + std::string(member));
  }
  // The first pass is content when a single kind answers Cut or Paste, so it would miss a second
  // flagged kind that does not. The type name in brackets tells these entries apart; an item no
  // kind answers can therefore be listed by both passes.
  for (const ViewKind& kind : kinds) {
    if (!kind.cut_paste) continue;
    for (const char* item : {"mnuEditCut", "mnuEditPaste"}) {
      const std::string_view member = ForwardedMember(item);
      if (!Answers(kind, member)) {
        missing.push_back(std::string(item) + " -> " + std::string(member) + " (" +
                          std::string(kind.type_name) + ")");
      }
    }
  }
  return missing;
}

// Checks in one direction only: members the table promises but `answered` lacks. A member in
// `answered` that the table does not have is not reported. An unknown type gives an empty list,
// the same result as a complete one, so the caller has to rule that case out itself.
std::vector<std::string_view> MembersWithoutReceiver(std::string_view type_name,
                                                     std::span<const std::string_view> answered) {
  std::vector<std::string_view> missing;
  const ViewKind* kind = FindViewKind(type_name);
  if (kind == nullptr) return missing;
  for (std::string_view member : kind->members) {
    if (std::find(answered.begin(), answered.end(), member) == answered.end()) {
      missing.push_back(member);
    }
  }
  return missing;
}

}  // namespace mv
