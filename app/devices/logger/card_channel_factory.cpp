/*
 * Picks the channel class for a card code and creates it shared and unbound; callers must check
 * for null, the answer to a code without a class.
 */
#include "app/devices/logger/card_channel_factory.h"

#include <memory>

#include "app/devices/logger/tx2b_channel.h"
#include "app/devices/logger/tx4v_channel.h"
#include "app/document/slot.h"

namespace mv {

ChannelPtr NewCardChannelFor(int32_t card_code, ControlRegistry& registry) {
  switch (card_code) {
    case kCardTX2B:
    case kCardTX4B:
      return std::make_shared<clsTX2BChannel>(registry);
    case kCardTX4V:
      return std::make_shared<clsRVCChannel>(registry);
    default:
      return nullptr;
  }
}

}  // namespace mv
