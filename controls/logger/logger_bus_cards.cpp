// What the card-channel controls ask of the simulated bus.
#include "controls/logger/logger_bus.h"
#include "controls/logger/rvc_state_codec.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

// Answers the reads, writes and commands of controls bound to one card channel. The state sits
// behind the bus lock, and the bound channel is looked up again on each use; where none is found,
// the control's own local values and name take its place, so it can be set up without a card.
// CardPut checks a value, then collects it in the open batch or hands it to ApplySettings, which
// stores it and queues the change events that Poll raises later. CardCommand opens and closes the
// batch and loads defaults or flash through the same ApplySettings.
bool IsRvc(const BusClient::Kind kind) { return kind == BusClient::Kind::kRvc; }

HRESULT Refuse(std::string* error, const std::string& why) {
  if (error != nullptr) *error = why;
  return E_INVALIDARG;
}

}  // namespace

// The range checks come first, so a refused value leaves the old binding whole. Type and number
// take any value. No event is queued; later calls look up the channel at its new place.
HRESULT LoggerBus::SetCardBinding(BusClient& c, CardField field, int32_t value,
                                  std::string* error) {
  switch (field) {
    case CardField::kAddress:
      if (value < INT16_MIN || value > INT16_MAX) return Refuse(error, "address out of range");
      break;
    case CardField::kSlot:
      if (value < 0 || value >= kMaxSlots) return Refuse(error, "slot " + std::to_string(value) + " is outside 0..12");
      break;
    case CardField::kChannel:
      if (value < 0 || value >= kChannelsPerSlot) return Refuse(error, "channel " + std::to_string(value) + " is outside 0..3");
      break;
    default:
      break;
  }
  Lock lock(mutex_);
  switch (field) {
    case CardField::kAddress: c.key_.address = static_cast<int16_t>(value); break;
    case CardField::kSlot: c.slot_ = static_cast<int16_t>(value); break;
    case CardField::kChannel: c.channel_ = static_cast<int16_t>(value); break;
    case CardField::kType: c.key_.type = value; break;
    case CardField::kNumber: c.key_.number = value; break;
  }
  return S_OK;
}

int32_t LoggerBus::CardBinding(BusClient& c, CardField field) {
  Lock lock(mutex_);
  switch (field) {
    case CardField::kAddress: return c.key_.address;
    case CardField::kSlot: return c.slot_;
    case CardField::kChannel: return c.channel_;
    case CardField::kType: return c.key_.type;
    case CardField::kNumber: return c.key_.number;
  }
  return 0;
}

void LoggerBus::SetLanguage(BusClient& c, int32_t language) {
  Lock lock(mutex_);
  c.language_ = language;
}

HRESULT LoggerBus::CardGet(BusClient& c, DispId dispid, Variant* out) {
  Lock lock(mutex_);
  SimChannel* ch = ChannelOf(c);
  const bool rvc_kind = IsRvc(c.kind_);
  const SettingValues& stored = ch != nullptr ? ch->values : c.local_;
  // Inside a batch the control shows what it will send.
  SettingValues values = stored;
  // Only the copy changes, so other controls on the channel keep seeing the old value until the
  // batch ends: with 5 stored and 8 batched, this control reads 8 and the others 5.
  for (const auto& [id, v] : c.batch_) values[id] = v;
  const std::string& name = ch != nullptr ? ch->name : c.local_name_;
  // An empty stored name stands for the default name, which is worked out afresh at each read.
  if (dispid == (rvc_kind ? rvc::kName : tx2b::kName)) {
    *out = Variant(name.empty() ? DefaultName(c.kind_, c.key_, c.slot_, c.channel_) : name);
    return S_OK;
  }
  // The binding counts from 0 and identifiers from 1: slot_ 2 and channel_ 0 become slot 3,
  // channel 1, which contribute 3 × 64 + 1 = 193 to the identifier.
  if (dispid == (rvc_kind ? rvc::kChannelId : tx2b::kChannelId)) {
    *out = Variant(ChannelIdLocked(c.key_, c.slot_ + 1, c.channel_ + 1));
    return S_OK;
  }
  // The export's trip hysteresis shows the trip hysteresis setting.
  if (dispid == (rvc_kind ? rvc::kExportHysteresis : tx2b::kExportHysteresis)) {
    // Swapping the id, rather than answering here, lets the table lookup below supply the batched
    // value or the default as for any setting.
    dispid = rvc_kind ? 1014 : 30;
  }
  if (const PropertySpec* spec = FindProperty(TableOf(c.kind_), dispid)) {
    auto it = values.find(dispid);
    *out = it != values.end() ? it->second : DefaultOf(*spec);
    return S_OK;
  }
  if (!rvc_kind) {
    if (dispid == tx2b::kUnitOfValue) {
      *out = Variant(Tx2bUnitOfValue(values));
      return S_OK;
    }
    return DISP_E_MEMBERNOTFOUND;
  }
  const std::string unit = Tx4vUnitText(static_cast<int>(SettingNumber(values, 1025)));
  switch (dispid) {
    case rvc::kBalanceUnit:
    case rvc::kUnitOfValue:
      *out = Variant(unit);
      return S_OK;
    case rvc::kDisplayValue:
      *out = Variant(static_cast<float>(SettingNumber(values, 1027)));
      return S_OK;
    case rvc::kSettingsText:
      *out = Variant(EncodeTx4vSettingsText(values));
      return S_OK;
    case rvc::kStateBlock:
      *out = Variant(SafeArray::FromVector(VT_UI1, EncodeTx4vStateBlock(values, name)));
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

// Merges the changes into the stored values; settings not named in them stay as they are. Events
// are built after the whole merge, so they carry the final values whatever the order of the
// changes, and writing an equal value again queues none.
void LoggerBus::ApplySettings(BusClient& c, const SettingValues& changes) {
  SimChannel* ch = ChannelOf(c);
  SettingValues& values = ch != nullptr ? ch->values : c.local_;
  // This must be a copy: values refers to the live store, which the next line overwrites.
  const SettingValues before = values;
  for (const auto& [id, v] : changes) values[id] = v;
  // The card reports what changed to every control bound to the channel.
  std::vector<std::pair<DispId, ArgumentList>> events;
  // A setting stored for the first time counts as changed, even at its default value. Nothing is
  // erased here, so an id found in before is also in values and b can be read.
  const auto changed = [&](DispId id) {
    auto a = before.find(id);
    auto b = values.find(id);
    return (a == before.end()) != (b == values.end()) ||
           (a != before.end() && a->second != b->second);
  };
  if (IsRvc(c.kind_)) {
    const std::string unit = Tx4vUnitText(static_cast<int>(SettingNumber(values, 1025)));
    if (changed(1027)) {
      events.push_back({rvc::kEventMaximumValueChanged,
                        {{Variant(static_cast<float>(SettingNumber(values, 1027))), false}}});
    }
    if (changed(1025)) {
      events.push_back({rvc::kEventRangeUnitChanged, {{Variant(unit), false}}});
      events.push_back({rvc::kEventUnitOfValueChanged, {{Variant(unit), false}}});
    }
    // One event serves both ids and carries setting 1018, even when only 1012 changed.
    if (changed(1018) || changed(1012)) {
      events.push_back({rvc::kEventTareChanged,
                        {{Variant(static_cast<float>(SettingNumber(values, 1018))), false}}});
    }
  } else {
    if (changed(32)) {
      events.push_back({tx2b::kEventMaximumValueChanged,
                        {{Variant(static_cast<float>(SettingNumber(values, 32))), false}}});
    }
    // This unit is worked out from the settings, so the results before and after are compared
    // instead of a single id.
    if (Tx2bUnitOfValue(before) != Tx2bUnitOfValue(values)) {
      events.push_back({tx2b::kEventUnitOfValueChanged, {{Variant(Tx2bUnitOfValue(values)), false}}});
    }
    if (changed(5)) events.push_back({tx2b::kEventRBalanceChanged, {}});
    if (changed(6)) events.push_back({tx2b::kEventCBalanceChanged, {}});
  }
  for (auto& [id, args] : events) {
    // Local values belong to this control alone, so without a channel nobody else is told.
    if (ch != nullptr) {
      EnqueueChannel(c.key_, c.slot_, c.channel_, c.kind_, id, args);
    } else {
      Enqueue(c, id, args);
    }
  }
}

// A name takes effect at once, even inside a batch, while table settings and the settings text
// wait for its end. Each refusal returns before anything is stored.
HRESULT LoggerBus::CardPut(BusClient& c, DispId dispid, const Variant& value,
                           std::string* error) {
  const bool rvc_kind = IsRvc(c.kind_);
  if (dispid == (rvc_kind ? rvc::kName : tx2b::kName)) {
    std::string name;
    if (FAILED(value.ToString(&name))) return Refuse(error, "the name must be a text");
    if (name.size() > 255) return Refuse(error, "the name is longer than 255 characters");
    Lock lock(mutex_);
    SimChannel* ch = ChannelOf(c);
    (ch != nullptr ? ch->name : c.local_name_) = name;
    // The event carries the name as CardGet shows it, so clearing the name reports the default
    // one, not an empty text.
    const ArgumentList args = {
        {Variant(name.empty() ? DefaultName(c.kind_, c.key_, c.slot_, c.channel_) : name), false}};
    const DispId event = rvc_kind ? rvc::kEventNewChannelName : tx2b::kEventNewChannelName;
    if (ch != nullptr) {
      EnqueueChannel(c.key_, c.slot_, c.channel_, c.kind_, event, args);
    } else {
      Enqueue(c, event, args);
    }
    return S_OK;
  }
  SettingValues changes;
  std::string new_name;
  if (const PropertySpec* spec = FindProperty(TableOf(c.kind_), dispid)) {
    Variant checked;
    const HRESULT hr = CheckPropertyValue(*spec, value, &checked, error);
    if (FAILED(hr)) return hr;
    changes[dispid] = std::move(checked);
  } else if (rvc_kind && dispid == rvc::kSettingsText) {
    std::string text;
    if (FAILED(value.ToString(&text))) return Refuse(error, "the settings must be a text");
    Lock lock(mutex_);
    SimChannel* ch = ChannelOf(c);
    // Decoding works on a copy: a text refused halfway leaves the stored values untouched, and
    // whatever the decoder does not set keeps its value.
    SettingValues next = ch != nullptr ? ch->values : c.local_;
    if (FAILED(DecodeTx4vSettingsText(text, &next, error))) return E_INVALIDARG;
    if (c.in_batch_) {
      for (auto& [id, v] : next) c.batch_[id] = v;
    } else {
      ApplySettings(c, next);
    }
    return S_OK;
  } else if (rvc_kind && dispid == rvc::kStateBlock) {
    if (value.vt() != (VT_ARRAY | VT_UI1) || value.Array().Dims() != 1) {
      return Refuse(error, "the state block must be a byte array");
    }
    const auto bytes = value.Array().Elements<uint8_t>();
    const std::vector<uint8_t> block(bytes.begin(), bytes.end());
    Lock lock(mutex_);
    SimChannel* ch = ChannelOf(c);
    SettingValues next = ch != nullptr ? ch->values : c.local_;
    // The name lands in new_name first, so a refused block changes neither settings nor name.
    if (FAILED(DecodeTx4vStateBlock(block, &next, &new_name, error))) return E_INVALIDARG;
    (ch != nullptr ? ch->name : c.local_name_) = new_name;
    ApplySettings(c, next);
    return S_OK;
  } else {
    if (error != nullptr) *error = "DISPID " + std::to_string(dispid) + " cannot be written";
    return DISP_E_MEMBERNOTFOUND;
  }
  Lock lock(mutex_);
  if (c.in_batch_) {
    for (auto& [id, v] : changes) c.batch_[id] = v;
  } else {
    ApplySettings(c, changes);
  }
  return S_OK;
}

// Batches, defaults and info work without a card; flash and sensor commands need one and return
// E_FAIL through no_card.
HRESULT LoggerBus::CardCommand(BusClient& c, DispId dispid, std::string* error) {
  Lock lock(mutex_);
  const bool rvc_kind = IsRvc(c.kind_);
  SimChannel* ch = ChannelOf(c);
  const auto no_card = [&] {
    if (error != nullptr) {
      *error = std::string(rvc_kind ? "No TX4V card" : "No TX2B or TX4B card") + " at " +
               c.key_.Text() + " slot " + std::to_string(c.slot_ + 1) + " channel " +
               std::to_string(c.channel_ + 1);
    }
    return E_FAIL;
  };
  if (dispid == (rvc_kind ? rvc::kBeginBatch : tx2b::kBeginBatch)) {
    c.in_batch_ = true;
    // Beginning again drops the changes collected so far without applying them.
    c.batch_.clear();
    return S_OK;
  }
  if (dispid == (rvc_kind ? rvc::kEndBatch : tx2b::kEndBatch)) {
    // Ending with no open batch succeeds and does nothing. A batch is applied in one go, so a
    // setting written three times is compared once, with its last value.
    if (c.in_batch_) {
      // A moved-from map has unspecified contents, hence the clear() that follows; CardGet would
      // show anything left in it.
      const SettingValues batch = std::move(c.batch_);
      c.batch_.clear();
      c.in_batch_ = false;
      ApplySettings(c, batch);
    }
    return S_OK;
  }
  if (dispid == (rvc_kind ? rvc::kReadInfo : tx2b::kReadInfo)) return S_OK;
  if (dispid == (rvc_kind ? rvc::kLoadDefaults : tx2b::kLoadDefaults)) {
    // Defaults bypass an open batch, whose values still go on top of them when it ends.
    ApplySettings(c, DefaultSettings(TableOf(c.kind_)));
    return S_OK;
  }
  if (dispid == (rvc_kind ? rvc::kStoreFlash : tx2b::kStoreFlash)) {
    if (ch == nullptr) return no_card();
    // Flash takes the stored values; changes still waiting in a batch are not saved.
    ch->flash = ch->values;
    ch->flash_name = ch->name;
    return S_OK;
  }
  if (dispid == (rvc_kind ? rvc::kLoadFlash : tx2b::kLoadFlash)) {
    if (ch == nullptr) return no_card();
    ch->name = ch->flash_name;
    ApplySettings(c, ch->flash);
    return S_OK;
  }
  if (dispid == (rvc_kind ? rvc::kMeasureSensor : tx2b::kMeasureSensor)) {
    if (ch == nullptr) return no_card();
    if (!rvc_kind) {
      // The sensor's output at full range, in V/V, as the card measures it.
      const float measured = static_cast<float>(std::abs(ch->signal.amplitude + ch->signal.offset) * 0.002);
      // An amplitude of 0.75 with an offset of 0.25 stores 1.0 × 0.002 = 0.002 in setting 13; the
      // absolute value keeps it positive for a reversed sensor.
      ApplySettings(c, {{13, Variant(measured)}});
    }
    return S_OK;
  }
  return DISP_E_MEMBERNOTFOUND;
}

}  // namespace mv
