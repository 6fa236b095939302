// What the logger control asks of the simulated bus.
#include <algorithm>

#include "controls/logger/interval_text.h"
#include "controls/logger/logger_bus.h"

namespace mv {
namespace {

// Keeps the upper 20 bits and clears the low 12, which kChannelId leaves free by multiplying the
// logical number by 4096.
constexpr int32_t kLoggerMask = static_cast<int32_t>(0xFFFFF000u);

HRESULT NotConnected(const BusKey& key, std::string* error) {
  if (error != nullptr) *error = "No logger answers at " + key.Text();
  return E_FAIL;
}

// Returns E_INVALIDARG so that a check can report its reason and leave in one statement. A null
// `error` just drops the text.
HRESULT Refuse(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return E_INVALIDARG;
}

}  // namespace

// Builds the slot count followed by one card code per slot. Two slots holding codes 1 and 255 give
// "2,1,255". The kSlotConfiguration property and the kEventCardInSlotsChanged event both carry
// this text.
std::string LoggerBus::SlotText(const SimLogger& d) const {
  std::string text = std::to_string(d.SlotCount());
  for (int s = 0; s < d.SlotCount(); ++s) text += "," + std::to_string(d.cards[static_cast<size_t>(s)].code);
  return text;
}

// Makes `key` the client's logger. The selection stands even if nothing answers there; the queued
// event tells the two cases apart, with status 2 for a logger that answers and 0 for none.
void LoggerBus::Select(BusClient& c, const BusKey& key) {
  Lock lock(mutex_);
  c.key_ = key;
  c.selected_ = true;
  // A logical number written before the selection is filed only here, because LoggerPut files it
  // at once only for a selected client.
  if (c.logical_number_ >= 0) logical_numbers_[key] = c.logical_number_;
  const SimLogger* d = Connected(c);
  Enqueue(c, kd7400::kEventCommStatusChanges,
          {{Variant(int16_t{static_cast<int16_t>(d != nullptr ? 2 : 0)}), false}});
}

// Replaces the port part of the key and keeps the rest, such as the address. The inner scope gives
// up the mutex before Select takes it itself.
void LoggerBus::ChangePort(BusClient& c, int32_t type, int32_t number) {
  BusKey key;
  {
    Lock lock(mutex_);
    key = c.key_;
  }
  key.type = type;
  key.number = number;
  Select(c, key);
}

// Answers through two queued events, first the slots and then the datalog settings, not through a
// return value.
void LoggerBus::RequestConfiguration(BusClient& c) {
  Lock lock(mutex_);
  const SimLogger* d = Connected(c);
  if (d == nullptr) return;  // nothing answers; no report follows
  Enqueue(c, kd7400::kEventCardInSlotsChanged, {{Variant(SlotText(*d)), false}});
  Enqueue(c, kd7400::kEventNewDatalogSettings, {{Variant(DatalogSettings(*d)), false}});
}

// Reads from the connected logger if there is one, otherwise mostly from the client's shadow,
// which holds what LoggerPut last wrote. An unknown id returns DISP_E_MEMBERNOTFOUND and leaves
// `*out` untouched.
HRESULT LoggerBus::LoggerGet(BusClient& c, DispId dispid, Variant* out) {
  Lock lock(mutex_);
  const SimLogger* d = Connected(c);
  const LoggerShadow& s = c.shadow_;
  using namespace kd7400;
  switch (dispid) {
    case kFirmware: *out = Variant(d ? d->firmware : std::string()); break;
    case kSerialNumber:
      // The control remembers the serial number of the device it last
      // reached, so a lost connection is still reported under its name.
      if (d != nullptr) c.shadow_.serial = d->serial;
      *out = Variant(c.shadow_.serial);
      break;
    case kAddress: *out = Variant(c.key_.address); break;
    case kCfMaster: *out = Variant(d ? d->cf_master : s.cf_master); break;
    case kRs232Speed: *out = Variant(d ? d->rs232 : s.rs232); break;
    case kRs485Speed: *out = Variant(d ? d->rs485 : s.rs485); break;
    // Counts positions, not fitted channels: two slots give 2 * 4 = 8 whatever cards they hold.
    // With no logger the largest model is assumed, 13 * 4 = 52.
    case kMaxChannel:
      *out = Variant(static_cast<int16_t>((d ? d->SlotCount() : kMaxSlots) * kChannelsPerSlot));
      break;
    case kValueUnit: *out = Variant(d ? d->value_unit : s.value_unit); break;
    case kDisplayTime: *out = Variant(d ? d->display_time : int16_t{0}); break;
    case kLanguage: *out = Variant(c.language_); break;
    case kPeakMode: *out = Variant(d ? d->peak_mode : s.peak_mode); break;
    case kSlotConfiguration: *out = Variant(d ? SlotText(*d) : std::string("0")); break;
    case kLogicalNumber: *out = Variant(c.logical_number_); break;
    // Each logical number owns a block of 4096 ids above the bus's source value, so number 3 adds
    // 12288. A client without a number reports -1.
    case kChannelId:
      *out = Variant(c.logical_number_ < 0
                         ? int32_t{-1}
                         : static_cast<int32_t>(SourceLocked() +
                                                static_cast<uint32_t>(c.logical_number_) * 4096u));
      break;
    case kChannelMask: *out = Variant(kLoggerMask); break;
    case kPortList: {
      std::string text;
      // Writes "0," and then type, number and name for each port, each followed by a comma. A port
      // of type 1, number 2 and name A gives "0,1,2,A,". The names are indexed alongside the keys,
      // so both lists must have the same order. Without ports the text stays empty.
      if (!port_keys_.empty()) {
        text = "0,";
        for (size_t i = 0; i < port_keys_.size(); ++i) {
          text += std::to_string(port_keys_[i].first) + "," + std::to_string(port_keys_[i].second) +
                  "," + port_names_[i] + ",";
        }
      }
      *out = Variant(text);
      break;
    }
    case kCommType: *out = Variant(c.key_.type); break;
    case kCommNumber: *out = Variant(c.key_.number); break;
    case kProcessorCard: *out = Variant(d ? d->processor_card : s.processor_card); break;
    case kIntervalsInUse: {
      std::string text;
      if (d != nullptr) {
        // Lists one interval per position, four for each slot, with a comma before each but the
        // first. A two-slot logger gives eight numbers.
        for (int p = 0; p < d->SlotCount() * kChannelsPerSlot; ++p) {
          text += (p ? "," : "") + ShortNumber(d->intervals[static_cast<size_t>(p)]);
        }
      } else {
        text = s.intervals;
      }
      *out = Variant(text);
      break;
    }
    case kDatalogFilter: *out = Variant(d ? d->datalog_filter : s.datalog_filter); break;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  return S_OK;
}

// Checks the value first and stores it afterwards, so a refused write changes nothing. Most
// settings go to the shadow and, when connected, to the logger too, which lets LoggerGet still
// answer after the connection is lost.
HRESULT LoggerBus::LoggerPut(BusClient& c, DispId dispid, const Variant& value,
                             std::string* error) {
  Lock lock(mutex_);
  SimLogger* d = Connected(c);
  LoggerShadow& s = c.shadow_;
  using namespace kd7400;
  // Converts the value and checks it against an inclusive range. A failed conversion returns its
  // own code, a value out of range E_INVALIDARG. `*out` may already be overwritten on failure, so
  // callers must return before using it.
  const auto number = [&](int64_t low, int64_t high, int64_t* out) -> HRESULT {
    const HRESULT hr = value.ToInt64(out);
    if (FAILED(hr)) {
      if (error != nullptr) *error = "DISPID " + std::to_string(dispid) + ": type mismatch";
      return hr;
    }
    if (*out < low || *out > high) {
      return Refuse(error, "DISPID " + std::to_string(dispid) + ": " + std::to_string(*out) +
                               " is outside " + std::to_string(low) + ".." + std::to_string(high));
    }
    return S_OK;
  };
  int64_t v = 0;
  HRESULT hr = S_OK;
  // Stores the `v` that number() filled, so it must come after that check. The ranges used with it
  // all fit into 16 bits, which keeps the casts from cutting anything off.
  const auto set16 = [&](int16_t* device, int16_t* shadow) {
    *shadow = static_cast<int16_t>(v);
    if (device != nullptr) *device = static_cast<int16_t>(v);
  };
  switch (dispid) {
    case kSerialNumber:
      if (FAILED(hr = number(INT32_MIN, INT32_MAX, &v))) return hr;
      s.serial = static_cast<int32_t>(v);
      if (d) d->serial = s.serial;
      return S_OK;
    case kAddress: {
      // The property pages move the logger to a new hardware address.
      if (FAILED(hr = number(1, 255, &v))) return hr;
      BusKey target = c.key_;
      target.address = static_cast<int16_t>(v);
      // Writing the current address must end here, since the check below would find the logger
      // itself and report its address as in use.
      if (target == c.key_) return S_OK;
      // Only a selected logger that exists is moved. An occupied target address fails before
      // anything changes; without a logger just the client's key changes.
      if (c.selected_ && DeviceAt(c.key_) != nullptr) {
        if (DeviceAt(target) != nullptr) {
          if (error != nullptr) *error = "Address " + std::to_string(v) + " is in use";
          return E_FAIL;
        }
        // The logger's whole state goes to the new key, and the old entry is erased so that
        // nothing answers there any more.
        devices_[target] = std::move(devices_[c.key_]);
        devices_.erase(c.key_);
      }
      c.key_ = target;
      if (c.selected_ && c.logical_number_ >= 0) logical_numbers_[target] = c.logical_number_;
      return S_OK;
    }
    case kCfMaster:
      if (FAILED(hr = number(0, 255, &v))) return hr;
      set16(d ? &d->cf_master : nullptr, &s.cf_master);
      return S_OK;
    case kRs232Speed:
    case kRs485Speed:
      if (FAILED(hr = number(0, INT16_MAX, &v))) return hr;
      if (dispid == kRs232Speed) set16(d ? &d->rs232 : nullptr, &s.rs232);
      else set16(d ? &d->rs485 : nullptr, &s.rs485);
      return S_OK;
    case kValueUnit:
      if (FAILED(hr = number(0, 3, &v))) return hr;
      set16(d ? &d->value_unit : nullptr, &s.value_unit);
      return S_OK;
    case kLanguage:
      if (FAILED(hr = number(0, 0xFFFF, &v))) return hr;
      c.language_ = static_cast<int32_t>(v);
      return S_OK;
    case kPeakMode:
      // Hosts may write a Boolean True (-1) for "on".
      if (FAILED(hr = number(-1, 1, &v))) return hr;
      set16(d ? &d->peak_mode : nullptr, &s.peak_mode);
      return S_OK;
    // The value must convert to a Boolean but is not kept.
    case kCreated: {
      bool created = false;
      if (FAILED(value.ToBool(&created))) {
        if (error != nullptr) *error = "DISPID 1000: type mismatch";
        return DISP_E_TYPEMISMATCH;
      }
      return S_OK;
    }
    // -1 takes the number away and removes its entry. The upper limit 4095 makes 4095 * 4096 =
    // 16773120 the largest offset in kChannelId. Before a selection the number stays with the
    // client until Select files it.
    case kLogicalNumber:
      if (FAILED(hr = number(-1, 4095, &v))) return hr;
      c.logical_number_ = static_cast<int16_t>(v);
      if (c.selected_) {
        if (v >= 0) logical_numbers_[c.key_] = c.logical_number_;
        else logical_numbers_.erase(c.key_);
      }
      return S_OK;
    case kProcessorCard:
      if (FAILED(hr = number(-1, 255, &v))) return hr;
      set16(d ? &d->processor_card : nullptr, &s.processor_card);
      return S_OK;
    case kDatalogFilter:
      if (FAILED(hr = number(0, INT16_MAX, &v))) return hr;
      set16(d ? &d->datalog_filter : nullptr, &s.datalog_filter);
      return S_OK;
    default:
      if (error != nullptr) *error = "DISPID " + std::to_string(dispid) + " cannot be written";
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Balances or calibrates one channel, with slot and channel counted from zero, and queues the
// matching event. The clock is read once for the reading. LoggerCommand calls it with the mutex
// held.
void LoggerBus::BalanceChannel(const BusKey& key, SimLogger& d, int slot0, int ch0,
                               bool calibrate) {
  SimCard& card = d.cards[static_cast<size_t>(slot0)];
  // Callers walk four positions per slot, so a position beyond the channels of a smaller card is
  // passed over, not treated as an error.
  if (ch0 >= static_cast<int>(card.channels.size())) return;
  SimChannel& ch = card.channels[static_cast<size_t>(ch0)];
  const BusClient::Kind kind = KindOfCard(card.code);
  const FileTime now = clock_.Now();
  // Balancing an analog input takes its present raw reading as the tare (1018) and also switches
  // the use of the tare on (1012). The event carries the new tare.
  if (kind == BusClient::Kind::kRvc) {
    if (calibrate) return;  // the analog-input card has nothing to calibrate
    const float tare = static_cast<float>(RawValue(d, slot0, ch, now));
    ch.values[1018] = Variant(tare);
    ch.values[1012] = Variant(int16_t{1});
    EnqueueChannel(key, slot0, ch0, kind, rvc::kEventTareChanged, {{Variant(tare), false}});
    return;
  }
  // The simulated gain depends only on the position, so repeated calibrations agree: slot 1,
  // channel 2 is position 6 and gives 1.0006.
  if (calibrate) {
    // The shunt calibration measures the amplifier's gain error.
    ch.values[6] = Variant(static_cast<float>(1.0 + 0.0001 * (slot0 * 4 + ch0)));
    EnqueueChannel(key, slot0, ch0, kind, tx2b::kEventCBalanceChanged, {});
    return;
  }
  // The present raw reading becomes the balance value. Unlike the tare event, this one carries no
  // argument, so a listener has to read the value itself.
  ch.values[5] = Variant(static_cast<float>(RawValue(d, slot0, ch, now)));
  EnqueueChannel(key, slot0, ch0, kind, tx2b::kEventRBalanceChanged, {});
}

// Runs a command on the connected logger. `list` matters only to the balance and calibrate
// commands that choose channels; the others ignore it.
HRESULT LoggerBus::LoggerCommand(BusClient& c, DispId dispid, const std::string& list,
                                 std::string* error) {
  Lock lock(mutex_);
  using namespace kd7400;
  SimLogger* d = Connected(c);
  if (d == nullptr) {
    // A logger that does not answer cannot log: stopping it is no fault.
    if (dispid == kStopDatalog || dispid == kResetPeaks || dispid == kSetClock) return S_OK;
    return NotConnected(c.key_, error);
  }
  // Exclusive upper limit of the positions. Dividing by four gives the slot and the remainder the
  // channel: position 6 is slot 1, channel 2.
  const int positions = d->SlotCount() * kChannelsPerSlot;
  // The annotation states that the mutex is already held, because thread-safety analysis checks a
  // lambda's body apart from the method around it.
  const auto each_channel = [&](bool calibrate) REQUIRES(mutex_) {
    for (int p = 0; p < positions; ++p) {
      BalanceChannel(c.key_, *d, p / kChannelsPerSlot, p % kChannelsPerSlot, calibrate);
    }
  };
  switch (dispid) {
    // Balance and dynamic balance do the same work here; only kCalibrate passes true for
    // `calibrate`.
    case kBalance:
    case kDynamicBalance:
    case kCalibrate: {
      // ",0,1,4": each position preceded by a comma. Checked whole first.
      std::vector<int> chosen;
      const std::string_view body = list.empty() || list[0] != ',' ? std::string_view(list)
                                                                   : std::string_view(list).substr(1);
      for (const std::optional<double>& v : ParseNumberList(body)) {
        // An unreadable field, a fraction or a position outside the logger refuses the whole list.
        // With two slots there are 8 positions, so 7 passes while 8, 1.5 and -1 do not.
        if (!v || *v != static_cast<int>(*v) || *v < 0 || *v >= positions) {
          return Refuse(error, "bad channel list: " + list);
        }
        chosen.push_back(static_cast<int>(*v));
      }
      // Runs in list order, and a position named twice is handled twice.
      for (int p : chosen) {
        BalanceChannel(c.key_, *d, p / kChannelsPerSlot, p % kChannelsPerSlot,
                       dispid == kCalibrate);
      }
      return S_OK;
    }
    case kCentralBalance:
      each_channel(false);
      return S_OK;
    case kCentralCalibrate:
      each_channel(true);
      return S_OK;
    // Copies values and name together for each channel of each slot. Loading replaces the complete
    // set of values, so settings changed since the last store are lost. No event is queued.
    case kStoreFlash:
    case kLoadFlash:
      for (int s = 0; s < d->SlotCount(); ++s) {
        for (size_t i = 0; i < d->cards[static_cast<size_t>(s)].channels.size(); ++i) {
          SimChannel& ch = d->cards[static_cast<size_t>(s)].channels[i];
          if (dispid == kStoreFlash) {
            ch.flash = ch.values;
            ch.flash_name = ch.name;
          } else {
            ch.values = ch.flash;
            ch.name = ch.flash_name;
          }
        }
      }
      return S_OK;
    // Clearing next_log along with setting the flag keeps entries of an earlier run from carrying
    // over.
    case kStartDatalog:
      d->logging = true;
      d->next_log.fill(0);
      RaiseDatalogSettings(c.key_, *d);
      return S_OK;
    case kStopDatalog:
      AdvanceDatalog(clock_.Now());  // what was due until now is recorded
      // Cleared only after the catch-up above, so that AdvanceDatalog still sees the logger in the
      // state it had until now.
      d->logging = false;
      RaiseDatalogSettings(c.key_, *d);
      return S_OK;
    case kResetPeaks:
      for (SimCard& card : d->cards) {
        for (SimChannel& ch : card.channels) ch.peak_valid = false;
      }
      return S_OK;
    case kSetClock:
      d->clock_offset = 0;
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Expects a slot count from 1 to 13 and then card codes, such as "2,1,255". The text is checked
// before the lock is taken and stored unchanged as the configured slots; the fitted cards are not
// touched. Without a logger a well-formed text still returns S_OK.
HRESULT LoggerBus::SendCards(BusClient& c, const std::string& text, std::string* error) {
  const std::vector<std::optional<double>> fields = ParseNumberList(text);
  if (fields.empty() || !fields[0] || *fields[0] < 1 || *fields[0] > kMaxSlots) {
    return Refuse(error, "bad slot configuration: " + text);
  }
  for (size_t i = 1; i < fields.size(); ++i) {
    const std::optional<double>& v = fields[i];
    // The empty-slot code needs its own test, because ChannelsOfCard returns 0 for it just as for
    // an unknown code.
    if (!v || (*v != kCardNone && (*v != static_cast<int>(*v) || ChannelsOfCard(static_cast<int>(*v)) == 0))) {
      return Refuse(error, "bad card code in: " + text);
    }
  }
  Lock lock(mutex_);
  if (SimLogger* d = Connected(c)) d->configured_slots = text;
  return S_OK;
}

// Keeps the output in the shadow as well as in the logger, so GetAnalogOutput can return it
// without a connection.
HRESULT LoggerBus::SetAnalogOutput(BusClient& c, int output, const AnalogOutput& value,
                                   std::string* error) {
  if (output < 0 || output > 3) return Refuse(error, "analog output " + std::to_string(output) + " is outside 0..3");
  // Accepts 0 to 52, one value more than the 13 * 4 = 52 channel positions.
  if (value.input < 0 || value.input >= kMaxSlots * kChannelsPerSlot + 1) {
    return Refuse(error, "analog output input " + std::to_string(value.input) + " is out of range");
  }
  Lock lock(mutex_);
  c.shadow_.outputs[static_cast<size_t>(output)] = value;
  if (SimLogger* d = Connected(c)) d->outputs[static_cast<size_t>(output)] = value;
  return S_OK;
}

// Checks the index before it touches the arrays; on refusal `*value` stays as it was.
HRESULT LoggerBus::GetAnalogOutput(BusClient& c, int output, AnalogOutput* value,
                                   std::string* error) {
  if (output < 0 || output > 3) return Refuse(error, "analog output " + std::to_string(output) + " is outside 0..3");
  Lock lock(mutex_);
  const SimLogger* d = Connected(c);
  *value = d ? d->outputs[static_cast<size_t>(output)] : c.shadow_.outputs[static_cast<size_t>(output)];
  return S_OK;
}

}  // namespace mv
