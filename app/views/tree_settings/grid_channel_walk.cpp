/*
 * Flattens the settings document into one list of channels paired with row names. Three passes
 * append to the same vector, so the order of the passes is the row order. The logger pass goes
 * down through slots and uses each channel's own name; the two adapter passes share
 * WalkAdapterDevice, which starts from channel IDs and asks the device for a name through a
 * callback. Gaps are skipped, so a position in the result is not a device, slot or channel number.
 */
#include "app/views/tree_settings/grid_channel_walk.h"

namespace mv {

namespace {

// The adapters of one device, named by `name_of` (port, address, channel,
// sub-channel of the location its device reports).
template <typename Device, typename NameOf>
void WalkAdapterDevice(clsSettings& document, Device& device, NameOf name_of,
                       std::vector<GridChannel>* out) {
  std::vector<int32_t> ids;
  device.GetAllChannelIDs(&ids);
  for (const int32_t id : ids) {
    ChannelPtr channel = document.GetChannelByID(id);
    if (!channel) continue;
    std::string name;
    ChannelLocation where;
    // When the device cannot locate the ID, the name stays empty and takes the same fallback as an
    // empty device name.
    if (device.FindChannel(id, &where)) name = name_of(device, where);
    if (name.empty()) name = channel->Name();
    out->push_back({std::move(channel), std::move(name)});
  }
}

}  // namespace

std::vector<GridChannel> WalkGridChannels(clsSettings& document) {
  std::vector<GridChannel> out;
  // The bound is inclusive because MaxAddress is itself an index to visit; slots and channels
  // below count from 1.
  for (int32_t i = 0; i <= document.MaxAddress; ++i) {
    const LoggerPtr logger = document.intDevs(i);
    if (!logger) continue;
    for (int16_t s = 1; s <= logger->slotCount(); ++s) {
      const SlotPtr slot = logger->Slots(s);
      if (!slot) continue;
      for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
        ChannelPtr channel = slot->channels(c);
        if (!channel) continue;
        // The name is read before the push, which moves the channel pointer away.
        std::string name = channel->Name();
        out.push_back({std::move(channel), std::move(name)});
      }
    }
  }
  for (int16_t i = 0; i < kMaxMeasuringSystems; ++i) {
    const auto device = document.TR5120s(i);
    if (!device) continue;
    WalkAdapterDevice(
        document, *device,
        [](MeasuringSystemDevice& d, const ChannelLocation& w) {
          return d.ChannelName(w.port, w.address, w.channel, w.mux);
        },
        &out);
  }
  for (int16_t i = 0; i < kMaxBusNetworks; ++i) {
    const auto device = document.Nodrexs(i);
    if (!device) continue;
    WalkAdapterDevice(
        document, *device,
        [](BusNetworkDevice& d, const ChannelLocation& w) {
          return d.ChannelName(w.port, w.address, w.channel);
        },
        &out);
  }
  return out;
}

}  // namespace mv
