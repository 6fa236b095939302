/*
 * Holds the setting tables of the two channel kinds and the helpers that read settings by DISPID.
 * DefaultSettings turns a table into the value map that the bus gives to simulated channels and to
 * card controls. SettingNumber and SettingText read such a map without reporting errors, and
 * Tx2bUnitOfValue builds on them to find a unit text.
 */
#include "controls/logger/card_settings.h"

#include <array>

namespace mv {
namespace {

// Serves as "no limit" and still fits a float, whose largest value is about 3.4e38.
constexpr double kHuge = 1e30;

// The high bound is the last valid code, not the number of codes: 22 goes with the 23 entries of a
// unit table.
constexpr PropertySpec Code(DispId id, const char* name, int high, int def = 0) {
  return {.dispid = id, .name = name, .vt = VT_I2, .low = 0, .high = static_cast<double>(high),
          .default_number = static_cast<double>(def), .default_text = "", .writable = true};
}
constexpr PropertySpec Single(DispId id, const char* name, double def, double low = -kHuge,
                              double high = kHuge) {
  return {.dispid = id, .name = name, .vt = VT_R4, .low = low, .high = high,
          .default_number = def, .default_text = "", .writable = true};
}
constexpr PropertySpec Text(DispId id, const char* name, const char* def) {
  return {.dispid = id, .name = name, .vt = VT_BSTR, .low = 0, .high = 0, .default_number = 0,
          .default_text = def, .writable = true};
}

constexpr PropertySpec kTx2b[] = {
    Single(1, "BridgeSupply", 4.5, 0.5, 5),
    Code(2, "Polarity", 1),
    Code(3, "SignalMode", 1),
    Single(4, "BridgeLoad", 120),
    Single(5, "RBalanceValue", 0),
    Single(6, "CBalanceValue", 0),
    Code(7, "BalanceUse", 1, 1),
    Single(8, "MaxVOut", 10),
    Single(9, "Range", 0.001),
    Code(10, "RangeOf", 2),
    Text(11, "RangeUnit", "-"),
    Code(19, "SensorUnit", 22, 14),
    Single(12, "SensorRange", 10000),
    Single(13, "SensorInput", 0.001),
    Single(14, "EModules", 200000, 0, kHuge),
    Single(15, "KFactor", 2, 0, kHuge),
    Single(16, "BridgeFactor", 1, 0, kHuge),
    Code(17, "EModUse", 1),
    Code(18, "EModUnit", 1),
    Code(24, "FullHalfBridge", 2),
    Code(25, "KW120E350E", 1),
    Code(27, "ValueUnit", 3),
    Single(32, "MaximumValue", 0),
    Code(31, "TripControl", 2),
    Code(1007, "TripActTime", 16),
    Single(30, "TripHysteresis", 0),
    Single(29, "TripValue", 0),
};

constexpr PropertySpec kTx4v[] = {
    Code(1026, "Excitation", 1),
    Code(1019, "InputType", 14),
    Code(1022, "Range", 5),
    Code(1025, "Unit", 22, 21),
    Single(1027, "SensorHigh", 10),
    Single(1028, "SensorLow", 0),
    Single(1029, "InputHigh", 10),
    Single(1030, "InputLow", 0),
    Code(1012, "TareUse", 1),
    Single(1018, "Tare", 0),
    Single(1013, "TripValue", 0),
    Single(1014, "TripHysteresis", 0),
    Code(1015, "TripControl", 2),
    Code(1036, "TripActTime", 16),
};

// Indexed by setting 19, whose default 14 gives "N". Moving an entry would change the unit of
// settings already stored.
constexpr std::array<const char*, 23> kSensorUnits = {
    "%", "bar", "°C", "g", "g/mm²", "G", "Hz", "inch", "K", "lbs", "m", "m/m",
    "m/s", "m/s²", "N", "Nm", "N/mm²", "Pa", "ppm", "psi", "t", "V", "V/V"};

// Indexed by setting 1025, whose default 21 gives "v". The spellings differ from the table above,
// so the two cannot be merged without changing texts.
constexpr std::array<const char*, 23> kTx4vUnits = {
    "%", "bar", "°C", "G", "g/mm²", "G", "Hz", "inch", "k", "lbs", "m", "m/m",
    "m/s", "m/s²", "N", "Nm", "N/mm²", "Pa", "ppm", "psi", "t", "v", "V/V"};

}  // namespace

std::span<const PropertySpec> Tx2bSettings() { return kTx2b; }
std::span<const PropertySpec> Tx4vSettings() { return kTx4v; }

SettingValues DefaultSettings(std::span<const PropertySpec> table) {
  SettingValues values;
  for (const PropertySpec& spec : table) values[spec.dispid] = DefaultOf(spec);
  return values;
}

double SettingNumber(const SettingValues& values, DispId dispid) {
  auto it = values.find(dispid);
  double d = 0;
  // A missing setting and one that does not convert both read as 0, so a caller cannot tell them
  // from a stored 0. ValueOf, for one, then takes the balance or tare as switched off.
  if (it == values.end() || FAILED(it->second.ToDouble(&d))) return 0;
  return d;
}

std::string SettingText(const SettingValues& values, DispId dispid) {
  auto it = values.find(dispid);
  std::string s;
  if (it == values.end() || FAILED(it->second.ToString(&s))) return "";
  return s;
}

std::string Tx2bUnitOfValue(const SettingValues& values) {
  // Setting 27 defaults to 0, which takes the default case and gives the text of setting 11, "-"
  // until it is changed.
  switch (static_cast<int>(SettingNumber(values, 27))) {
    case 1:
      return "V";
    case 2:
      return "V/V";
    case 3: {
      const int code = static_cast<int>(SettingNumber(values, 19));
      // A code beyond the table falls back to the free text instead of reading out of bounds.
      if (code >= 0 && code < static_cast<int>(kSensorUnits.size())) return kSensorUnits[code];
      return SettingText(values, 11);
    }
    default:
      return SettingText(values, 11);
  }
}

std::string Tx4vUnitText(int code) {
  if (code < 0 || code >= static_cast<int>(kTx4vUnits.size())) return "-";
  return kTx4vUnits[static_cast<size_t>(code)];
}

// The result sizes a card's channel list; 0 also marks an unknown code, which is how SetCard
// refuses one.
int ChannelsOfCard(int code) {
  switch (code) {
    case 0:
      return 2;
    case 1:
    case 2:
      return 4;
    default:
      return 0;
  }
}

}  // namespace mv
