/*
 * Keeps the card of one logger slot and the channels that belong to it. SetCard is the centre: it
 * drops the old channels and has the logger device make new ones for the card type. LoadProperties
 * turns a stored type name into a card and goes through SetCard, while StoreProperties writes the
 * name back. Channel numbers start at 1, and a number out of range gives nullptr or is ignored.
 */
#include "app/document/slot.h"

#include "app/document/document_context.h"
#include "app/document/logger_device.h"

namespace mv {
namespace {

constexpr int32_t kEmptyTextID = 1071;

bool ValidIndex(int16_t index) { return index >= 1 && index <= kMaxSlotChannels; }

}  // namespace

std::string CardTypeText(int32_t card) {
  switch (card) {
    case kCardTX2B:
      return "TX2B";
    case kCardTX4B:
      return "TX4B";
    case kCardTX4V:
      return "TX4V";
    case kCardEmpty:
      return "-";
    default:
      return "";
  }
}

int16_t CardChannelCount(int32_t card) {
  switch (card) {
    case kCardTX2B:
      return 2;
    case kCardTX4B:
    case kCardTX4V:
      return 4;
    default:
      return 0;
  }
}

int32_t clsSlot::id() const {
  const int32_t logical = device != nullptr ? device->LogicalNumber() : 0;
  // Logical number 2 and slot 3 give source_id + 8192 + 192. Slot numbers must stay below 64, or
  // the id runs into the range of the next logger.
  return Program().source_id + logical * 4096 + SlotNo * 64;
}

std::string clsSlot::Name() const {
  switch (card_) {
    case kCardTX2B:
    case kCardTX4B:
    case kCardTX4V:
      return SlotNo > 1 ? typ() + " " + std::to_string(SlotNo) : typ();
    case kCardEmpty:
      return DocumentText(kEmptyTextID) + " " + std::to_string(SlotNo);
    default:
      return "";
  }
}

void clsSlot::SetCard(int32_t card) {
  if (card == card_) return;
  card_ = card;
  // Zero while the places are rebuilt, so the count does not promise channels that are not there
  // yet.
  channel_count_ = 0;
  const int16_t n = CardChannelCount(card);
  if (device != nullptr) device->SetSlotConfiguration();
  for (int16_t index = 1; index <= kMaxSlotChannels; ++index) {
    ChannelPtr& place = channels_[index - 1];
    if (place) place->KillMe();
    place.reset();
    // Places beyond the new card's channels have been emptied above and stay empty.
    if (index > n) continue;
    ChannelPtr channel = device != nullptr ? device->NewCardChannel(card) : nullptr;
    if (!channel) continue;
    channel->SetSlot(shared_from_this());
    channel->SetChanNo(index);
    if (!reading_) channel->GetInfoFromDevice();
    place = std::move(channel);
  }
  channel_count_ = n;
}

ChannelPtr clsSlot::channels(int16_t index) const {
  return ValidIndex(index) ? channels_[index - 1] : nullptr;
}

void clsSlot::SetChannels(int16_t index, ChannelPtr channel) {
  if (ValidIndex(index)) channels_[index - 1] = std::move(channel);
}

HRESULT clsSlot::LoadProperties(const PropertyBag& bag) {
  std::string type;
  if (FAILED(bag.ReadProperty("Type", Variant(std::string("-"))).ToString(&type))) type = "-";
  int32_t card = kCardEmpty;
  if (type == "TX2B") card = kCardTX2B;
  if (type == "TX4B") card = kCardTX4B;
  if (type == "TX4V") card = kCardTX4V;
  // Keeps SetCard from asking the device for channel data, as the Channel records that follow
  // bring the stored values.
  reading_ = true;
  SetCard(card);
  reading_ = false;
  return S_OK;
}

HRESULT clsSlot::StoreProperties(PropertyBag* bag) const {
  return bag->WriteProperty("Type", Variant(typ()));
}

void clsSlot::KillMe() {
  for (ChannelPtr& channel : channels_) {
    if (channel) channel->KillMe();
    channel.reset();
  }
  device = nullptr;
}

void clsSlot::ChangeAddress(int32_t comm_type, int32_t comm_number, int32_t address) {
  for (const ChannelPtr& channel : channels_) {
    if (channel) channel->ChangeAddress(comm_type, comm_number, address);
  }
}

}  // namespace mv
