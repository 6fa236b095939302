#ifndef MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_SNAPSHOT_H_
#define MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_SNAPSHOT_H_

#include <cstdint>
#include <string>
#include <vector>

namespace mv {

// What the device tree shows of the document at one moment, read through
// DeviceTreeDocument::Snapshot: plain values, in the document's order.

struct TreeChannel {
  int32_t id = -1;  // -1: the channel gets no node
  std::string name;
};

struct TreeSlot {
  std::string name;
  int32_t card = 255;  // kCardTX2B ... kCardEmpty
  std::vector<TreeChannel> channels;
};

struct TreeLogger {
  int16_t number = 0;  // internal number 0..255
  std::string name;
  bool connected = false;
  std::vector<TreeSlot> card_slots;  // slots 1..slotCount
};

// A module of a measuring system, the Gantner module network or an e.gate.
struct TreeModule {
  // Measuring system: port × 256 + address; else the control's number.
  int32_t number = 0;
  std::string text;
  // The state the build shows: measuring system 1 good / 0 bad; Gantner
  // 0 bad, 1 poker, 2 good; e.gate unused.
  int16_t state = 0;
  // The state the connection refresh shows: measuring system the module's
  // communication bits; Gantner as `state`.
  int16_t comm_state = 0;
  std::vector<TreeChannel> channels;
};

// A bus network, measuring system, the Gantner module network or an e.gate.
struct TreeDevice {
  int16_t index = 0;  // within its kind
  std::string name;
  int16_t connect_state = 0;
  std::vector<TreeChannel> channels;  // bus network: directly below it
  std::vector<TreeModule> modules;
};

struct DeviceTreeSnapshot {
  bool has_document = false;
  std::string product_name;
  std::string virtual_group_name;
  std::vector<TreeLogger> loggers;
  std::vector<TreeDevice> bus_networks;
  std::vector<TreeDevice> measuring_systems;
  std::vector<TreeDevice> gantners;
  std::vector<TreeDevice> egates;
  std::vector<TreeChannel> virtual_channels;
};

}  // namespace mv

#endif  // MV_APP_VIEWS_TREE_SETTINGS_DEVICE_TREE_SNAPSHOT_H_
