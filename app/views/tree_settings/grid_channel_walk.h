#ifndef MV_APP_VIEWS_TREE_SETTINGS_GRID_CHANNEL_WALK_H_
#define MV_APP_VIEWS_TREE_SETTINGS_GRID_CHANNEL_WALK_H_

#include <string>
#include <vector>

#include "app/document/basic_channel.h"
#include "app/document/settings.h"

namespace mv {

// One channel of the parameter grid and the name its row shows.
struct GridChannel {
  ChannelPtr channel;
  std::string name;
};

// The channels the parameter grid shows, in its row order: the loggers by
// internal number with their slots and channels in order, then the
// measuring systems, then the bus networks (their channels in use, in the
// device's own order, as the document hands them out). Gantner modules,
// e.gates and virtual channels are not walked. A measuring-system or
// bus-network channel shows the name its device gives it, or the channel's
// own name when the device gives none.
std::vector<GridChannel> WalkGridChannels(clsSettings& document);

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_GRID_CHANNEL_WALK_H_
