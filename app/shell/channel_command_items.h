#ifndef MV_APP_SHELL_CHANNEL_COMMAND_ITEMS_H_
#define MV_APP_SHELL_CHANNEL_COMMAND_ITEMS_H_

#include "app/document/channel_command_codes.h"

namespace mv {

// The channel menu's item each allowed channel command enables: a view that
// offers the channel menu on its selection (the channel table, the settings
// view) enables these by ChannelsAllowedCommands.
struct ChannelCommandItem {
  ChannelCommand code;
  const char* item;
};
inline constexpr ChannelCommandItem kChannelCommandItems[] = {
    {kCmdBalance, "mnuChannelsBalance"},
    {kCmdTare, "mnuChannelsTare"},
    {kCmdCalibrate, "mnuChannelsCalibrate"},
    {kCmdMeasureSensor, "mnuChannelsMeasureSensor"},
    {kCmdCopySettings, "mnuChannelCopySettings"},
    {kCmdPasteSettings, "mnuChannelPasteSettings"},
    {kCmdSaveSettings, "mnuChannelSaveSettings"},
    {kCmdLoadSettings, "mnuChannelLoadSettings"},
    {kCmdSaveFlash, "mnuChannelSaveFlash"},
    {kCmdLoadFlash, "mnuChannelsLoadFlash"},
    {kCmdLoadDefault, "mnuChannelsLoadDefault"},
    {kCmdDynamicBalance, "mnuChannelsDynamicBalance"},
};

}  // namespace mv

#endif  // MV_APP_SHELL_CHANNEL_COMMAND_ITEMS_H_
