/*
 * Presents one channel of a measuring system, addressed by port, address, channel and mux, as a
 * document channel. Values, names and parameters are read from and written to the device's control
 * at the time of the call, while the storage members work on the base channel. Without a device,
 * readers give neutral values and writers leave the control alone. Parameter changes form a batch
 * that SetParameters opens and SendParameters sends. The text export gathers the same values into
 * one tab-separated row per channel.
 */
#include "app/devices/measuring_system/tr5120_channel.h"
#include "platform/ascii.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "app/devices/measuring_system/tr5120_device.h"
#include "app/document/basic_channel_storage.h"
#include "app/document/document_context.h"
#include "app/document/text_export.h"
#include "platform/rounding.h"

namespace mv {
namespace {

using namespace tr5120;

constexpr int32_t kOhmsText = 1336;

// The single's shortest decimal text, as a double, so that 2.1f exports as
// 2.1.
double Shortest(float f) {
  // Infinities and NaN have no decimal text to export and become 0.
  if (!std::isfinite(f)) return 0;
  char text[32];
  // Widening 2.1f directly would give about 2.0999999. The shortest text that identifies the
  // single is "2.1", and reading that as a double gives 2.1. 32 characters hold any such text, so
  // the error code is not looked at.
  const auto end = std::to_chars(text, text + sizeof(text), f).ptr;
  double d = f;
  std::from_chars(text, end, d);
  return d;
}

// A value narrowed to a 16-bit parameter: nearest, halves to even; false
// outside the range.
bool ToInt16(float value, int16_t* out) {
  const double rounded = RoundHalfEven(value);
  // The condition is written as a negated range so that NaN fails it too. The test follows the
  // rounding: 32767.4 becomes 32767 and passes, while 32767.5 becomes 32768 and is refused.
  if (!(rounded >= std::numeric_limits<int16_t>::min() &&
        rounded <= std::numeric_limits<int16_t>::max())) {
    return false;
  }
  *out = static_cast<int16_t>(rounded);
  return true;
}

// A text from outside as one export field: no tab or line break of its own.
std::string Flat(std::string text) {
  return Blanked(std::move(text), kLineBreaksAndTabs);
}

// The order must match the field() calls in ExportAsText. The 23 headings here are followed by the
// trip columns, which are numbered there.
constexpr const char* kExportHeadings[] = {
    "CAN Port", "CAN Address", "Channel #", "Mux #", "Name", "Log Interval (msec)",
    "Measurement Type", "Units", "Range", "Dead Band", "Method", "Excitation",
    "Bridge Factor", "Bridge Load", "k-Factor", "Balance", "BalanceUse", "Tare", "TareUse",
    "Shunt", "Polynom_0", "Polynom_1", "Description"};

}  // namespace

// Only code 99 uses `units_text`. An unknown code returns false and leaves *text and *exponent as
// they were.
bool Tr5120UnitFromCode(int16_t code, const std::string& units_text, std::string* text,
                        int16_t* exponent) {
  switch (code) {
    case 0: *text = ""; *exponent = 252; return true;
    case 1: *text = "V"; *exponent = 252; return true;
    case 2: *text = "m/m"; *exponent = -6; return true;
    case 3: *text = "°C"; *exponent = 0; return true;
    case 4: *text = "V/V"; *exponent = 252; return true;
    case 5: *text = "%"; *exponent = 0; return true;
    case 6: *text = "K"; *exponent = 0; return true;
    case 7: *text = "°F"; *exponent = 0; return true;
    case 8: *text = "A"; *exponent = 252; return true;
    case 9: *text = DocumentText(kOhmsText); *exponent = 252; return true;
    case 99: *text = units_text; *exponent = 0; return true;
    default: return false;
  }
}

// The channel holds its device weakly and does not keep it alive, which is why the members ask
// Device() anew and check the result.
void clsTR5120Channel::SetSource(std::weak_ptr<clsTR5120Device> device, const ChannelAt& at) {
  device_ = std::move(device);
  at_ = at;
}

// Descriptions are kept by port, address and this one number, which combines channel and mux.
int16_t clsTR5120Channel::code() const {
  return MeasuringSystemDevice::MakeChannel(at_.channel, at_.mux);
}

// ---- fields -------------------------------------------------------------------

std::string clsTR5120Channel::Name() const {
  const auto d = Device();
  return d ? d->ChannelNameEx(at_.port, at_.address, at_.channel, at_.mux) : "";
}

void clsTR5120Channel::SetName(const std::string& name) {
  const auto d = Device();
  if (!d || Name() == name) return;
  (void)d->calls().Put(kChannelName, at_, Variant(""));
  // With the own name cleared above, Name() now gives the default, so a text equal to it is not
  // stored as a name.
  if (Name() == name) return;  // the default name: no name of its own
  (void)d->calls().Put(kChannelName, at_, Variant(name));
}

std::string clsTR5120Channel::Description() const {
  const auto d = Device();
  return d ? d->Description(at_.port, at_.address, code()) : "";
}

void clsTR5120Channel::SetDescription(const std::string& text) {
  if (const auto d = Device()) d->SetDescription(at_.port, at_.address, code(), text);
}

std::string clsTR5120Channel::Units() const {
  const auto d = Device();
  return d ? d->calls().Text(kUnitsText, at_) : "";
}

int16_t clsTR5120Channel::DefaultExponent() const {
  const auto d = Device();
  if (!d) return 0;
  std::string text;
  int16_t exponent = 0;
  // The empty units text is enough here, because code 99 has the exponent 0 whatever its text is.
  return Tr5120UnitFromCode(d->calls().I2(kUnits, at_), "", &text, &exponent) ? exponent : 0;
}

// A missing device and a failed call both give 0, which cannot be told from a measured 0 here. The
// peak, balance and tare readers behave the same way.
double clsTR5120Channel::CurrentValue() const {
  const auto d = Device();
  return d ? d->calls().R4(kValue, at_) : 0;
}

double clsTR5120Channel::PeakValueLow() const {
  const auto d = Device();
  return d ? d->calls().R4(kPeakValueLow, at_) : 0;
}

void clsTR5120Channel::SetPeakValueLow(double value) {
  // The value is narrowed to a single, so reading it back can give a slightly different double.
  if (const auto d = Device()) (void)d->calls().Put(kPeakValueLow, at_, Variant(static_cast<float>(value)));
}

double clsTR5120Channel::PeakValueHigh() const {
  const auto d = Device();
  return d ? d->calls().R4(kPeakValueHigh, at_) : 0;
}

void clsTR5120Channel::SetPeakValueHigh(double value) {
  if (const auto d = Device()) (void)d->calls().Put(kPeakValueHigh, at_, Variant(static_cast<float>(value)));
}

double clsTR5120Channel::BalanceValue() const {
  const auto d = Device();
  return d ? d->calls().R4(kBalanceValue, at_) : 0;
}

double clsTR5120Channel::TareValue() const {
  const auto d = Device();
  return d ? d->calls().R4(kTareValue, at_) : 0;
}

void clsTR5120Channel::SetTareValue(double value) {
  if (const auto d = Device()) (void)d->calls().Put(kTareValue, at_, Variant(static_cast<float>(value)));
}

bool clsTR5120Channel::BalanceUse() const {
  const auto d = Device();
  return d && d->calls().Bool(kUseBalance, at_);
}

void clsTR5120Channel::SetBalanceUse(bool use) {
  if (const auto d = Device()) (void)d->calls().Put(kUseBalance, at_, Variant(use));
}

bool clsTR5120Channel::TareUse() const {
  const auto d = Device();
  return d && d->calls().Bool(kUseTare, at_);
}

void clsTR5120Channel::SetTareUse(bool use) {
  if (const auto d = Device()) (void)d->calls().Put(kUseTare, at_, Variant(use));
}

std::string clsTR5120Channel::BalanceUnits() const {
  const auto d = Device();
  if (!d) return "";
  std::string text;
  int16_t exponent = 0;
  // The unit of the balance value has its own code. The channel's units text is passed along for
  // code 99, and an unknown code gives an empty text.
  return Tr5120UnitFromCode(d->calls().I2(kBalanceUnits, at_), d->calls().Text(kUnitsText, at_),
                            &text, &exponent)
             ? text
             : "";
}

std::string clsTR5120Channel::TareUnits() const { return Units(); }

// ---- interval --------------------------------------------------------------------

double clsTR5120Channel::ScanInterval() const {
  const auto d = Device();
  // A channel that measures nothing reports 0, even if the control still holds an interval for it.
  if (!d || d->calls().I2(kMeasType, at_) == kMeasNone) return 0;
  return d->calls().I4(kMeasInterval, at_);
}

// Stores the wanted interval in the base channel, passes it to the control and reads it back to
// see what was accepted. The outcome is left as an interval error: 0 for accepted, otherwise 1001,
// 1002 or 1003.
void clsTR5120Channel::PutScanInterval(double interval_ms) {
  SetIntervalSetError(0);
  double v = interval_ms;
  // The negated test sends NaN to 0 together with zero and negative intervals.
  if (!(v > 0)) {
    v = 0;
  } else {
    // The upper limit keeps the later cast within 32 bits, and the lower one turns 0.3 into 1
    // instead of letting it round to 0.
    v = std::clamp(v, 1.0, 1e9);
  }
  base().PutScanInterval(v);
  const auto d = Device();
  if (!d) return;
  (void)d->calls().Put(kMeasInterval, at_, Variant(static_cast<int32_t>(RoundHalfEven(v))));
  // A positive interval on a channel without a measurement type gives 1001. An interval of 0 is no
  // error there.
  if (d->calls().I2(kMeasType, at_) == kMeasNone && v > 0) {
    SetIntervalSetError(1001);
    return;
  }
  // The tolerance allows for the rounding of the Put: 2.5 is sent as 2 and differs by exactly 0.5,
  // which is accepted. If 30 was asked for and 50 is read back, the error is 1002; if 0 is read
  // back, it is 1003.
  if (std::abs(d->calls().I4(kMeasInterval, at_) - v) > 0.5) {
    SetIntervalSetError(d->calls().I4(kMeasInterval, at_) != 0 ? 1002 : 1003);
  }
}

// ---- storage-only members -----------------------------------------------------------

HRESULT clsTR5120Channel::LoadProperties(const PropertyBag& bag) {
  // The storage members hand base() to the shared routines instead of addressing the control
  // themselves.
  return BasicChannelStorage::LoadPropertiesOf(base(), bag);
}

HRESULT clsTR5120Channel::StoreProperties(PropertyBag* bag) {
  return BasicChannelStorage::StorePropertiesOf(base(), bag);
}

void clsTR5120Channel::LoadSettingsFromString(std::string_view prepared, int32_t* missing) {
  BasicChannelStorage::LoadSettingsFromStringOf(base(), prepared, missing);
}

void clsTR5120Channel::LoadSettingsFromFile() { BasicChannelStorage::LoadSettingsFromFileOf(base()); }

void clsTR5120Channel::SaveSettingsToFileNum(std::string* out) {
  BasicChannelStorage::SaveSettingsToFileNumOf(base(), out);
}

void clsTR5120Channel::SaveSettingsToFile() { BasicChannelStorage::SaveSettingsToFileOf(base()); }

// ---- parameter model -----------------------------------------------------------------

int32_t clsTR5120Channel::GetGroupDescriptions(std::vector<int32_t>* groups) {
  *groups = Tr5120ParameterGroups();
  return static_cast<int32_t>(groups->size());
}

int32_t clsTR5120Channel::GetParameterDescriptions(std::vector<std::string>* descriptions) {
  *descriptions = Tr5120ParameterDescriptions();
  return static_cast<int32_t>(descriptions->size());
}

// Fills three parallel lists of equal length. A parameter has its number in `values` or its text
// in `texts`, and the other entry stays 0 or empty. Without a device the lists keep their full
// length with neutral entries.
int32_t clsTR5120Channel::GetParameters(std::vector<int32_t>* ids, std::vector<float>* values,
                                        std::vector<std::string>* texts) {
  *ids = Tr5120ParameterIds();
  values->assign(ids->size(), 0);
  texts->assign(ids->size(), "");
  const auto d = Device();
  if (!d) return static_cast<int32_t>(ids->size());
  Tr5120Calls& c = d->calls();
  for (size_t i = 0; i < ids->size(); ++i) {
    float& value = (*values)[i];
    switch ((*ids)[i]) {
      case kParamInputType: value = c.I2(kMeasType, at_); break;
      case kParamBridgeLoad: value = c.R4(kBridgeLoad, at_); break;
      case kParamExcitation: value = c.I2(kExcitation, at_); break;
      case kParamMethod: value = c.I2(kMeasMethod, at_); break;
      case kParamDeadBand: value = c.R4(kDeadBand, at_); break;
      case kParamKFactor: value = c.R4(kKFactor, at_); break;
      case kParamBridgeFactor: value = c.R4(kBridgeFactor, at_); break;
      case kParamRange: value = c.I2(kRange, at_); break;
      case kParamUseBalance: value = c.Bool(kUseBalance, at_) ? 1 : 0; break;
      case kParamBalance: value = c.R4(kBalanceValue, at_); break;
      case kParamInputUnit:
        (*texts)[i] = Tr5120InputUnitText(c.I2(kMeasType, at_), c.Text(kUnitsText, at_),
                                          DocumentText(kOhmsText));
        break;
      case kParamUseTare: value = c.Bool(kUseTare, at_) ? 1 : 0; break;
      case kParamTare: value = c.R4(kTareValue, at_); break;
      case kParamTareUnit: (*texts)[i] = c.Text(kUnitsText, at_); break;
      // An id without a case keeps its place in the lists with 0 and an empty text.
      default: break;
    }
  }
  return static_cast<int32_t>(ids->size());
}

// Opens a batch on the device and writes the values in the given order. The caller ends the batch
// with SendParameters, also when this stopped early.
void clsTR5120Channel::SetParameters(int32_t count, std::span<const int32_t> ids,
                                     std::span<const float> values) {
  const auto d = Device();
  if (!d) return;
  d->SetLocalParam();
  Tr5120Calls& c = d->calls();
  // A negative count is raised to 0 before the cast, which would otherwise make it huge. The
  // shortest list then decides: count 5 with three ids and four values writes three.
  const size_t n = std::min({static_cast<size_t>(std::max(count, 0)), ids.size(), values.size()});
  for (size_t i = 0; i < n; ++i) {
    const float value = values[i];
    int16_t small = 0;
    const auto put16 = [&](DispId dispid) {
      // The range is checked before the Put, so a number that does not fit in 16 bits is never
      // sent in a shortened form.
      if (!ToInt16(value, &small)) return false;
      (void)c.Put(dispid, at_, Variant(small));
      return true;
    };
    bool written = true;
    switch (ids[i]) {
      case kParamInputType: written = put16(kMeasType); break;
      case kParamBridgeLoad: (void)c.Put(kBridgeLoad, at_, Variant(value)); break;
      case kParamExcitation: written = put16(kExcitation); break;
      case kParamMethod: written = put16(kMeasMethod); break;
      case kParamDeadBand: (void)c.Put(kDeadBand, at_, Variant(value)); break;
      case kParamKFactor: (void)c.Put(kKFactor, at_, Variant(value)); break;
      case kParamBridgeFactor: (void)c.Put(kBridgeFactor, at_, Variant(value)); break;
      case kParamRange: written = put16(kRange); break;
      case kParamUseBalance: (void)c.Put(kUseBalance, at_, Variant(value != 0)); break;
      case kParamBalance: (void)c.Put(kBalanceValue, at_, Variant(value)); break;
      case kParamUseTare: (void)c.Put(kUseTare, at_, Variant(value != 0)); break;
      case kParamTare: (void)c.Put(kTareValue, at_, Variant(value)); break;
      default: break;  // 2001, 2031 and unknown ids are not written
    }
    // Stops at the first number that does not fit. With input type 1, range 40000 and a dead band,
    // the input type is written and the other two are not. A Put that the control refuses does not
    // stop the loop and shows only in the failure count of calls().
    if (!written) return;  // the batch stays open until SendParameters
  }
}

void clsTR5120Channel::SendParameters() {
  if (const auto d = Device()) d->SendAllParam();
}

// The ranges on offer depend on the present measurement type, unit, excitation and factors, so the
// list is built afresh from the control at each call.
std::vector<ListItem> clsTR5120Channel::RangeList() const {
  const auto d = Device();
  if (!d) return {};
  Tr5120Calls& c = d->calls();
  Tr5120RangeInputs in;
  in.meas_type = c.I2(kMeasType, at_);
  in.units = c.I2(kUnits, at_);
  in.excitation = c.I2(kExcitation, at_);
  in.k_factor = c.R4(kKFactor, at_);
  in.bridge_factor = c.R4(kBridgeFactor, at_);
  return Tr5120RangeList(in, Program().locale.decimal_separator);
}

int16_t clsTR5120Channel::GetListItems(int32_t parameter_id, std::vector<int16_t>* values,
                                       std::vector<std::string>* texts) {
  // Only the range list depends on the channel's state; the lists of other parameters come from
  // the base channel.
  if (parameter_id != kParamRange) return base().GetListItems(parameter_id, values, texts);
  values->clear();
  texts->clear();
  for (const ListItem& item : RangeList()) {
    values->push_back(item.value);
    texts->push_back(item.text);
  }
  return static_cast<int16_t>(values->size());
}

std::string clsTR5120Channel::GetListItemName(int32_t parameter_id, int32_t value) {
  // Values 0 to 3 are looked up in the channel's current range list first. If no entry has the
  // value, the base channel names it.
  if (parameter_id == kParamRange && value >= 0 && value <= 3) {
    for (const ListItem& item : RangeList()) {
      if (item.value == value) return item.text;
    }
  }
  return base().GetListItemName(parameter_id, value);
}

// ---- text export ------------------------------------------------------------------------

void clsTR5120Channel::ExportAsText(std::string* out, bool* header_pending) {
  const auto d = Device();
  // Without a device nothing is written and the headings stay pending, so the next channel can
  // still write them.
  if (!d) return;
  if (*header_pending) {
    for (const char* heading : kExportHeadings) *out += std::string(heading) + "\t";
    // Four trips of five columns follow the 23 fixed ones. The count and order must agree with the
    // trip loop at the end of the row.
    for (int n = 1; n <= 4; ++n) {
      const std::string k = std::to_string(n);
      *out += "TripName_" + k + "\tTripType_" + k + "\tTripLevel_" + k + "\tTripHysteresis_" + k +
              "\tTripTimeout_" + k + " (msec.)\t";
    }
    *out += "\r\n";
    *header_pending = false;
  }
  Tr5120Calls& c = d->calls();
  const std::string& decimal = Program().locale.decimal_separator;
  const int32_t language = Program().language_id;
  const auto single = [&](float f) { return ExportNumberText(Shortest(f), decimal); };
  std::string row;
  // Every field ends with a tab, the last one included, just as in the heading line.
  const auto field = [&row](const std::string& text) { row += text + "\t"; };
  for (int16_t part : {at_.port, at_.address, at_.channel, at_.mux}) field(std::to_string(part));
  field(Flat(d->ChannelNameEx(at_.port, at_.address, at_.channel, at_.mux)));
  field(std::to_string(c.I4(kMeasInterval, at_)));
  field(d->InputTypeName(at_.port, at_.address, at_.channel, at_.mux));
  field(Flat(c.Text(kUnitsText, at_)));
  field(GetListItemName(kParamRange, c.I2(kRange, at_)));
  field(single(c.R4(kDeadBand, at_)));
  field(Tr5120ListText(kParamMethod, c.I2(kMeasMethod, at_), language));
  field(Tr5120ListText(kParamExcitation, c.I2(kExcitation, at_), language));
  field(single(c.R4(kBridgeFactor, at_)));
  field(single(c.R4(kBridgeLoad, at_)));
  field(single(c.R4(kKFactor, at_)));
  field(single(c.R4(kBalanceValue, at_)));
  field(c.Bool(kUseBalance, at_) ? "1" : "0");
  field(single(c.R4(kTareValue, at_)));
  field(c.Bool(kUseTare, at_) ? "1" : "0");
  field(single(c.R4(kShunt, at_)));
  // The factor index is a fifth argument behind the address, so the call is spelled out instead of
  // going through R4.
  for (int16_t i = 0; i < 2; ++i) {
    float factor = 0;
    (void)c.Call(kLinFactor, {Variant(at_.port), Variant(at_.address), Variant(at_.channel),
                              Variant(at_.mux), Variant(i)})
        .value.ToFloat(&factor);
    field(single(factor));
  }
  field(Flat(d->Description(at_.port, at_.address, code())));
  for (int16_t trip = 0; trip < 4; ++trip) {
    std::vector<Variant> got;
    // Arguments 0 to 4 select the channel and trip. The control fills 5 to 9 with type, level,
    // hysteresis, name and timeout, which is not the order of the columns.
    const InvokeResult r = c.Call(
        kGetTrip, {Variant(at_.port), Variant(at_.address), Variant(at_.channel), Variant(at_.mux),
                   Variant(trip), Variant(int16_t{0}), Variant(0.0f), Variant(0.0f), Variant(""),
                   Variant::Currency(0)},
        &got);
    std::string name;
    int16_t type = 0;
    float level = 0, hysteresis = 0;
    int64_t timeout = 0;
    // If the call fails, the neutral values above are exported, so the row keeps all its columns.
    if (SUCCEEDED(r.hr) && got.size() == 10) {
      (void)got[8].ToString(&name);
      (void)got[5].ToInt16(&type);
      (void)got[6].ToFloat(&level);
      (void)got[7].ToFloat(&hysteresis);
      timeout = got[9].CurrencyBits();
    }
    field(Flat(name));
    field(std::to_string(type));
    field(single(level));
    field(single(hysteresis));
    // A currency value is an integer counting ten-thousandths, so 15000000 is exported as 1500.
    field(ExportNumberText(static_cast<double>(timeout) / 10000.0, decimal));
  }
  *out += row + "\r\n";
}

}  // namespace mv
