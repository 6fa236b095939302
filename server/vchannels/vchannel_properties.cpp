// CVChannelServer: the property block that saves and restores every virtual
// channel (doc/vchannel_property_block.md).
#include <algorithm>

#include "platform/mutex.h"
#include "server/vchannels/property_block.h"
#include "server/vchannels/vchannel_server.h"

namespace mv {

namespace {

std::string Key(const char* prefix, int n) { return prefix + std::to_string(n); }
// Builds the key of one trip: prefix "ChTT_", channel 3 and trip 0 give "ChTT_3_0". Channels count
// from 1, trips from 0.
std::string Key(const char* prefix, int n, int t) {
  return prefix + std::to_string(n) + "_" + std::to_string(t);
}

// A text that is present but empty, as opposed to nullopt. As a put's default it leaves empty
// texts out of the block, while a missing text is written as an entry without value.
const std::optional<std::string> kEmptyText = std::string();

}  // namespace

// Keys carry the channel's running number within this block, not its identifier, which is a value
// of its own. The defaults given here are part of the format: a value equal to its default is
// absent from the block, so changing one alters how existing blocks read.
std::vector<uint8_t> CVChannelServer::GetProperties() const {
  MutexLock lock(core_.GlobalLock());
  CPropertyBag bag;
  bag.PutInt32("VChanCount", static_cast<int32_t>(channels_.size()), 0);
  int n = 0;
  for (const auto& [id, c] : channels_) {
    ++n;
    bag.PutInt32(Key("ChID_", n), static_cast<int32_t>(id), -1);
    bag.PutText(Key("ChNam_", n), c->name, kEmptyText);
    bag.PutText(Key("ChDesc_", n), c->description, kEmptyText);
    bag.PutText(Key("ChUnits_", n), c->units, kEmptyText);
    bag.PutFloat(Key("ChLL_", n), c->lower_limit, 0.0f);
    bag.PutFloat(Key("ChUL_", n), c->upper_limit, 0.0f);
    // The block's default is 0, not the 9999 a new CVChannel starts with, so 9999 is written out
    // explicitly.
    bag.PutInt16(Key("ChPrefExp_", n), c->exponent, 0);
    bag.PutInt16(Key("ChDigs_", n), c->digits, 5);
    bag.PutInt16(Key("ChPostD_", n), c->post_comma_digits, 4);
    bag.PutInt64(Key("ChRate_", n), c->interval, 0);
    bag.PutRaw(Key("ChFormula_", n), c->code.ToBytes());
    for (int t = 0; t < 4; ++t) {
      const VChannelTrip& trip = c->trips[t];
      bag.PutInt16(Key("ChTT_", n, t), trip.type, 0);
      bag.PutText(Key("ChTNam_", n, t), trip.name, std::nullopt);
      bag.PutDouble(Key("ChTLvl_", n, t), trip.level, 0.0);
      bag.PutDouble(Key("ChTHyst_", n, t), trip.hysteresis, 0.0);
      bag.PutInt64(Key("ChTTO_", n, t), trip.hold_time, 0);
    }
  }
  return bag.Serialize();
}

// Replaces all virtual channels by those in the block, in two passes: the first creates the
// channels, the second adds interval, formula and trips, when channels later in the block already
// exist too. An empty span changes nothing, and an unreadable block is refused before anything is
// removed. A readable block without a count, however, removes every channel.
bool CVChannelServer::SetProperties(std::span<const uint8_t> block) {
  if (block.empty()) return true;
  CPropertyBag bag;
  if (!bag.Parse(block)) return false;
  // Bounds both loops whatever the block states: a negative count becomes 0 and a huge one
  // kMaxVirtualChannels.
  const int count = std::clamp(bag.GetInt32("VChanCount", 0), 0, kMaxVirtualChannels);

  MutexLock lock(core_.GlobalLock());
  RemoveAllVirtualChannels();
  for (int n = 1; n <= count; ++n) {
    auto id = static_cast<ChannelID>(bag.GetInt32(Key("ChID_", n), -1));
    // Identifiers outside the own source's range are skipped, so a block
    // never redefines another program's channel.
    if (id != kNoChannel && !InOwnRange(id)) continue;
    VChannelProperties p;
    p.name = bag.GetText(Key("ChNam_", n), kEmptyText);
    p.description = bag.GetText(Key("ChDesc_", n), kEmptyText);
    p.units = bag.GetText(Key("ChUnits_", n), kEmptyText);
    p.lower_limit = bag.GetFloat(Key("ChLL_", n), 0.0f);
    p.upper_limit = bag.GetFloat(Key("ChUL_", n), 0.0f);
    p.exponent = bag.GetInt16(Key("ChPrefExp_", n), 0);
    p.digits = bag.GetInt16(Key("ChDigs_", n), 5);
    p.post_comma_digits = bag.GetInt16(Key("ChPostD_", n), 4);
    SetChannel(&id, p, true);
  }
  for (int n = 1; n <= count; ++n) {
    const auto id = static_cast<ChannelID>(bag.GetInt32(Key("ChID_", n), -1));
    if (id == kNoChannel) continue;
    CVChannel* channel = Find(id);
    // Passes over entries for which the first pass left no channel.
    if (channel == nullptr) continue;
    const int64_t rate = bag.GetInt64(Key("ChRate_", n), 0);
    // A negative rate is ignored and the interval stays as it was.
    if (rate >= 0) channel->interval = rate;
    if (std::optional<std::vector<uint8_t>> bytes = bag.GetRaw(Key("ChFormula_", n))) {
      // Rounds down to whole cells, so a trailing partial cell is dropped: two and a half cells
      // become two.
      bytes->resize(bytes->size() / kFormulaCellSize * kFormulaCellSize);
      // Code that could not run is refused and the channel keeps none.
      FormulaCode code;
      if (SUCCEEDED(FormulaCode::FromBytes(*bytes, &code))) (void)SetFormulaCode(id, code, true);
    }
    // All four trips are passed on, with type 0 and zero levels where the block has no keys for
    // them.
    TripSetting trips[4];
    for (int t = 0; t < 4; ++t) {
      trips[t].type = bag.GetInt16(Key("ChTT_", n, t), 0);
      trips[t].name = bag.GetText(Key("ChTNam_", n, t), kEmptyText);
      trips[t].level = bag.GetDouble(Key("ChTLvl_", n, t), 0.0);
      trips[t].hysteresis = bag.GetDouble(Key("ChTHyst_", n, t), 0.0);
      trips[t].hold_time = bag.GetInt64(Key("ChTTO_", n, t), 0);
    }
    (void)SetChannelTrips(id, trips);  // the channel exists (found above)
  }
  // Reports that the block was readable; entries skipped or refused above do not turn the result
  // to false.
  return true;
}

}  // namespace mv
