/*
 * Holds the table of channel settings and the rules that turn a module's code and type into
 * channels with starting values. PutModule clears the place, asks ChannelsOfModule for the
 * addresses and fills each one through DefaultChannel, which lays type, units and interval over
 * the table's defaults. Adding and removing modules through PutModule and RemoveModule keeps the
 * module and channel maps in step.
 */
#include "controls/measuring_system/system_config.h"

#include "controls/measuring_system/tr5120_ids.h"

namespace mv {
namespace {

// The bound for singles without a tighter limit; it lies well inside the float range, so a value
// within it stays finite as a VT_R4.
constexpr double kHuge = 1e30;

constexpr PropertySpec Code(DispId id, const char* name, int low, int high, int def = 0) {
  return {.dispid = id, .name = name, .vt = VT_I2, .low = static_cast<double>(low),
          .high = static_cast<double>(high), .default_number = static_cast<double>(def),
          .default_text = "", .writable = true};
}
constexpr PropertySpec Flag(DispId id, const char* name, bool def = false) {
  return {.dispid = id, .name = name, .vt = VT_BOOL, .low = 0, .high = 1,
          .default_number = def ? 1.0 : 0.0, .default_text = "", .writable = true};
}
constexpr PropertySpec Single(DispId id, const char* name, double def, double low = -kHuge,
                              double high = kHuge) {
  return {.dispid = id, .name = name, .vt = VT_R4, .low = low, .high = high,
          .default_number = def, .default_text = "", .writable = true};
}
constexpr PropertySpec Text(DispId id, const char* name) {
  return {.dispid = id, .name = name, .vt = VT_BSTR, .low = 0, .high = 0, .default_number = 0,
          .default_text = "", .writable = true};
}

using namespace tr5120;

// The codec writes settings in the order of these rows, so moving a row changes the layout of its
// output.
constexpr PropertySpec kChannelSettings[] = {
    Text(kChannelName, "Name"),
    Code(kMeasType, "MeasType", 0, 99),
    Code(kRange, "Range", 0, 3),
    Flag(kCycleBuf, "CycleBuf"),
    Code(kMeasMethod, "MeasMethod", 0, 2),
    {.dispid = kMeasInterval, .name = "MeasInterval", .vt = VT_I4, .low = 0, .high = 1e9,
     .default_number = 1000, .default_text = "", .writable = true},
    Flag(kAutoSend, "AutoSend"),
    Text(kUnitsText, "UnitsText"),
    Code(kUnits, "Units", 0, 99),
    Code(kExcitation, "Excitation", 0, 20, 10),
    Flag(kUseBalance, "UseBalance"),
    Flag(kUseTare, "UseTare"),
    Single(kKFactor, "KFactor", 2, 0, kHuge),
    Single(kBridgeFactor, "BridgeFactor", 1, 0, kHuge),
    Single(kBridgeLoad, "BridgeLoad", 350),
    Single(kDeadBand, "DeadBand", 0),
    Flag(kBurnOut, "BurnOut"),
    Single(kPhaseAngle, "PhaseAngle", 0),
    Flag(kSensorId, "SensorId"),
    Single(kBalanceValue, "BalanceValue", 0),
    Code(kBalanceUnits, "BalanceUnits", 0, 99),
    Single(kTareValue, "TareValue", 0),
    Single(kShunt, "Shunt", 0),
    Single(kPeakValueHigh, "PeakValueHigh", 0),
    Single(kPeakValueLow, "PeakValueLow", 0),
};

}  // namespace

std::span<const PropertySpec> ChannelSettingsTable() { return kChannelSettings; }

std::vector<ChannelAt> ChannelsOfModule(ModuleAt at, int16_t code) {
  std::vector<ChannelAt> out;
  // Adds one entry per sub-channel: add(1, 4) gives channel 1 with mux 0 to 3, add(c, 1) a single
  // entry with mux 0.
  const auto add = [&](int16_t channel, int16_t muxes) {
    for (int16_t m = 0; m < muxes; ++m) out.push_back({at.port, at.address, channel, m});
  };
  switch (code) {
    case kModuleAnalog:
    case kModuleAnalogPlain:
      for (int16_t c = 0; c < 4; ++c) add(c, 1);
      break;
    case kModuleMuxStrain:
      for (int16_t c = 0; c < 4; ++c) add(c, kTr5120Mux);
      break;
    case kModuleDigital:
      add(0, 4);  // a bank of four inputs
      add(1, 4);  // a bank of four outputs
      add(2, 1);  // one more input
      break;
    // An empty result marks an unknown code; DecodeControlData relies on this to refuse such a
    // module.
    default:
      break;
  }
  return out;
}

int16_t DefaultMeasType(const ModuleConfig& module, int16_t channel, int16_t /*mux*/) {
  switch (module.code) {
    case kModuleAnalog: {
      // A type of 0x32 makes channels 0 to 2 strain gauges (low nibble 2) and channel 3 an LVDT
      // (high nibble 3).
      const int16_t nibble = channel < 3 ? module.type & 15 : (module.type >> 4) & 15;
      if (nibble == 2) return kMeasStrainFull;
      if (nibble == 3) return kMeasLvdtFull;
      return kMeasDc;
    }
    case kModuleAnalogPlain: return kMeasDc;
    case kModuleMuxStrain: return kMeasStrainFull;
    // Must agree with ChannelsOfModule, where channel 1 is the bank of outputs.
    case kModuleDigital: return channel == 1 ? kMeasDigitalOut : kMeasDigitalIn;
    default: return kMeasNone;
  }
}

// Each non-zero code returned here needs a text in UnitTextOf, or a fresh channel would have a
// unit code with an empty text.
int16_t UnitCodeOf(int16_t meas_type) {
  switch (meas_type) {
    case 1: return 1;                        // V
    case 2: return 8;                        // A
    case 3: return 5;                        // %
    case 4: case 10: case 11: case 12: case 13:
    case 14: case 15: case 16: case 17: return 3;  // °C
    case 5: case 6: case 7: case 8: case 9: case 18: return 2;  // m/m
    case 19: return 9;                       // Ohms
    case 20: case 21: case 37: case 38: case 50: return 4;  // V/V
    default: return 0;
  }
}

std::string UnitTextOf(int16_t meas_type) {
  switch (UnitCodeOf(meas_type)) {
    case 1: return "V";
    case 2: return "m/m";
    case 3: return "°C";
    case 4: return "V/V";
    case 5: return "%";
    case 8: return "A";
    case 9: return "Ohms";
    default: return "";
  }
}

ChannelConfig DefaultChannel(const ModuleConfig& module, int16_t channel, int16_t mux) {
  ChannelConfig config;
  // The general defaults come first because the assignments below replace some of them.
  config.values = DefaultSettings(ChannelSettingsTable());
  const int16_t type = DefaultMeasType(module, channel, mux);
  config.values[kMeasType] = Variant(type);
  config.values[kUnits] = Variant(UnitCodeOf(type));
  config.values[kBalanceUnits] = Variant(UnitCodeOf(type));
  config.values[kUnitsText] = Variant(UnitTextOf(type));
  // Outputs are written, not measured.
  if (type == kMeasDigitalOut) config.values[kMeasInterval] = Variant(int32_t{0});
  return config;
}

void PutModule(SystemConfig* config, ModuleAt at, const ModuleConfig& module) {
  // Writing over the old entries would leave behind channels the new module lacks, such as the
  // higher sub-channels of a multiplexer. `module` must not refer to the entry at `at`, which is
  // erased here.
  RemoveModule(config, at);
  config->modules[at] = module;
  for (const ChannelAt& c : ChannelsOfModule(at, module.code)) {
    config->channels[c] = DefaultChannel(module, c.channel, c.mux);
  }
}

void RemoveModule(SystemConfig* config, ModuleAt at) {
  // `at` is read again below, so it must not refer to the key inside the map.
  config->modules.erase(at);
  std::erase_if(config->channels, [&](const auto& entry) {
    return entry.first.port == at.port && entry.first.address == at.address;
  });
}

}  // namespace mv
