#ifndef MV_APP_DOCUMENT_SLOT_H_
#define MV_APP_DOCUMENT_SLOT_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/document/basic_channel.h"
#include "platform/hresult.h"
#include "platform/property_bag.h"

namespace mv {

class LoggerDevice;

// Card codes of a slot.
inline constexpr int32_t kCardTX2B = 0;  // 2-channel amplifier card
inline constexpr int32_t kCardTX4B = 1;  // 4-channel amplifier card
inline constexpr int32_t kCardTX4V = 2;  // 4-channel analog-input card
inline constexpr int32_t kCardEmpty = 255;
inline constexpr int16_t kMaxSlotChannels = 4;

// Type text of a card code: "TX2B", "TX4B", "TX4V", "-" for an empty slot,
// "" for any other code.
std::string CardTypeText(int32_t card);
// Channels of a card code: 2, 4, 4, else 0.
int16_t CardChannelCount(int32_t card);

// One card slot of a logger: its number, its logger, the card placed in it
// and that card's channel objects. Made with std::make_shared (its
// channels point back to it). The logger owns its slots; the slot owns its
// channels; channels handed out stay valid after the slot dropped them.
// User-interface thread only.
class clsSlot : public std::enable_shared_from_this<clsSlot> {
 public:
  clsSlot() = default;

  // Slot number within the logger (set by the logger).
  int16_t SlotNo = 0;
  // The owning logger; not owned. Cleared by KillMe.
  LoggerDevice* device = nullptr;

  // gSourceID + the logger's logical number × 4096 + SlotNo × 64.
  int32_t id() const;
  std::string typ() const { return CardTypeText(card_); }
  // Display name: "TX2B" alone in slot 1, else type text, blank, SlotNo;
  // an empty slot: "Empty" (string 1071) blank SlotNo; other codes "".
  std::string Name() const;
  int32_t card() const { return card_; }
  // Places a card: the same code again changes nothing; otherwise the
  // logger sends its slot configuration and the slot's channels are
  // replaced by new ones of the card's class (each bound to this slot and
  // numbered 1..n; unless the slot is reading its record, each reads its
  // information from the device). Dropped channels are told KillMe.
  void SetCard(int32_t card);
  // Channel at 1..4, or null (also for any other index).
  ChannelPtr channels(int16_t index) const;
  // Replaces the channel at 1..4; other indexes are ignored.
  void SetChannels(int16_t index, ChannelPtr channel);
  int16_t ChannelCount() const { return channel_count_; }

  // Reads the "Slot" record: "Type" names the card ("TX2B", "TX4B",
  // "TX4V"; anything else leaves the slot empty). The channels are made
  // without asking the device.
  [[nodiscard]] HRESULT LoadProperties(const PropertyBag& bag);
  [[nodiscard]] HRESULT StoreProperties(PropertyBag* bag) const;
  // Kills and drops every channel, then drops the logger reference.
  void KillMe();
  void ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t address);

 private:
  int32_t card_ = kCardEmpty;
  std::array<ChannelPtr, kMaxSlotChannels> channels_{};
  int16_t channel_count_ = 0;
  bool reading_ = false;
};

using SlotPtr = std::shared_ptr<clsSlot>;

}  // namespace mv

#endif  // MV_APP_DOCUMENT_SLOT_H_
