// The logger's "Device" record of the configuration file and its block of
// the text export.
#include <array>

#include "app/devices/logger/vantrel_device.h"
#include "platform/ascii.h"
#include "controls/logger/logger_ids.h"

namespace mv {
namespace {

// The outputs are numbered 0 to 3, both as the first argument of the control's calls and as the
// suffix of the AO_ keys, so the last input is stored under "AO_Input3".
constexpr int kAnalogOutputs = 4;

// A text of the device or the user on one export line: tabs and line
// breaks become blanks, so the block keeps its columns and lines.
std::string OneField(std::string text) {
  return Blanked(std::move(text), kLineBreaksAndTabs);
}

// One analog output as DISPIDs 1029 and 1030 pass it.
struct OutputValues {
  int16_t input = 0;
  // These scales map 0 to 0 and 1 to 1. LoadProperties falls back to the same numbers when the
  // keys are missing.
  float scale_in1 = 0, scale_out1 = 0, scale_in2 = 1, scale_out2 = 1;
};

// Runs the steps in order while they succeed; the first failure stays.
class Steps {
 public:
  // The operand has already been evaluated when this runs, so the steps of a chain take place in
  // written order, even those after a failure. Only the first failure is kept. Code that must not
  // run after a failure therefore tests ok() before it makes the next call.
  Steps& operator<<(HRESULT hr) {
    if (SUCCEEDED(hr_) && FAILED(hr)) hr_ = hr;
    return *this;
  }
  bool ok() const { return SUCCEEDED(hr_); }
  HRESULT result() const { return hr_; }

 private:
  HRESULT hr_ = S_OK;
};

}  // namespace

// Collects the control's values into locals, then writes them and the device's own fields to the
// bag, and finally adds the analog outputs one at a time.
HRESULT clsVantrelDevice::StoreProperties(PropertyBag* bag) {
  Steps steps;
  int16_t cf_master = 0, rs232 = 0, rs485 = 0, max_channel = 0, value_unit = 0, peak = 0;
  int16_t filter = 0;
  int32_t comm_type = 0, comm_number = 0, serial = 0;
  std::string firmware;
  steps << control_.Int32(kd7400::kCommType, &comm_type)
        << control_.Int32(kd7400::kCommNumber, &comm_number)
        << control_.Int16(kd7400::kCfMaster, &cf_master) << control_.Text(kd7400::kFirmware, &firmware)
        << control_.Int16(kd7400::kRs232Speed, &rs232) << control_.Int16(kd7400::kRs485Speed, &rs485)
        << control_.Int32(kd7400::kSerialNumber, &serial)
        << control_.Int16(kd7400::kMaxChannel, &max_channel)
        << control_.Int16(kd7400::kValueUnit, &value_unit)
        << control_.Int16(kd7400::kPeakMode, &peak) << control_.Int16(kd7400::kDatalogFilter, &filter);
  // Returning here means that a control value that cannot be read leaves the bag untouched.
  if (!steps.ok()) return steps.result();
  // A third argument is the default of the key and has to equal the fallback LoadProperties uses
  // for it: 0 for CFMaster and 19200 for both speeds. LogicalNumber, Type, Slots, FWVersion and
  // MaxChannel are written here, but LoadProperties does not read them.
  steps << bag->WriteProperty("DeviceType", Variant(device_type_))
        << bag->WriteProperty("Name", Variant(stored_name_))
        << bag->WriteProperty("Address", Variant(address_))
        << bag->WriteProperty("CommType", Variant(comm_type))
        << bag->WriteProperty("CommNumber", Variant(comm_number))
        << bag->WriteProperty("LogicalNumber", Variant(LogicalNumber()))
        << bag->WriteProperty("ProcessorCard", Variant(ProcessorCard()))
        << bag->WriteProperty("Type", Variant("Vantrel"))
        << bag->WriteProperty("Slots", Variant(slot_count_))
        << bag->WriteProperty("CFMaster", Variant(cf_master), Variant(int16_t{0}))
        << bag->WriteProperty("FWVersion", Variant(firmware))
        << bag->WriteProperty("RS232Speed", Variant(rs232), Variant(int16_t{19200}))
        << bag->WriteProperty("RS485Speed", Variant(rs485), Variant(int16_t{19200}))
        << bag->WriteProperty("SerialNumber", Variant(serial))
        << bag->WriteProperty("MaxChannel", Variant(max_channel))
        << bag->WriteProperty("ValueUnit", Variant(value_unit))
        << bag->WriteProperty("PeakValueActive", Variant(peak))
        << bag->WriteProperty("DatalogFilter", Variant(filter));
  for (int i = 0; i < kAnalogOutputs && steps.ok(); ++i) {
    // The arguments go by reference: the first selects the output, and the other five are
    // placeholders of the right type that the control fills. Their order is input, in 1, out 1, in
    // 2, out 2.
    ArgumentList args{Argument{Variant(static_cast<int16_t>(i)), true},
                      Argument{Variant(int16_t{0}), true}, Argument{Variant(0.0f), true},
                      Argument{Variant(0.0f), true},       Argument{Variant(1.0f), true},
                      Argument{Variant(1.0f), true}};
    steps << control_.Call(kd7400::kGetAnalogOutput, args);
    OutputValues v;
    steps << args[1].value.ToInt16(&v.input) << args[2].value.ToFloat(&v.scale_in1)
          << args[3].value.ToFloat(&v.scale_out1) << args[4].value.ToFloat(&v.scale_in2)
          << args[5].value.ToFloat(&v.scale_out2);
    // Leaves before anything of this output is written, so values that could not be read never
    // reach the bag.
    if (!steps.ok()) break;
    const std::string n = std::to_string(i);
    steps << bag->WriteProperty("AO_Input" + n, Variant(v.input), Variant(int16_t{0}));
    // An output with input 0 is stored without its scales. If its scale_out2 was 10, it comes back
    // from the file as 1.
    if (v.input != 0) {
      steps << bag->WriteProperty("AO_ScaleIn1_" + n, Variant(v.scale_in1))
            << bag->WriteProperty("AO_ScaleOut1_" + n, Variant(v.scale_out1))
            << bag->WriteProperty("AO_ScaleIn2_" + n, Variant(v.scale_in2))
            << bag->WriteProperty("AO_ScaleOut2_" + n, Variant(v.scale_out2));
    }
  }
  return steps.result();
}

// Reads the identity and connection first and applies them together, then passes the settings to
// the control one by one. After a later failure, what was already applied stays, and the first
// failure is returned.
HRESULT clsVantrelDevice::LoadProperties(const PropertyBag& bag) {
  Steps steps;
  int32_t type = kLoggerTypeThirteenSlots;
  std::string name;
  int16_t address = 0;
  int32_t comm_type = -1, comm_number = -1;
  steps << bag.ReadProperty("DeviceType", Variant(int32_t{1})).ToInt32(&type)
        << bag.ReadProperty("Name", Variant("")).ToString(&name)
        << bag.ReadProperty("Address", Variant(int16_t{0})).ToInt16(&address)
        << bag.ReadProperty("CommType", Variant(int32_t{-1})).ToInt32(&comm_type)
        << bag.ReadProperty("CommNumber", Variant(int32_t{-1})).ToInt32(&comm_number);
  // Up to this point the device is unchanged, so a value that does not convert leaves it as it
  // was.
  if (!steps.ok()) return steps.result();
  SetDeviceType(type);
  SetName(name);
  // A file without CommType or CommNumber passes -1 for it here.
  SelectDeviceEx(comm_type, comm_number, address, false);

  // A missing serial number or value unit leaves the control's own value.
  struct Setting {
    const char* key;
    DispId dispid;
    int16_t fallback;
  };
  for (const Setting& s : {Setting{"CFMaster", kd7400::kCfMaster, 0},
                           Setting{"RS232Speed", kd7400::kRs232Speed, 19200},
                           Setting{"RS485Speed", kd7400::kRs485Speed, 19200}}) {
    int16_t v = 0;
    // The read is a statement of its own so that the ok() test below can hold back the Put of a
    // value that did not convert.
    steps << bag.ReadProperty(s.key, Variant(s.fallback)).ToInt16(&v);
    if (steps.ok()) steps << control_.Put(s.dispid, Variant(v));
  }
  // Contains is asked first because a fallback number could not be told from a stored one.
  if (bag.Contains("SerialNumber")) {
    int32_t serial = 0;
    steps << bag.ReadProperty("SerialNumber").ToInt32(&serial);
    if (steps.ok()) steps << control_.Put(kd7400::kSerialNumber, Variant(serial));
  }
  if (bag.Contains("ValueUnit")) {
    int16_t unit = 0;
    steps << bag.ReadProperty("ValueUnit").ToInt16(&unit);
    if (steps.ok()) steps << control_.Put(kd7400::kValueUnit, Variant(unit));
  }
  int16_t peak = 0, filter = 0, processor = 0;
  steps << bag.ReadProperty("PeakValueActive", Variant(int16_t{0})).ToInt16(&peak);
  // Unlike the serial number, a missing PeakValueActive is put to the control as 0.
  if (steps.ok()) steps << control_.Put(kd7400::kPeakMode, Variant(peak));
  steps << bag.ReadProperty("DatalogFilter", Variant(int16_t{0})).ToInt16(&filter);
  if (steps.ok()) {
    int16_t current = 0;
    steps << control_.Int16(kd7400::kDatalogFilter, &current);
    // The Put is left out only when both the file and the control have 0. A stored 0 still
    // replaces a current 3, and a stored 5 is put even over a current 5.
    if (steps.ok() && !(filter == 0 && current == 0)) {
      steps << control_.Put(kd7400::kDatalogFilter, Variant(filter));
    }
  }
  steps << bag.ReadProperty("ProcessorCard", Variant(int16_t{0})).ToInt16(&processor);
  if (steps.ok()) stored_processor_card_ = processor;

  // Every output is set, including those with input 0. Their missing scales arrive as 0, 0, 1, 1
  // and replace what the control held before.
  for (int i = 0; i < kAnalogOutputs && steps.ok(); ++i) {
    const std::string n = std::to_string(i);
    OutputValues v;
    steps << bag.ReadProperty("AO_Input" + n, Variant(int16_t{0})).ToInt16(&v.input)
          << bag.ReadProperty("AO_ScaleIn1_" + n, Variant(0.0f)).ToFloat(&v.scale_in1)
          << bag.ReadProperty("AO_ScaleOut1_" + n, Variant(0.0f)).ToFloat(&v.scale_out1)
          << bag.ReadProperty("AO_ScaleIn2_" + n, Variant(1.0f)).ToFloat(&v.scale_in2)
          << bag.ReadProperty("AO_ScaleOut2_" + n, Variant(1.0f)).ToFloat(&v.scale_out2);
    if (!steps.ok()) break;
    ArgumentList args{Argument{Variant(static_cast<int16_t>(i)), true},
                      Argument{Variant(v.input), true},      Argument{Variant(v.scale_in1), true},
                      Argument{Variant(v.scale_out1), true}, Argument{Variant(v.scale_in2), true},
                      Argument{Variant(v.scale_out2), true}};
    steps << control_.Call(kd7400::kSetAnalogOutput, args);
  }
  return steps.result();
}

// Appends a device line, one line per slot, and then the text of the channels. Values that cannot
// be read become 0 or an empty text, so the ten columns stay aligned with their headings.
void clsVantrelDevice::ExportAsText(std::string* out) {
  const auto number = [&](DispId dispid) { return std::to_string(control_.Int16Or(dispid, 0)); };
  std::string& o = *out;
  o += "DeviceName\tAddress\tCF Master\tDisplay Time\tFirmware Version\tRS232 Speed\t"
       "RS485 Speed\tSerial Number\tValue Unit\tDatalogFilter\r\n";
  o += OneField(Name()) + "\t" + std::to_string(address_) + "\t" + number(kd7400::kCfMaster) + "\t" +
       number(kd7400::kDisplayTime) + "\t" + OneField(control_.TextOr(kd7400::kFirmware, "")) + "\t" +
       number(kd7400::kRs232Speed) + "\t" + number(kd7400::kRs485Speed) + "\t" +
       std::to_string(control_.Int32Or(kd7400::kSerialNumber, 0)) + "\t" +
       number(kd7400::kValueUnit) + "\t" + number(kd7400::kDatalogFilter) + "\r\n";
  o += "SlotNumber\tCard Type\r\n";
  // Slots count from 1. A slot without an object is listed as kCardEmpty, so the table has
  // slot_count_ lines.
  for (int16_t s = 1; s <= slot_count_; ++s) {
    const SlotPtr slot = Slots(s);
    o += std::to_string(s) + "\t" + std::to_string(slot ? slot->card() : kCardEmpty) + "\r\n";
  }
  // One flag serves the channels of all slots, so a heading written by one channel need not be
  // repeated by the next.
  bool header_pending = true;
  for (int16_t s = 1; s <= slot_count_; ++s) {
    const SlotPtr slot = Slots(s);
    if (!slot) continue;
    for (int16_t c = 1; c <= slot->ChannelCount(); ++c) {
      if (const ChannelPtr channel = slot->channels(c)) channel->ExportAsText(out, &header_pending);
    }
  }
}

}  // namespace mv
