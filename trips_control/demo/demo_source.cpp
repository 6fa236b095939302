/*
 * Plays an instrument that feeds the data server. Open creates the server object, registers a
 * source and defines each channel with a high and a low trip. Step then sends one sine value per
 * channel and gathers the trip changes of that moment into a single call. Both work on the channel
 * table: Open fills in the ids Step sends, and Step keeps the last trip states there. After Close,
 * Step does nothing.
 */
#include "trips_control/demo/demo_source.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "common/time_format.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

Argument In(Variant v) { return {std::move(v), false}; }
Argument Ref(Variant v) { return {std::move(v), true}; }

}  // namespace

// Drops the returned value and keeps the result code. RegisterSource bypasses this helper because
// Open needs its value.
HRESULT DemoSource::Call(int32_t dispid, ArgumentList& args) {
  return object_->Invoke(dispid, args).hr;
}

HRESULT DemoSource::Open(std::string* error) {
  if (const HRESULT hr = CreateObject(kDataShareProgId, &object_, error); FAILED(hr)) return hr;
  ArgumentList reg{In(Variant("LimtrakDemo|DEMO"))};
  const InvokeResult r = object_->Invoke(kDispRegisterSource, reg);
  if (FAILED(r.hr)) {
    *error = "RegisterSource: " + HResultText(r.hr);
    return r.hr;
  }
  // Channel ids count up from the registration's value: if it is 100, the channels get 101, 102
  // and 103.
  int32_t id = r.value.I4();
  for (Channel& c : channels_) {
    c.id = ++id;
    ArgumentList add{In(Variant(c.id)), In(Variant(c.name)), In(Variant("Demo")),
                     In(Variant(c.units)), In(Variant(c.exponent))};
    if (const HRESULT hr = Call(kDispAddChannel, add); FAILED(hr)) {
      *error = "AddChannel: " + HResultText(hr);
      return hr;
    }
    // The four arrays run in parallel: element 0 is the "High" trip of type 1 at c.high, element 1
    // the "Low" trip of type 2 at c.low.
    ArgumentList trips{
        In(Variant(c.id)), In(Variant(int16_t{2})),
        Ref(Variant(SafeArray::FromVector(VT_I2, std::vector<int16_t>{1, 2}))),
        Ref(Variant(SafeArray::FromVector(VT_BSTR, std::vector<Bstr>{Bstr("High"), Bstr("Low")}))),
        Ref(Variant(SafeArray::FromVector(VT_VARIANT,
                                          std::vector<Variant>{Variant(c.high), Variant(c.low)}))),
        Ref(Variant(SafeArray::FromVector(VT_VARIANT,
                                          std::vector<Variant>{Variant(0.0), Variant(0.0)})))};
    if (const HRESULT hr = Call(kDispSetTripInformation, trips); FAILED(hr)) {
      *error = "SetTripInformation: " + HResultText(hr);
      return hr;
    }
  }
  return S_OK;
}

void DemoSource::Step(double t) {
  if (!object_) return;
  // One time for the whole step, so a trip event carries the same stamp as the value that caused
  // it.
  const auto now = static_cast<int64_t>(GetUtcFileTime(SystemClock::Instance()));
  std::vector<int32_t> ids;
  std::vector<int16_t> numbers;
  std::vector<int16_t> activations;
  std::vector<int64_t> times;
  std::vector<Variant> values;
  for (Channel& c : channels_) {
    // "Force 1" swings between 7000 and 13000 and so passes both 12000 and 7500 in every 17 s
    // period.
    const double v = c.mean + c.amplitude * std::sin(2 * std::numbers::pi * t / c.period_s);
    ArgumentList add{In(Variant(c.id)), In(Variant(v)), In(Variant::Currency(now))};
    (void)Call(kDispAddValue, add);
    const std::array<bool, 2> active{v > c.high, v < c.low};
    for (int16_t n = 0; n < 2; ++n) {
      // Reports changes only. At t = 4.25 "Force 1" peaks at 13000: trip 0 turns active and is
      // sent once, then stays silent until the value is back at 12000 or below.
      if (active[static_cast<size_t>(n)] == c.active[static_cast<size_t>(n)]) continue;
      c.active[static_cast<size_t>(n)] = active[static_cast<size_t>(n)];
      ids.push_back(c.id);
      numbers.push_back(n);
      activations.push_back(active[static_cast<size_t>(n)] ? VARIANT_TRUE : VARIANT_FALSE);
      times.push_back(now);
      values.push_back(Variant(v));
    }
  }
  if (ids.empty()) return;
  ArgumentList trips{In(Variant(static_cast<int32_t>(ids.size()))),
                     Ref(Variant(SafeArray::FromVector(VT_I4, ids))),
                     Ref(Variant(SafeArray::FromVector(VT_I2, numbers))),
                     Ref(Variant(SafeArray::FromVector(VT_BOOL, activations))),
                     Ref(Variant(SafeArray::FromVector(VT_CY, times))),
                     Ref(Variant(SafeArray::FromVector(VT_VARIANT, values)))};
  (void)Call(kDispNewTrips, trips);
}

void DemoSource::Close() {
  // The remote object is released while the pointer still holds it; the reset then turns later
  // calls of Step or Close into no-ops.
  if (object_) object_->Release();
  object_.reset();
}

}  // namespace mv
