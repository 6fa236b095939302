/*
 * Stores a row of LEDs that the host fills by 1-based index and turns user requests into host
 * events. The indexed setters go through At and Put, so a bad index gives DISP_E_BADINDEX and
 * changes nothing. Count, value and option changes call Changed at once; the other LED setters do
 * not, so the host follows them with RefreshDisplay.
 */
#include "controls/display/glowrow_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace mv {

HRESULT GlowrowModel::SetLedCount(int count) {
  if (count < 0 || count > kMaxGlowrowLeds) return E_INVALIDARG;
  // Resizing may move the LEDs in memory, so a reference from Led() must not be kept across this
  // call.
  leds_.resize(static_cast<size_t>(count));
  Changed();
  return S_OK;
}

GlowrowLed* GlowrowModel::At(int index) {
  if (index < 1 || index > LedCount()) return nullptr;
  return &leds_[static_cast<size_t>(index - 1)];
}

namespace {

template <typename Apply>
HRESULT Put(GlowrowLed* led, Apply apply) {
  if (led == nullptr) return DISP_E_BADINDEX;
  apply(*led);
  return S_OK;
}

}  // namespace

HRESULT GlowrowModel::SetLedChannelID(int index, int32_t id) {
  return Put(At(index), [id](GlowrowLed& led) { led.channel_id = id; });
}
HRESULT GlowrowModel::SetLedMinimum(int index, float value) {
  return Put(At(index), [value](GlowrowLed& led) { led.minimum = value; });
}
HRESULT GlowrowModel::SetLedMaximum(int index, float value) {
  return Put(At(index), [value](GlowrowLed& led) { led.maximum = value; });
}
HRESULT GlowrowModel::SetLedName(int index, const std::string& name) {
  return Put(At(index), [&name](GlowrowLed& led) { led.name = name; });
}
HRESULT GlowrowModel::SetLedUnits(int index, const std::string& units) {
  return Put(At(index), [&units](GlowrowLed& led) { led.units = units; });
}
HRESULT GlowrowModel::SetLedExponent(int index, int16_t exponent) {
  return Put(At(index), [exponent](GlowrowLed& led) { led.exponent = exponent; });
}
HRESULT GlowrowModel::SetLedGroupStart(int index, bool start) {
  return Put(At(index), [start](GlowrowLed& led) { led.group_start = start; });
}

HRESULT GlowrowModel::SetLedValue(int index, float value) {
  // has_value is set with the value, since Fill and ValueText treat an LED without it as empty,
  // even though value itself starts at 0.
  const HRESULT hr = Put(At(index), [value](GlowrowLed& led) {
    led.value = value;
    led.has_value = true;
  });
  if (SUCCEEDED(hr)) Changed();
  return hr;
}

void GlowrowModel::RefreshDisplay() {
  ++refreshes_;
  Changed();
}

void GlowrowModel::SetShowValues(bool on) {
  show_values_ = on;
  Changed();
}

void GlowrowModel::SetVertical(bool on) {
  vertical_ = on;
  Changed();
}

void GlowrowModel::SaveToBag(PropertyBag& bag) const {
  (void)bag.WriteProperty("LedShowValues", Variant(show_values_));
  (void)bag.WriteProperty("LedVertical", Variant(vertical_));
}

void GlowrowModel::LoadFromBag(const PropertyBag& bag) {
  // The members are written directly instead of through their setters, so loading both options
  // causes a single Changed call. A value that does not convert to a Boolean leaves its option
  // alone.
  bool on = false;
  if (SUCCEEDED(bag.ReadProperty("LedShowValues", Variant(show_values_)).ToBool(&on))) {
    show_values_ = on;
  }
  if (SUCCEEDED(bag.ReadProperty("LedVertical", Variant(vertical_)).ToBool(&on))) vertical_ = on;
  Changed();
}

void GlowrowModel::RequestConfigure(int index) {
  if (const GlowrowLed* led = At(index); led != nullptr && events_ != nullptr) {
    events_->ConfigureChannelRequest(led->channel_id);
  }
}

void GlowrowModel::RequestRemove(int index) {
  if (const GlowrowLed* led = At(index); led != nullptr && events_ != nullptr) {
    events_->RemoveChannelRequest(led->channel_id);
  }
}

void GlowrowModel::RequestAdd(int32_t id, int index) {
  if (events_ == nullptr) return;
  // Stays -1 when At finds no LED. The host gets a pointer to this local, so anything it writes
  // there is dropped on return.
  int32_t before = -1;
  if (const GlowrowLed* led = At(index)) before = led->channel_id;
  events_->AddChannelRequest(id, &before);
}

double GlowrowModel::Fill(const GlowrowLed& led) {
  // The negated test also catches a NaN span, which span <= 0 would let through. On a scale from 0
  // to 200, a value of 50 fills 0.25.
  const double span = static_cast<double>(led.maximum) - led.minimum;
  if (!led.has_value || !(span > 0) || !std::isfinite(led.value)) return 0;
  return std::clamp((led.value - led.minimum) / span, 0.0, 1.0);
}

std::string GlowrowModel::ValueText(const GlowrowLed& led) {
  if (!led.has_value) return "";
  char text[64];
  // Exponent 0 also takes the plain form, which avoids a useless "E0". Otherwise 12345 with
  // exponent 3 is divided by 1000 and becomes "12.345E3".
  if (led.exponent == 9999 || led.exponent < -30 || led.exponent > 30 || led.exponent == 0) {
    std::snprintf(text, sizeof text, "%.5g", static_cast<double>(led.value));
  } else {
    std::snprintf(text, sizeof text, "%.5gE%d",
                  static_cast<double>(led.value) / std::pow(10.0, led.exponent), led.exponent);
  }
  return text;
}

void GlowrowModel::Changed() {
  if (changed_) changed_();
}

}  // namespace mv
