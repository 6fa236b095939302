#ifndef MV_APP_DEVICES_LOGGER_CARD_CHANNEL_FACTORY_H_
#define MV_APP_DEVICES_LOGGER_CARD_CHANNEL_FACTORY_H_

#include <cstdint>

#include "app/document/basic_channel.h"
#include "controls/core/control_registry.h"

namespace mv {

// A new, unbound channel object of the card class for `card_code`: 0 (TX2B)
// and 1 (TX4B) the bridge-amplifier channel clsTX2BChannel, 2 (TX4V) the
// analog-input channel clsRVCChannel; null for any other code. Its card
// control is created from `registry` when its slot binds it (slot, then
// ChanNo). The logger's NewCardChannel answers with it.
ChannelPtr NewCardChannelFor(int32_t card_code,
                             ControlRegistry& registry = ControlRegistry::Instance());

}  // namespace mv

#endif  // MV_APP_DEVICES_LOGGER_CARD_CHANNEL_FACTORY_H_
