// The bus network's configuration record, with the conversion of older
// records that lack the control's state.
#include "app/devices/busnet/nodrex_device.h"
#include "app/document/document_context.h"
#include "app/document/settings.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

// Port 0, node 3, channel 7 gives "0_3_7". The suffix is part of the stored keys, so another form
// would no longer find the values of saved records.
std::string AddressSuffix(int16_t p, int16_t n, int16_t c) {
  return std::to_string(p) + "_" + std::to_string(n) + "_" + std::to_string(c);
}

// Reads `key` (or `fallback` when absent) converted as asked; false and
// the output untouched when the stored value does not convert.
bool ReadInt16(const PropertyBag& bag, const std::string& key, int16_t fallback, int16_t* out) {
  return SUCCEEDED(bag.ReadProperty(key, Variant(fallback)).ToInt16(out));
}
bool ReadInt32(const PropertyBag& bag, const std::string& key, int32_t fallback, int32_t* out) {
  return SUCCEEDED(bag.ReadProperty(key, Variant(fallback)).ToInt32(out));
}
bool ReadFloat(const PropertyBag& bag, const std::string& key, float fallback, float* out) {
  return SUCCEEDED(bag.ReadProperty(key, Variant(fallback)).ToFloat(out));
}
bool ReadBool(const PropertyBag& bag, const std::string& key, bool fallback, bool* out) {
  return SUCCEEDED(bag.ReadProperty(key, Variant(fallback)).ToBool(out));
}
bool ReadText(const PropertyBag& bag, const std::string& key, const std::string& fallback,
              std::string* out) {
  return SUCCEEDED(bag.ReadProperty(key, Variant(fallback)).ToString(out));
}

}  // namespace

std::string ConfinedLogFileName(const std::string& name, const std::string& document_dir) {
  // Drops everything up to the last slash, backslash or colon: "C:\logs\a.txt" and "C:a.txt" both
  // leave "a.txt", and a name that ends in a separator leaves nothing.
  const size_t cut = name.find_last_of("/\\:");
  const std::string file = cut == std::string::npos ? name : name.substr(cut + 1);
  if (file.empty() || file == "." || file == ".." || document_dir.empty()) return "";
  // Joined without a separator, so document_dir must already end in one.
  return document_dir + file;
}

// Stops at the first failed write and returns its code. The default "" given for name and
// descriptions matches the fallback in ReadProperties, so a key that is absent reads back as the
// same empty text.
HRESULT clsNodrexDevice::WriteProperties(PropertyBag* bag) {
  HRESULT hr = bag->WriteProperty("Name", Variant(name_), Variant(""));
  for (const clsChannelDescription& d : descriptions_) {
    if (FAILED(hr)) return hr;
    hr = bag->WriteProperty("ChnDesc_" + AddressSuffix(d.Port, d.Address, d.Channel),
                            Variant(d.Value), Variant(""));
  }
  if (FAILED(hr)) return hr;
  // The presence of this key marks the current form of the record; without it ReadProperties takes
  // the older path.
  return bag->WriteProperty("ControlData",
                            Variant(SafeArray::FromVector(VT_UI1, control_->GetControlData())));
}

HRESULT clsNodrexDevice::ReadProperties(const PropertyBag& bag) {
  std::string name;
  // Set directly and not through SetName, so a loaded name is not made unique again.
  if (ReadText(bag, "Name", "", &name)) name_ = name;
  if (!bag.Contains("ControlData")) {
    ReadOlderRecord(bag);
    return S_OK;
  }
  const Variant data = bag.ReadProperty("ControlData");
  // Anything but a one-dimensional byte array is passed over; the control then keeps its present
  // state and reading goes on.
  if (data.vt() == (VT_ARRAY | VT_UI1) && data.Array().Dims() == 1) {
    const auto bytes = data.Array().Elements<uint8_t>();
    (void)control_->SetControlData(std::vector<uint8_t>(bytes.begin(), bytes.end()));
  }
  // Must come after SetControlData, which settles the channels that are in use; descriptions of
  // other channels are not taken over. A missing key reads as "", which SetDescription ignores for
  // an address without an entry.
  ForEachAddress([&](int16_t p, int16_t n, int16_t c) {
    if (!control_->InUse(p, n, c)) return;
    std::string text;
    if (ReadText(bag, "ChnDesc_" + AddressSuffix(p, n, c), "", &text)) SetDescription(p, n, c, text);
  });
  return S_OK;
}

// Rebuilds the control's state from single keys in two batches, first the network settings, then
// the channels. An absent key takes its fallback, while a value that does not convert leaves the
// matching setting alone.
void clsNodrexDevice::ReadOlderRecord(const PropertyBag& bag) {
  control_->SetLocalParam();
  int32_t language = 9;
  if (ReadInt32(bag, "Language", 9, &language)) control_->SetLanguage(language);
  int16_t interface_type = 0;
  int32_t board = 0, hardware = 0, speed = 1000000;
  // The four values are applied together or not at all: if one of them does not convert,
  // SetHardware is not called.
  if (ReadInt16(bag, "Interface", 0, &interface_type) && ReadInt32(bag, "BoardNumber", 0, &board) &&
      ReadInt32(bag, "HardwareSettings", 0, &hardware) &&
      ReadInt32(bag, "BusSpeed", 1000000, &speed)) {
    control_->SetHardware(interface_type, board, hardware, speed);
  }
  int16_t separator = 9, overwrite = 0;
  int32_t max_len = 0;
  bool log_active = false;
  std::string log_name;
  if (ReadInt16(bag, "LogFileFieldSep", 9, &separator)) control_->SetLogFileFieldSep(separator);
  if (ReadText(bag, "LogFileName", "", &log_name)) {
    // The network's own data log may only be written beside the configuration.
    const clsSettings* document = Program().settings;
    control_->SetLogFileName(
        ConfinedLogFileName(log_name, document != nullptr ? document->DocumentDir() : ""));
  }
  if (ReadInt16(bag, "LogFileOverwrite", 0, &overwrite)) control_->SetLogFileOverwrite(overwrite);
  if (ReadInt32(bag, "LogFileMaxLen", 0, &max_len)) control_->SetLogFileMaxLen(max_len);
  if (ReadBool(bag, "LogActive", false, &log_active)) control_->SetLogActive(log_active);
  control_->SetOperatingMode(2);
  control_->SetEnabled(true);
  // Ends the batch of network settings before the channels open their own.
  control_->SendAllParam();
  control_->SetLocalParam();
  // Visits each address the control offers, not just channels in use, because the in-use flag is
  // itself among the values read here.
  ForEachAddress([&](int16_t p, int16_t n, int16_t c) {
    const std::string at = AddressSuffix(p, n, c);
    (void)control_->Edit(p, n, c, [&](NodrexChannelState& s) {
      (void)ReadBool(bag, "ChnInUse_" + at, false, &s.in_use);
      (void)ReadBool(bag, "ChnActive_" + at, false, &s.active);
      (void)ReadText(bag, "ChnName_" + at, "", &s.name);
      (void)ReadInt16(bag, "ChnGain_" + at, 0, &s.gain);
      (void)ReadInt16(bag, "ChnMeasType_" + at, 0, &s.meas_type);
      (void)ReadFloat(bag, "ChnBridge_" + at, 1, &s.bridge);
      (void)ReadFloat(bag, "ChnKFac_" + at, 2, &s.kfac);
      (void)ReadFloat(bag, "ChnBalV_" + at, 0, &s.bal_v);
      (void)ReadBool(bag, "ChnBUse_" + at, true, &s.buse);
      // Read into a local first so that a negative interval can be refused: a stored -5 leaves the
      // control's interval as it is, while an absent key gives 1000.
      int32_t interval = 1000;
      if (ReadInt32(bag, "ChnInterval_" + at, 1000, &interval) && interval >= 0) {
        s.interval_ms = interval;
      }
      (void)ReadInt16(bag, "ChnUnits_" + at, 0, &s.units);
      (void)ReadText(bag, "ChnUnitsTx_" + at, "0", &s.units_tx);
      (void)ReadFloat(bag, "ChnLin_0_" + at, 0, &s.lin[0]);
      (void)ReadFloat(bag, "ChnLin_1_" + at, 1, &s.lin[1]);
      (void)ReadInt16(bag, "ChnDevType_" + at, 0, &s.dev_type);
    });
    std::string description;
    if (ReadText(bag, "ChnDesc_" + at, "", &description)) SetDescription(p, n, c, description);
    for (int16_t t = 0; t < 4; ++t) {
      // Adds the trip index, counted from 0, to the channel's suffix, for example "0_3_7_2" for
      // the third trip.
      const std::string trip_at = at + "_" + std::to_string(t);
      // Built anew for each trip, so a value that does not convert keeps its initial setting and
      // not that of the trip before.
      NodrexTrip trip;
      (void)ReadInt16(bag, "ChnTT_" + trip_at, 0, &trip.type);
      (void)ReadFloat(bag, "ChnTL_" + trip_at, 0, &trip.level);
      (void)ReadFloat(bag, "ChnTH_" + trip_at, 0, &trip.hysteresis);
      (void)ReadText(bag, "ChnTN_" + trip_at, "", &trip.name);
      control_->SetTrip(p, n, c, t, trip);
    }
  });
  control_->SendAllParam();
}

}  // namespace mv
