#ifndef MV_CONTROLS_MEASURING_SYSTEM_SYSTEM_CONFIG_H_
#define MV_CONTROLS_MEASURING_SYSTEM_SYSTEM_CONFIG_H_

#include <array>
#include <compare>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "controls/core/property_spec.h"
#include "controls/logger/card_settings.h"

namespace mv {

// Where a channel of a measuring system sits: CAN port, module address,
// channel of the module and multiplexer sub-channel.
struct ChannelAt {
  int16_t port = 0;
  int16_t address = 0;
  int16_t channel = 0;
  int16_t mux = 0;
  auto operator<=>(const ChannelAt&) const = default;
};

// One module place (port, address).
struct ModuleAt {
  int16_t port = 0;
  int16_t address = 0;
  auto operator<=>(const ModuleAt&) const = default;
};

// A module as the configuration knows it.
struct ModuleConfig {
  int16_t code = 0;  // ModuleCode
  int16_t type = 0;  // ModuleType: low nibble channels 0..2, high nibble 3 and up
  int16_t slot = 0;  // CardSlotNumber: the rack position it sits in
};

// One trip of a channel (GetTrip).
struct TripSetting {
  int16_t type = 0;
  float level = 0;
  float hysteresis = 0;
  std::string name;
  int64_t timeout_ms = 0;
};

// Everything the control keeps of one channel: its typed settings by DISPID
// (ChannelSettingsTable), the linearisation and scaling pairs, the trips and
// whether the channel is in use.
struct ChannelConfig {
  bool in_use = true;
  SettingValues values;
  std::array<float, 2> lin_factor{0, 1};
  // ScaleIn 0, ScaleOut 0, ScaleIn 1, ScaleOut 1.
  std::array<float, 4> scaling{0, 0, 1, 1};
  std::array<TripSetting, 4> trips{};
};

// The whole configuration of one system: its driver number, the modules
// present and the channels those modules have.
struct SystemConfig {
  int16_t driver_number = 0;
  std::map<ModuleAt, ModuleConfig> modules;
  std::map<ChannelAt, ChannelConfig> channels;
};

// The channel settings a control keeps by DISPID, with their types, ranges
// and defaults; the names are the keys of the settings text. The channel
// name is the text entry of DISPID tr5120::kChannelName.
std::span<const PropertySpec> ChannelSettingsTable();

// The channels a module of `code` has, in channel then sub-channel order
// (empty for a code the system does not know).
std::vector<ChannelAt> ChannelsOfModule(ModuleAt at, int16_t code);

// The input type a fresh channel of a module gets: analog modules by their
// type nibble (0/1 DC, 2 strain gauge, 3 LVDT), multiplexer modules strain
// gauge, digital modules inputs and outputs.
int16_t DefaultMeasType(const ModuleConfig& module, int16_t channel, int16_t mux);

// A fresh channel of `module` at default settings.
ChannelConfig DefaultChannel(const ModuleConfig& module, int16_t channel, int16_t mux);

// Adds the module at `at` (replacing one there) with fresh channels.
void PutModule(SystemConfig* config, ModuleAt at, const ModuleConfig& module);
// Removes the module and its channels.
void RemoveModule(SystemConfig* config, ModuleAt at);

// The unit text and code that go with an input type.
int16_t UnitCodeOf(int16_t meas_type);
std::string UnitTextOf(int16_t meas_type);

}  // namespace mv

#endif  // MV_CONTROLS_MEASURING_SYSTEM_SYSTEM_CONFIG_H_
