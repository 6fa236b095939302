/*
 * Gives the member names that pass between the window's menus and the active view, as string
 * constants shared by both sides. A command name is in most cases the menu item's name with
 * "_Click" added, which is how menu_tree.cpp builds it, so the spelling here has to match that
 * result exactly. MenuCommands::Forward hands the name to the view, and a name the view does not
 * know is simply not answered. The three state queries at the end take another path:
 * DeviceMenuOpens asks for them directly, without a lookup by item.
 */
#ifndef MV_APP_SHELL_MENU_MEMBERS_H_
#define MV_APP_SHELL_MENU_MEMBERS_H_

#include <string_view>

// The members of the active view that the main window's menus call, named
// once: a view answers a command by the constant, never by a text of its
// own. ForwardedMember (menu_tree.h) gives the member of a menu item;
// view_kinds.h lists which view kinds answer which.
namespace mv::menu_member {

// Commands (no arguments; kCVActCol takes the column item's index).
inline constexpr std::string_view kCardTX2B = "mnuCardTX2B_Click";
inline constexpr std::string_view kCardTX4B = "mnuCardTX4B_Click";
inline constexpr std::string_view kCardTX4V = "mnuCardTX4V_Click";
// The card members come from the items of "mnuPopupCards". That menu has no member of its own,
// because ForwardedMember returns "" for the popup itself.
inline constexpr std::string_view kCardEmpty = "mnuCardEmpty_Click";
// Belongs to a top menu, not to an item in it: ForwardedMember gives "mnuChannels" a member as
// well, so the view can be told of the menu itself.
inline constexpr std::string_view kChannels = "mnuChannels_Click";
inline constexpr std::string_view kChannelModify = "mnuChannelModify_Click";
inline constexpr std::string_view kChannelDelete = "mnuChannelDelete_Click";
inline constexpr std::string_view kChannelsHide = "mnuChannelsHide_Click";
inline constexpr std::string_view kChannelsShowAll = "mnuChannelsShowAll_Click";
inline constexpr std::string_view kChannelsBalance = "mnuChannelsBalance_Click";
inline constexpr std::string_view kChannelsTare = "mnuChannelsTare_Click";
inline constexpr std::string_view kChannelsCalibrate = "mnuChannelsCalibrate_Click";
inline constexpr std::string_view kChannelsMeasureSensor = "mnuChannelsMeasureSensor_Click";
inline constexpr std::string_view kChannelsDynamicBalance = "mnuChannelsDynamicBalance_Click";
inline constexpr std::string_view kChannelCopySettings = "mnuChannelCopySettings_Click";
inline constexpr std::string_view kChannelPasteSettings = "mnuChannelPasteSettings_Click";
inline constexpr std::string_view kChannelSaveSettings = "mnuChannelSaveSettings_Click";
inline constexpr std::string_view kChannelLoadSettings = "mnuChannelLoadSettings_Click";
inline constexpr std::string_view kChannelSaveFlash = "mnuChannelSaveFlash_Click";
inline constexpr std::string_view kChannelsLoadFlash = "mnuChannelsLoadFlash_Click";
inline constexpr std::string_view kChannelsLoadDefault = "mnuChannelsLoadDefault_Click";
// Shared by the items "mnuCVActCol1" to "mnuCVActCol14", whose numbers are cut off when the member
// is built. Forward compares with this constant to choose HandleIndexedMenuCommand, so a view gets
// the column through the index and not through the name.
inline constexpr std::string_view kCVActCol = "mnuCVActCol_Click";
// The device menu has no "mnuDevice_Click" beside its item members: ForwardedMember returns "" for
// the menu itself, and its opening is served by the state queries below.
inline constexpr std::string_view kDeviceProperties = "mnuDeviceProperties_Click";
inline constexpr std::string_view kDeviceDelete = "mnuDeviceDelete_Click";
inline constexpr std::string_view kDeviceStoreMeasurement = "mnuDeviceStoreMeasurement_Click";
inline constexpr std::string_view kDeviceSynchronizeTime = "mnuDeviceSynchronizeTime_Click";
inline constexpr std::string_view kDeviceCentralBalance = "mnuDeviceCentralBalance_Click";
inline constexpr std::string_view kDeviceCentralCalibrate = "mnuDeviceCentralCalibrate_Click";
inline constexpr std::string_view kDeviceCentralDynamicBalance =
    "mnuDeviceCentralDynamicBalance_Click";
// Runs the command, whereas kDevicePeakActiveActive asks for its state; the two names differ just
// in the suffix, "_Click" against "_Active".
inline constexpr std::string_view kDevicePeakActive = "mnuDevicePeakActive_Click";
inline constexpr std::string_view kDeviceResetPeak = "mnuDeviceResetPeak_Click";
inline constexpr std::string_view kDeviceGetConfig = "mnuDeviceGetConfig_Click";
inline constexpr std::string_view kDeviceLoadChannelFlash = "mnuDeviceLoadChannelFlash_Click";
inline constexpr std::string_view kDeviceStoreAllChannelsFlash =
    "mnuDeviceStoreAllChannelsFlash_Click";
// Like kChannels, the member of a top menu itself; the item members follow it.
inline constexpr std::string_view kNodrexDevice = "mnuNodrexDevice_Click";
inline constexpr std::string_view kNodrexDeviceProperties = "mnuNodrexDeviceProperties_Click";
inline constexpr std::string_view kNodrexDeviceDelete = "mnuNodrexDeviceDelete_Click";
// The menu items behind these two are "mnuNodrexPeakValueStart" and "mnuNodrexPeakValueStop". The
// rename table in menu_tree.cpp drops the "Nodrex" part, so adding "_Click" to the item name would
// not give this text.
inline constexpr std::string_view kPeakValueStart = "mnuPeakValueStart_Click";
inline constexpr std::string_view kPeakValueStop = "mnuPeakValueStop_Click";
inline constexpr std::string_view kEditCut = "mnuEditCut_Click";
// A view that does not answer this member gets a picture of itself copied instead, so answering it
// means taking over the whole copy.
inline constexpr std::string_view kEditCopy = "mnuEditCopy_Click";
inline constexpr std::string_view kEditPaste = "mnuEditPaste_Click";
// Works like kEditCopy: a view that leaves it unanswered is printed as a picture.
inline constexpr std::string_view kFilePrint = "mnuFilePrint_Click";
inline constexpr std::string_view kGfx = "mnuGfx_Click";
inline constexpr std::string_view kGfxSettings = "mnuGfxSettings_Click";
inline constexpr std::string_view kGfxSelectChannels = "mnuGfxSelectChannels_Click";
inline constexpr std::string_view kGfxZoomBack = "mnuGfxZoomBack_Click";
inline constexpr std::string_view kGfxZoomIn = "mnuGfxZoomIn_Click";
inline constexpr std::string_view kGfxZoomOut = "mnuGfxZoomOut_Click";
inline constexpr std::string_view kGfxClearGraph = "mnuGfxClearGraph_Click";
inline constexpr std::string_view kGfxMovingX = "mnuGfxMovingX_Click";
inline constexpr std::string_view kGfxLeftAutoscale = "mnuGfxLeftAutoscale_Click";
inline constexpr std::string_view kGfxRightAutoscale = "mnuGfxRightAutoscale_Click";
inline constexpr std::string_view kGfxShowDate = "mnuGfxShowDate_Click";
inline constexpr std::string_view kGfxShowTitle = "mnuGfxShowTitle_Click";
inline constexpr std::string_view kGfxShowLegend = "mnuGfxShowLegend_Click";
inline constexpr std::string_view kGfxShowGrid = "mnuGfxShowGrid_Click";
inline constexpr std::string_view kGfxShowLogValuesOnly = "mnuGfxShowLogValuesOnly_Click";
inline constexpr std::string_view kGfxConnectMeasurements = "mnuGfxConnectMeasurements_Click";
inline constexpr std::string_view kGfxExportVisible = "mnuGfxExportVisible_Click";
inline constexpr std::string_view kNumerics = "mnuNumerics_Click";
inline constexpr std::string_view kNumSettings = "mnuNumSettings_Click";
inline constexpr std::string_view kNumSelectChannels = "mnuNumSelectChannels_Click";
inline constexpr std::string_view kNumDataInRows = "mnuNumDataInRows_Click";
inline constexpr std::string_view kNumShowDateTime = "mnuNumShowDateTime_Click";
inline constexpr std::string_view kNumShowLogValuesOnly = "mnuNumShowLogValuesOnly_Click";
inline constexpr std::string_view kNumFastRefresh = "mnuNumFastRefresh_Click";
inline constexpr std::string_view kTrips = "mnuTrips_Click";
// Reached in three ways: from "mnuTripsSettings", from "mnuQTripsSettings" through the rename
// table, and from MenuCommands::TripsSettings, which spells the text out itself. A change of the
// text has to be made there too.
inline constexpr std::string_view kTripsSettings = "mnuTripsSettings_Click";
inline constexpr std::string_view kTripsSelectChannels = "mnuTripsSelectChannels_Click";
inline constexpr std::string_view kTripsShowAsHistory = "mnuTripsShowAsHistory_Click";
inline constexpr std::string_view kTripsHideWithout = "mnuTripsHideWithout_Click";
inline constexpr std::string_view kTripsLogActive = "mnuTripsLogActive_Click";

// The device menu's state queries (Boolean, no arguments).
inline constexpr std::string_view kDevicePeakActiveActive = "mnuDevicePeakActive_Active";
// The "_Enabled" answers go to the item's enabled state, while the "_Active" one above sets a
// check mark.
inline constexpr std::string_view kDeviceStoreMeasurementEnabled =
    "mnuDeviceStoreMeasurement_Enabled";
inline constexpr std::string_view kDeviceSynchronizeTimeEnabled =
    "mnuDeviceSynchronizeTime_Enabled";

}  // namespace mv::menu_member

#endif  // MV_APP_SHELL_MENU_MEMBERS_H_
