/*
 * Holds the main menu as one flat table and answers questions about it: which entry has a given
 * name, which member of the active view an item calls, and which menus go with a kind of view.
 * Nesting follows from order and level alone, so moving a row can move it into another menu.
 * ForwardedMember finds the entry, then tries the renames, the single forwarded items and the
 * forwarded menus in that order. The member names it builds are kept in static storage, so that
 * views of them can be handed out.
 */
#include "app/shell/menu_tree.h"

#include <array>
#include <string>

#include "app/shell/view_kinds.h"

namespace mv {
namespace {

// {level, name, string id, literal caption, shortcut, hidden, checkable}
constexpr MenuEntry kMenuTree[] = {
    {0, "mnuFile", 1000, "", "", false, false},
    {1, "mnuFileNew", 1001, "", "Ctrl+N", false, false},
    {1, "mnuFileOpen", 1002, "", "Ctrl+O", false, false},
    {1, "mnuFileClose", 1003, "", "", false, false},
    {1, "mnuFileBar0", 0, "", "", false, false},
    {1, "mnuFileSave", 1004, "", "Ctrl+S", false, false},
    {1, "mnuFileSaveAs", 1005, "", "", false, false},
    {1, "mnuFileBar1", 0, "", "", false, false},
    {1, "mnuFileExport", 1177, "", "", false, false},
    {1, "mnuFilePageSetup", 1008, "", "", true, false},
    {1, "mnuFilePrintPreview", 1009, "", "", true, false},
    {1, "mnuFilePrint", 1010, "", "", false, false},
    {1, "mnuGlobal1", 0, "", "", false, false},
    {1, "mnuGlobalLanguage", 1162, "", "", false, false},
    {2, "mnuGlobalLanguageDeutsch", 0, "&Deutsch", "", false, true},
    {2, "mnuGlobalLanguageEnglish", 0, "&English", "", false, true},
    {2, "mnuGlobalLanguageFrancais", 0, "&Français", "", false, true},
    {2, "mnuGlobalLanguageNederlands", 0, "&Nederlands", "", false, true},
    {1, "mnuFileMRU0", 0, "", "", true, false},
    {1, "mnuFileMRU1", 0, "(file)", "", true, false},
    {1, "mnuFileMRU2", 0, "(file)", "", true, false},
    {1, "mnuFileMRU3", 0, "(file)", "", true, false},
    {1, "mnuFileMRU4", 0, "(file)", "", true, false},
    {1, "mnuFileBar2", 0, "", "", false, false},
    {1, "mnuFileExit", 1012, "", "", false, false},
    {0, "mnuEdit", 1013, "", "", false, false},
    {1, "mnuEditUndo", 1014, "", "", true, false},
    {1, "mnuEditBar0", 0, "", "", true, false},
    {1, "mnuEditCut", 1015, "", "Ctrl+X", false, false},
    {1, "mnuEditCopy", 1016, "", "Ctrl+C", false, false},
    {1, "mnuEditPaste", 1017, "", "Ctrl+V", false, false},
    {1, "mnuEditPasteSpecial", 1018, "", "", true, false},
    {0, "mnuInsert", 1117, "", "", false, false},
    {1, "mnuAddDevice2", 1122, "", "", false, false},
    {1, "mnuAddNodrexDevice", 1201, "", "", false, false},
    {1, "mnuAddTR5120Device", 1303, "", "", false, false},
    {1, "mnuAddGantner", 1202, "", "", false, false},
    {1, "mnuAddEGate", 1289, "", "", false, false},
    {1, "mnuAddVirtualChan", 1290, "", "", false, false},
    {1, "mnuAddRosetteChannel", 1337, "", "", false, false},
    {1, "mnuInsertBar0", 0, "", "", false, false},
    {1, "mnuInsertGraphics", 1118, "", "", false, false},
    {1, "mnuInsertTrips", 1120, "", "", true, false},
    {1, "mnuInsertNumerics", 1121, "", "", false, false},
    {0, "mnuGlobal", 1115, "", "", false, false},
    {1, "mnuLoggingRules", 1203, "", "", false, false},
    {1, "mnuGlobalBar0", 0, "", "", false, false},
    {1, "mnuLoggingExtraction", 1204, "", "", false, false},
    {1, "mnuRetrieveManualLog", 1280, "", "", false, false},
    {1, "mnuManualLogName", 1279, "", "", false, false},
    {1, "mnuGlobalBar1", 0, "", "", false, false},
    {1, "mnuLoggingCleanArch", 1211, "", "", false, false},
    {1, "mnuQTripsSettings", 1347, "", "", false, false},
    {1, "mnuGlobalBar2", 0, "", "", false, false},
    {1, "mnuLoggingLoadstep", 1262, "", "F9", false, false},
    {1, "mnuLoggingStart", 1108, "", "F7", false, false},
    {1, "mnuLoggingStop", 1109, "", "F8", false, false},
    {1, "mnuGlobalBar3", 0, "", "", true, false},
    {0, "mnuNodrexDevice", 1205, "", "", true, false},
    {1, "mnuNodrexDeviceProperties", 1206, "", "", false, false},
    {1, "mnuNodrexDeviceDelete", 1097, "", "", false, false},
    {1, "mnuNodrexBar0", 0, "", "", false, false},
    {1, "mnuNodrexPeakValueStart", 1306, "", "", false, false},
    {1, "mnuNodrexPeakValueStop", 1307, "", "", false, false},
    {0, "mnuDevice", 1106, "", "", true, false},
    {1, "mnuDeviceProperties", 1098, "", "", false, false},
    {1, "mnuDeviceDelete", 1097, "", "", false, false},
    {1, "mnuDeviceBar0", 0, "", "", false, false},
    {1, "mnuDeviceStoreMeasurement", 1197, "", "", false, false},
    {1, "mnuDeviceSynchronizeTime", 1260, "", "", false, false},
    {1, "mnuDeviceBar1", 0, "", "", false, false},
    {1, "mnuDeviceCentralBalance", 1094, "", "", false, false},
    {1, "mnuDeviceCentralCalibrate", 1095, "", "", false, false},
    {1, "mnuDeviceCentralDynamicBalance", 1349, "", "", false, false},
    {1, "mnuDeviceBar2", 0, "", "", false, false},
    {1, "mnuDevicePeakActive", 1160, "", "", false, true},
    {1, "mnuDeviceResetPeak", 1161, "", "", false, false},
    {1, "mnuDeviceBar3", 0, "", "", false, false},
    {1, "mnuDeviceGetConfig", 1096, "", "", false, false},
    {1, "mnuDeviceLoadChannelFlash", 1093, "", "", false, false},
    {1, "mnuDeviceStoreAllChannelsFlash", 1092, "", "", false, false},
    {0, "mnuChannels", 1114, "", "", true, false},
    {1, "mnuChannelModify", 1070, "", "", false, false},
    {1, "mnuChannelDelete", 1097, "", "", false, false},
    {1, "mnuChannelsHide", 1351, "", "", false, false},
    {1, "mnuChannelsShowAll", 1352, "", "", false, false},
    {1, "mnuChannelsBar0", 0, "", "", false, false},
    {1, "mnuChannelsBalance", 1086, "", "", false, false},
    {1, "mnuChannelsTare", 1293, "", "", false, false},
    {1, "mnuChannelsCalibrate", 1087, "", "", false, false},
    {1, "mnuChannelsMeasureSensor", 1090, "", "", false, false},
    {1, "mnuChannelsDynamicBalance", 1350, "", "", false, false},
    {1, "mnuChannelsBar1", 0, "", "", false, false},
    {1, "mnuChannelCopySettings", 1072, "", "", false, false},
    {1, "mnuChannelPasteSettings", 1073, "", "", false, false},
    {1, "mnuChannelSaveSettings", 1074, "", "", false, false},
    {1, "mnuChannelLoadSettings", 1075, "", "", false, false},
    {1, "mnuChannelSaveFlash", 1091, "", "", false, false},
    {1, "mnuChannelsLoadFlash", 1089, "", "", false, false},
    {1, "mnuChannelsLoadDefault", 1088, "", "", false, false},
    {0, "mnuGfx", 1130, "", "", true, false},
    {1, "mnuGfxSettings", 1131, "", "", false, false},
    {1, "mnuGfxSelectChannels", 1132, "", "", false, false},
    {1, "mnuGfxBar0", 0, "", "", false, false},
    {1, "mnuGfxZoomBack", 1133, "", "", false, false},
    {1, "mnuGfxZoomIn", 1134, "", "", false, false},
    {1, "mnuGfxZoomOut", 1135, "", "", false, false},
    {1, "mnuGfxClearGraph", 1136, "", "", false, false},
    {1, "mnuGfxBar1", 0, "", "", false, false},
    {1, "mnuGfxMovingX", 1137, "", "", false, true},
    {1, "mnuGfxLeftAutoscale", 1138, "", "", false, true},
    {1, "mnuGfxRightAutoscale", 1139, "", "", false, true},
    {1, "mnuGfxBar2", 0, "", "", false, false},
    {1, "mnuGfxShowDate", 1140, "", "", false, true},
    {1, "mnuGfxShowTitle", 1141, "", "", false, true},
    {1, "mnuGfxShowLegend", 1142, "", "", false, true},
    {1, "mnuGfxShowGrid", 1143, "", "", false, true},
    {1, "mnuGfxShowLogValuesOnly", 1186, "", "", false, true},
    {1, "mnuGfxConnectMeasurements", 1261, "", "", false, true},
    {1, "mnuGfxBar3", 0, "", "", false, false},
    {1, "mnuGfxExportVisible", 1274, "", "", false, false},
    {0, "mnuTrips", 1144, "", "", true, false},
    {1, "mnuTripsSettings", 1145, "", "", false, false},
    {1, "mnuTripsSelectChannels", 1146, "", "", false, false},
    {1, "mnuTripsBar0", 0, "", "", false, false},
    {1, "mnuTripsShowAsHistory", 1147, "", "", false, true},
    {1, "mnuTripsHideWithout", 1148, "", "", false, true},
    {1, "mnuTripsLogActive", 1149, "", "", false, true},
    {0, "mnuNumerics", 1150, "", "", true, false},
    {1, "mnuNumSettings", 1151, "", "", false, false},
    {1, "mnuNumSelectChannels", 1152, "", "", false, false},
    {1, "mnuNumBar0", 0, "", "", false, false},
    {1, "mnuNumDataInRows", 1153, "", "", false, true},
    {1, "mnuNumShowDateTime", 1301, "", "", false, true},
    {1, "mnuNumShowLogValuesOnly", 1186, "", "", false, true},
    {1, "mnuNumFastRefresh", 1335, "", "", false, true},
    {0, "mnuView", 1019, "", "", false, false},
    {1, "mnuViewDevices", 1102, "", "", false, true},
    {1, "mnuViewChannels", 1103, "", "", false, true},
    {1, "mnuViewLEDs", 1181, "", "", false, true},
    {1, "mnuViewSettings", 1184, "", "", false, true},
    {1, "mnuViewTrips", 1207, "", "", false, true},
    {1, "mnuViewEvents", 1208, "", "", false, false},
    {1, "mnuViewQVNT", 1313, "", "", false, true},
    {1, "mnuViewBar0", 0, "", "", false, false},
    {1, "mnuViewToolbar", 1020, "", "", false, true},
    {1, "mnuViewStatusBar", 1021, "", "", false, true},
    {1, "mnuViewBar1", 0, "", "", false, false},
    {1, "mnuViewRefresh", 1022, "", "F5", false, false},
    {1, "mnuViewOptions", 1023, "", "", true, false},
    {0, "mnuWindow", 1024, "", "", false, false},
    {1, "mnuWindowNewWindow", 1025, "", "", true, false},
    {1, "mnuWindowBar0", 0, "", "", true, false},
    {1, "mnuWindowCascade", 1026, "", "", false, false},
    {1, "mnuWindowTileHorizontal", 1027, "", "", false, false},
    {1, "mnuWindowTileVertical", 1028, "", "", false, false},
    {1, "mnuWindowArrangeIcons", 1029, "", "", false, false},
    {0, "mnuHelp", 1030, "", "", false, false},
    {1, "mnuHelpHintdesk", 1245, "", "", false, false},
    {1, "mnuHelpNetwork0", 0, "", "", false, false},
    {1, "mnuHelpNetworkStatus", 1247, "", "", false, false},
    {1, "mnuHelpBar0", 0, "", "", false, false},
    {1, "mnuHelpContents", 1031, "", "", false, false},
    {1, "mnuHelpAbout", 1033, "", "", false, false},
    {0, "mnuPopupCards", 0, "Popup Menu Cards", "", true, false},
    {1, "mnuCardEmpty", 1071, "", "", false, false},
    {1, "mnuCardTX4B", 0, "TX&4B", "", false, false},
    {1, "mnuCardTX2B", 0, "TX&2B", "", false, false},
    {1, "mnuCardTX4V", 0, "TX4&V", "", false, false},
    {0, "mnuCVActivation", 0, "Popup CV Activation", "", true, false},
    {1, "mnuCVActCol1", 0, "col1", "", false, false},
    {1, "mnuCVActCol2", 0, "col2", "", false, false},
    {1, "mnuCVActCol3", 0, "col3", "", false, false},
    {1, "mnuCVActCol4", 0, "col4", "", false, false},
    {1, "mnuCVActCol5", 0, "col5", "", false, false},
    {1, "mnuCVActCol6", 0, "col6", "", false, false},
    {1, "mnuCVActCol7", 0, "col7", "", false, false},
    {1, "mnuCVActCol8", 0, "col8", "", false, false},
    {1, "mnuCVActCol9", 0, "col9", "", false, false},
    {1, "mnuCVActCol10", 0, "col10", "", false, false},
    {1, "mnuCVActCol11", 0, "col11", "", false, false},
    {1, "mnuCVActCol12", 0, "col12", "", false, false},
    {1, "mnuCVActCol13", 0, "col13", "", false, false},
    {1, "mnuCVActCol14", 0, "col14", "", false, false},
};

// Items forwarded under another member name than "<item>_Click".
struct Renamed {
  // Spelled exactly as in kMenuTree; ForwardedMember looks the item up there first, so a name
  // missing from the tree never gets as far as this table.
  std::string_view item;
  // The complete member name with its "_Click", returned as it stands without passing through
  // MemberName.
  std::string_view member;
};
// Without its entry "mnuQTripsSettings" would become "mnuQTripsSettings_Click", a name that
// menu_members.h does not have; with it, the item runs the same member as "mnuTripsSettings".
constexpr Renamed kRenamed[] = {
    {"mnuNodrexPeakValueStart", "mnuPeakValueStart_Click"},
    {"mnuNodrexPeakValueStop", "mnuPeakValueStop_Click"},
    {"mnuQTripsSettings", "mnuTripsSettings_Click"},
};

// Top menus whose items are all forwarded to the active view (the menu's
// own opening too, except the device menu's state queries).
constexpr std::string_view kForwardedMenus[] = {"mnuNodrexDevice", "mnuDevice",  "mnuChannels",
                                                "mnuGfx",          "mnuTrips",   "mnuNumerics",
                                                "mnuPopupCards",   "mnuCVActivation"};
// Forwarded items of the shell's own menus.
constexpr std::string_view kForwardedItems[] = {"mnuEditCut", "mnuEditCopy", "mnuEditPaste",
                                                "mnuFilePrint", "mnuQTripsSettings"};

// Mixes whole top menus such as "mnuEdit" with single items and bars of the File and View menus.
// The names have to match kMenuTree by hand, as nothing here checks them against it.
constexpr const char* kDocumentItems[] = {
    "mnuEdit",       "mnuInsert",     "mnuGlobal",     "mnuViewChannels", "mnuViewDevices",
    "mnuViewEvents", "mnuFileSave",   "mnuFileSaveAs", "mnuFileExport",   "mnuFileClose",
    "mnuViewTrips",  "mnuViewBar0",   "mnuFileBar0",   "mnuFileBar1",     "mnuFilePrint",
    "mnuViewLEDs",   "mnuViewSettings"};

// The forwarded menus without the two popup ones, "mnuPopupCards" and "mnuCVActivation". These six
// top menus are marked hidden in kMenuTree.
constexpr const char* kViewMenus[] = {"mnuNodrexDevice", "mnuDevice", "mnuChannels",
                                      "mnuGfx",          "mnuTrips",  "mnuNumerics"};

// The top menu that holds `item`; "" when none does.
std::string_view TopMenuOf(std::string_view item) {
  // Stays empty until the first level 0 row, which is the first row of the table.
  std::string_view top;
  for (const MenuEntry& entry : kMenuTree) {
    // Updated before the comparison below, so a top menu is its own answer: "mnuGfx" gives
    // "mnuGfx".
    if (entry.level == 0) top = entry.name;
    // The last top menu passed is the one that holds the item: "mnuGfxZoomIn" is met after
    // "mnuGfx" and before "mnuTrips", so the result is "mnuGfx".
    if (item == entry.name) return top;
  }
  return "";
}

// Members of the forwarded menus' items, kept alive as strings.
const std::string& MemberName(std::string_view item) {
  // One slot for each row of kMenuTree, at the same index. The array never grows or moves its
  // strings, so a reference to a slot stays valid until the program ends; a growing vector would
  // break the views handed out earlier. Slots are filled without a lock, so calls have to stay on
  // one thread.
  static std::array<std::string, std::size(kMenuTree)> names;
  for (size_t k = 0; k < std::size(kMenuTree); ++k) {
    if (item != kMenuTree[k].name) continue;
    // An empty slot means not built yet. A built name ends in "_Click" and so is never empty,
    // which means that a slot is written once and views of it are not disturbed later.
    if (names[k].empty()) {
      std::string name(item);
      // The column items form one array: the index travels as the argument.
      if (name.rfind("mnuCVActCol", 0) == 0) name = "mnuCVActCol";
      // Two examples: "mnuGfxZoomIn" is stored as "mnuGfxZoomIn_Click", and "mnuCVActCol14" is
      // first cut to "mnuCVActCol" and stored as "mnuCVActCol_Click". The fourteen column rows
      // each keep their own copy of that same text.
      names[k] = name + "_Click";
    }
    return names[k];
  }
  // Static as well, because the function returns a reference and a local string would be gone by
  // the time the caller reads it.
  static const std::string kNone;
  return kNone;
}

}  // namespace

// The span refers to the constant table itself, so it stays valid for the whole run and its rows
// keep the menu order.
std::span<const MenuEntry> MainMenuTree() { return kMenuTree; }

// The match is exact, including case. The pointer leads into the constant table, so the caller
// must not free it and may keep it; should a name occur twice, the first row would win.
const MenuEntry* FindMenuEntry(std::string_view name) {
  for (const MenuEntry& entry : kMenuTree) {
    if (name == entry.name) return &entry;
  }
  return nullptr;
}

// The result is "" for an item that is not forwarded, and Forward takes that as nothing to do.
// Otherwise the view refers to a literal or to a MemberName slot, so it outlives the call.
std::string_view ForwardedMember(std::string_view item) {
  const MenuEntry* entry = FindMenuEntry(item);
  // Separators have to be turned away here, since the menu test below accepts whatever lies under
  // a forwarded menu. "mnuDevice" is turned away because its opening is handled by state queries
  // instead of a command; its items still go on.
  if (entry == nullptr || entry->separator() || item == "mnuDevice") return "";
  // Renames come before the two general rules, which would build the plain "_Click" name.
  // "mnuQTripsSettings" is also in kForwardedItems and "mnuNodrexPeakValueStart" lies under a
  // forwarded menu, so a later check would give them the wrong member.
  for (const Renamed& renamed : kRenamed) {
    if (renamed.item == item) return renamed.member;
  }
  // These items sit in the File, Edit and Measurement menus, which are not forwarded as a whole,
  // so they have to be named one by one.
  for (std::string_view forwarded : kForwardedItems) {
    if (forwarded == item) return MemberName(item);
  }
  // A level 0 entry stands for itself, which lets a menu such as "mnuChannels" be forwarded when
  // it opens. For an item the menu that holds it decides: "mnuFileSave" leads to "mnuFile", which
  // is not in the list, and ends in "".
  const std::string_view top = entry->level == 0 ? item : TopMenuOf(item);
  for (std::string_view menu : kForwardedMenus) {
    if (menu != top) continue;
    // The context menus are popped up by the views; only their items act.
    const bool popup = top == "mnuPopupCards" || top == "mnuCVActivation";
    // "mnuPopupCards" gives "", while its item "mnuCardTX4B" gives "mnuCardTX4B_Click". The
    // explicit string_view matters: with a plain std::string beside "", the conditional would make
    // a temporary string and the returned view would point to freed memory.
    return popup && entry->level == 0 ? "" : std::string_view(MemberName(item));
  }
  // Reached by known entries outside the forwarded menus, such as "mnuFileOpen" or "mnuHelpAbout".
  return "";
}

// Combines the menus of a view kind with its cut and paste setting. The kind is looked up by its
// type name in view_kinds.h, so a new kind needs an entry there and no change here.
ActiveViewMenus MenusForView(std::string_view type_name) {
  const ViewKind* kind = FindViewKind(type_name);
  // An unknown type name gives a value-initialised result, so the caller needs no null check of
  // its own.
  if (kind == nullptr) return {};
  // A kind with its own menus gets an empty menu list and true in the last field; whatever
  // kind->menus holds is not passed on. The cut and paste setting is kept in both cases.
  if (kind->own_menus) return {{}, kind->cut_paste, true};
  return {kind->menus, kind->cut_paste, false};
}

// Both spans refer to constant arrays of this file, so callers may keep them. The names are plain
// C strings and have to be compared by content, not by pointer.
std::span<const char* const> DocumentMenuItems() { return kDocumentItems; }
std::span<const char* const> ViewMenus() { return kViewMenus; }

}  // namespace mv
