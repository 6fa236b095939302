/*
 * Presents one bus-network channel through the program's channel interface while holding only its
 * address, not its state. Getters take a fresh NodrexChannelState from the control or ask the
 * device; setters hand a small lambda to the control's Edit or call the device. SetSource has to
 * come first, because these members dereference both pointers directly. Generic editors work by
 * numeric id: GetParameters and SetParameters share the same ids, and GetListItems derives the
 * choices for the list parameters from the channel's current state.
 */
#include "app/devices/busnet/kbus_channel.h"

#include <cmath>

#include "app/devices/busnet/nodrex_device.h"
#include "common/server_types.h"
#include "platform/rounding.h"

namespace mv {
namespace {

// DefaultExponent passes this value through unchanged for unit codes 0, 1 and 4, while the other
// codes give a usable exponent such as -6 or 0.
constexpr int16_t kNoExponent = 252;

// Each entry starts with its parameter id, in the same order as the arrays filled by
// GetParameters. The count 8 is written out in both GetParameterDescriptions and GetParameters, so
// adding an entry means changing both returns and all three arrays there.
const char* const kParameterDescriptions[] = {
    "103;Input Type        ~7=Eingangstyp         ~19=Soort ingang        ~12=Type d'entrée;M",
    "1100;K-Factor~7=k-Faktor~19=K-factor~12=Facteur k;F;0;1e30",
    "1200;Bridge Factor~7=Brückenfaktor~19=Brugfactor~12=Facteur de pont;F;0;1e30",
    "1620;Range~7=Messbereich~19=Meetbereik~12=Étendue;M",
    "1621;Unit     ~7=Einheit~19=Eenheid~12=Unité;s",
    ("1800;Use Balance~7=Abgleichwert~19=Balanswaarde~12=Équilibrage;I;0;1;"
     "NO~7=Aus~19=Uit~12=Inactif;YES~7=Aktiv~19=Actief~12=Actif"),
    "1901;Balance~7=Abgleich~19=Balans~12=Valeur d'équilibrage;F;-1e30;1e30",
    "2001;Unit     ~7=Einheit~19=Eenheid~12=Unité;s",
};

// Serves parameter 2001 only; BalanceUnits goes through DecodeUnits instead. The two tables
// differ: code 5 is empty here but "%" there, and code 99 is "-" here but the channel's own text
// there.
std::string BalanceUnitText(int16_t code) {
  switch (code) {
    case 1: return "V";
    case 2: return "m/m";
    case 3: return "°C";
    case 4: return "V/V";
    case 5: return "";
    default: return "-";
  }
}

int16_t NearestCode(float value) {
  const double rounded = RoundHalfEven(value);
  // The negated test also catches NaN, for which both comparisons are false. It must precede the
  // cast, since converting an out-of-range double to int16_t is undefined. So 2.5 gives 2, 3.5
  // gives 4, and 40000 gives 0.
  if (!(rounded >= INT16_MIN && rounded <= INT16_MAX)) return 0;
  return static_cast<int16_t>(rounded);
}

}  // namespace

DecodedUnits DecodeUnits(int16_t code, const std::string& units_text) {
  switch (code) {
    case 0: return {"", kNoExponent};
    case 1: return {"V", kNoExponent};
    case 2: return {"m/m", -6};
    case 3: return {"°C", 0};
    case 4: return {"V/V", kNoExponent};
    case 5: return {"%", 0};
    // The one code whose text comes from the channel itself instead of this table.
    case 99: return {units_text, 0};
    default: return {"", 0};
  }
}

void clsKBusChannel::SetSource(std::shared_ptr<NodrexCtrl> control,
                               std::shared_ptr<clsNodrexDevice> device, int16_t port,
                               int16_t node, int16_t channel) {
  control_ = std::move(control);
  device_ = std::move(device);
  port_ = port;
  node_ = node;
  channel_ = channel;
}

std::string clsKBusChannel::Name() const { return device_->ChannelNameEx(port_, node_, channel_); }

void clsKBusChannel::SetName(const std::string& name) {
  if (device_->ChannelNameEx(port_, node_, channel_) == name) return;
  // With the own name emptied, the next ChannelNameEx call shows what the channel is called
  // without one. Only if that differs from the request is the name stored.
  device_->SetChannelName(port_, node_, channel_, "");
  if (device_->ChannelNameEx(port_, node_, channel_) != name) {
    device_->SetChannelName(port_, node_, channel_, name);
  }
}

std::string clsKBusChannel::Description() const {
  return device_->Description(port_, node_, channel_);
}

void clsKBusChannel::SetDescription(const std::string& text) {
  device_->SetDescription(port_, node_, channel_, text);
}

std::string clsKBusChannel::Units() const { return State().units_tx; }

int16_t clsKBusChannel::DefaultExponent() const {
  const NodrexChannelState s = State();
  return DecodeUnits(s.units, s.units_tx).exponent;
}

double clsKBusChannel::CurrentValue() const { return control_->Value(port_, node_, channel_); }
double clsKBusChannel::BalanceValue() const { return State().bal_value; }
double clsKBusChannel::TareValue() const { return NoValue; }

void clsKBusChannel::SetTareValue(double value) {
  (void)control_->Edit(port_, node_, channel_, [value](NodrexChannelState& s) { s.tare_value = value; });
}

bool clsKBusChannel::BalanceUse() const { return State().buse; }

void clsKBusChannel::SetBalanceUse(bool use) {
  (void)control_->Edit(port_, node_, channel_, [use](NodrexChannelState& s) { s.buse = use; });
}

void clsKBusChannel::SetTareUse(bool use) {
  (void)control_->Edit(port_, node_, channel_, [use](NodrexChannelState& s) { s.tare_use = use; });
}

std::string clsKBusChannel::BalanceUnits() const {
  const NodrexChannelState s = State();
  return DecodeUnits(s.bal_units, s.units_tx).text;
}

double clsKBusChannel::ScanInterval() const {
  const NodrexChannelState s = State();
  return s.active ? s.interval_ms : 0;
}

void clsKBusChannel::PutScanInterval(double interval_ms) {
  double value = interval_ms;
  // Written as a negation so that NaN also switches the channel off.
  if (!(value > 0)) {
    // Only the flag changes; interval_ms keeps its last value, and ScanInterval reports 0 because
    // it tests the flag first.
    value = 0;
    (void)control_->Edit(port_, node_, channel_, [](NodrexChannelState& s) { s.active = false; });
  } else {
    // Clamping before rounding keeps the cast within int32_t, whose maximum is above 2e9. An
    // interval of 3 becomes 10, and 12.5 is stored in the control as 12.
    value = std::min(std::max(value, 10.0), 1e9);
    const auto whole = static_cast<int32_t>(RoundHalfEven(value));
    (void)control_->Edit(port_, node_, channel_, [whole](NodrexChannelState& s) {
      s.interval_ms = whole;
      s.active = true;
    });
  }
  // The base receives the clamped value before rounding, or 0 for an inactive channel.
  ForwardingChannel::PutScanInterval(value);
}

int32_t clsKBusChannel::GetGroupDescriptions(std::vector<int32_t>* groups) {
  *groups = {100, 300, 400, 500};
  return 4;
}

int32_t clsKBusChannel::ChannelType() const { return kChannelTypeBusNetwork; }

int32_t clsKBusChannel::GetParameterDescriptions(std::vector<std::string>* descriptions) {
  descriptions->assign(std::begin(kParameterDescriptions), std::end(kParameterDescriptions));
  return 8;
}

int32_t clsKBusChannel::GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                      std::vector<std::string>* texts) {
  // One snapshot feeds all three arrays, so the values belong to the same state. The unit
  // parameters 1621 and 2001 carry their content in the texts and a 0 in the values.
  const NodrexChannelState s = State();
  *ids = {103, 1100, 1200, 1620, 1621, 1800, 1901, 2001};
  *values = {static_cast<float>(s.meas_type), s.kfac, s.bridge, static_cast<float>(s.gain), 0,
             s.buse ? 1.0f : 0.0f, s.bal_value, 0};
  *texts = {"", "", "", "", s.units_tx, "", "", BalanceUnitText(s.bal_units)};
  return 8;
}

void clsKBusChannel::SetParameters(int32_t count, std::span<const int32_t> ids,
                                   std::span<const float> values) {
  device_->SetLocalParam();
  for (int32_t i = 0; i < count; ++i) {
    const auto at = static_cast<size_t>(i);
    // A count larger than either span ends the loop at the shorter one; values applied up to then
    // stay applied.
    if (at >= ids.size() || at >= values.size()) break;
    const float value = values[at];
    (void)control_->Edit(port_, node_, channel_, [&](NodrexChannelState& s) {
      switch (ids[at]) {
        case 103: s.meas_type = NearestCode(value); break;
        case 1100: s.kfac = value; break;
        case 1200: s.bridge = value; break;
        case 1620: s.gain = NearestCode(value); break;
        case 1800: s.buse = value != 0; break;
        case 1901: s.bal_value = value; break;
        default: break;  // 1621, 2001 and the rest are not set here
      }
    });
  }
}

void clsKBusChannel::SendParameters() { device_->SendAllParam(); }

int16_t clsKBusChannel::GetListItems(int32_t parameter_id, std::vector<int16_t>* values,
                                     std::vector<std::string>* texts) {
  const NodrexChannelState s = State();
  const bool wide = s.dev_type == 2;
  values->clear();
  texts->clear();
  if (parameter_id == 103) {
    *values = {0, 1, 2, 3, 4, 5, 20, 21, 36, 6};
    *texts = NodrexInputTypeNames();
    // Padding with empty names gives each of the ten codes a text, even if the name list is
    // shorter. Code 6 stands last so that cutting both lists to nine removes exactly that input
    // type when dev_type is not 2.
    texts->resize(values->size());
    const size_t count = wide ? 10 : 9;
    values->resize(count);
    texts->resize(count);
    return static_cast<int16_t>(count);
  }
  if (parameter_id != 1620) return ForwardingChannel::GetListItems(parameter_id, values, texts);
  // The ranges depend on the input type, so after parameter 103 changes, the list for 1620 has to
  // be fetched again.
  switch (s.meas_type) {
    case 1: case 3: case 5: case 36: {
      float f = 1;
      // Scales the strain ranges by k-factor and bridge factor. With 2 and 1, f is 1 and the first
      // range is 3500 µm/m; with 2 and 4, f is 0.25 and it is 875. A product that is not positive
      // leaves f at 1, which also avoids dividing by zero.
      if (s.bridge * s.kfac > 0) f = 2.0f / (s.kfac * s.bridge);
      *values = {0, 1, 2};
      for (const float full : {3500.0f, 16000.0f, 70000.0f}) {
        texts->push_back("+/-" + std::to_string(std::llround(static_cast<double>(f * full))) +
                         " µm/m");
      }
      break;
    }
    case 2:
      *values = {1, 2, 3};
      *texts = {"-20 - +20 °C", "-90 - +110 °C", "100 - +300 °C"};
      // Codes and names are shortened together to stay paired; here the 100 to 300 °C range drops
      // out.
      if (wide) {
        values->resize(2);
        texts->resize(2);
      }
      break;
    case 20: case 21:
      *values = {0, 1, 2, 3};
      *texts = {"+/- 2 mV/V", "+/- 8 mV/V", "+/- 40 mV/V", "+/- 100 mV/V"};
      if (wide) {
        values->resize(3);
        texts->resize(3);
      }
      break;
    case 6:
      *values = {3};
      *texts = {"0 - 100 %"};
      break;
    default:
      *values = {0, 1, 2, 3};
      *texts = {"+/- 5 mV", "+/- 20 mV", "+/- 100 mV", wide ? "-1700 - +2000 mV" : "+/- 250 mV"};
      break;
  }
  return static_cast<int16_t>(values->size());
}

std::string clsKBusChannel::GetListItemName(int32_t parameter_id, int32_t value) {
  if (parameter_id == 103 || parameter_id == 1620) {
    std::vector<int16_t> codes;
    std::vector<std::string> names;
    const int16_t count = GetListItems(parameter_id, &codes, &names);
    // Searches by code, not position: temperature ranges start at code 1, and input type 20 is the
    // seventh entry. A value that is not in the list falls through to the base.
    for (int16_t i = 0; i < count; ++i) {
      if (codes[static_cast<size_t>(i)] == value) return names[static_cast<size_t>(i)];
    }
  }
  return ForwardingChannel::GetListItemName(parameter_id, value);
}

}  // namespace mv
