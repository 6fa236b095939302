/*
 * Maps the automation members of the trips control onto calls of VX_Trips. Invoke finds the row
 * for a DISPID in the table of Members; the row's function converts the arguments, calls the
 * control and packs the answer, while GetIdOfName searches the same table. An argument that does
 * not convert ends the call before the control acts, with the error noted in ControlArgs. Connect
 * carries the other direction: the control's notifications become events and a callback for
 * changed properties.
 */
#include "trips_control/vx_trips_dispatch.h"

#include "interfaces/vx_trips_members.h"
#include "platform/safe_array.h"
#include "trips_control/font_bag.h"

namespace mv {
namespace {

// Without a value the result carries a default Variant, so methods that have no answer report just
// their HRESULT.
InvokeResult Result(HRESULT hr, Variant value = Variant()) {
  InvokeResult r;
  r.hr = hr;
  r.value = std::move(value);
  return r;
}

// Reads argument `i` with `convert`. The control answers the conversion's
// own failure, also for an argument left out.
template <typename T>
bool Read(ControlArgs& a, size_t i, HRESULT (Variant::*convert)(T*) const, T* out) {
  // convert is a pointer to a Variant member such as &Variant::ToInt32, and T follows from it.
  // When this gives false, the caller must return a.Failure() and not use *out.
  const HRESULT hr = (a.Value(i).*convert)(out);
  return SUCCEEDED(hr) || a.Refuse(i, hr);
}

// The elements of a one-dimensional array argument converted to T by
// `convert`; DISP_E_TYPEMISMATCH for a value that is no array.
template <typename T>
HRESULT ArrayArg(const Variant& value, HRESULT (Variant::*convert)(T*) const,
                 std::vector<T>* out) {
  // Tested before Array() is used and before out is cleared, so a refused value leaves out as it
  // was.
  if (!value.IsArray() || value.Array().Dims() != 1) return DISP_E_TYPEMISMATCH;
  const SafeArray& array = value.Array();
  out->clear();
  for (size_t i = 0; i < array.ElementCount(); ++i) {
    Variant element;
    T converted{};
    if (FAILED(array.GetFlat(i, &element))) return DISP_E_BADINDEX;
    // Stops at the first element that does not convert; out then holds the elements before it and
    // is meaningful only on success.
    if (const HRESULT hr = (element.*convert)(&converted); FAILED(hr)) return hr;
    out->push_back(converted);
  }
  return S_OK;
}

// Times travel as currency values. A COM currency is a 64-bit integer scaled by 10000, so bits of
// 50000 stand for 5.0000; taking the bits gives the full 50000, where a conversion by value would
// give 5. Other types go through the ordinary integer conversion.
HRESULT CurrencyOf(const Variant& v, int64_t* out) {
  if (v.vt() == VT_CY) {
    *out = v.CurrencyBits();
    return S_OK;
  }
  return v.ToInt64(out);
}

// Reads array argument `i` into `out` (see ArrayArg).
template <typename T>
bool ReadArray(ControlArgs& a, size_t i, HRESULT (Variant::*convert)(T*) const,
               std::vector<T>* out) {
  // One bad element refuses the whole argument, under the argument's index and not the element's.
  const HRESULT hr = ArrayArg(a.Value(i), convert, out);
  return SUCCEEDED(hr) || a.Refuse(i, hr);
}

// Times have their own reader because CurrencyOf is a free function, which the pointer-to-member
// parameter of Read cannot take.
bool ReadTime(ControlArgs& a, size_t i, int64_t* out) {
  const HRESULT hr = CurrencyOf(a.Value(i), out);
  return SUCCEEDED(hr) || a.Refuse(i, hr);
}

// The type must be exactly an array of bytes; arrays of other element types are refused, not
// converted. An empty value leaves the bag as the caller passed it.
HRESULT BagArg(const Variant& value, PropertyBag* bag) {
  if (value.IsEmpty()) return S_OK;  // a new, empty bag
  if (value.vt() != (VT_ARRAY | VT_UI1)) return DISP_E_TYPEMISMATCH;
  const auto bytes = value.Array().Elements<uint8_t>();
  return bag->SetContents(bytes);
}

// Produces the same byte array type that BagArg accepts, so a bag handed out can be handed back
// in.
Variant BagBytes(const PropertyBag& bag) {
  return Variant(SafeArray::FromVector(VT_UI1, bag.Contents()));
}

bool ReadBag(ControlArgs& a, size_t i, PropertyBag* bag) {
  const HRESULT hr = BagArg(a.Value(i), bag);
  return SUCCEEDED(hr) || a.Refuse(i, hr);
}

// A property read without arguments and set with one of type T.
template <typename T, typename Get, typename Set>
InvokeResult Property(ControlArgs& a, HRESULT (Variant::*convert)(T*) const, Get get, Set set) {
  // The setters return nothing, so once the argument converts the caller gets S_OK. Setting
  // PresentedAccuracy to 50 answers S_OK, and a later read gives 20.
  if (a.IsGet()) return Result(S_OK, Variant(get()));
  T value{};
  if (!Read(a, 0, convert, &value)) return a.Failure();
  set(value);
  return Result(S_OK);
}

}  // namespace

// The callbacks hold this, so the object must stay at its address for as long as the control may
// call them. The call replaces the notifications the control had before.
void VxTripsDispatch::Connect() {
  control_->SetNotifications(
      {.change_name = [this] { RaiseEvent(kVxEventChangeName); },
       .config_change = [this] { RaiseEvent(kVxEventConfigChange); },
       .property_changed = [this](std::string_view property) {
         // property_changed_ is looked up at each call, so SetPropertyChanged works before or
         // after Connect, and an empty function turns these reports off.
         if (property_changed_) property_changed_(property);
       }});
}

void VxTripsDispatch::SetPropertyChanged(std::function<void(std::string_view)> property_changed) {
  property_changed_ = std::move(property_changed);
}

HRESULT VxTripsDispatch::GetIdOfName(const std::string& name, DispId* dispid) const {
  return MemberIdOfName(Members(), name, dispid);
}

std::vector<std::string> VxTripsDispatch::PropertyPageIds() const {
  return {kMainPageId, kExternalAppPageId, kFontPageId};
}

// The members of _VX_Trips, one row each; a property's get and set share
// its row. Names and DISPIDs are those of interfaces/vx_trips_members.h.
std::span<const VxTripsDispatch::Member> VxTripsDispatch::Members() {
  using C = VX_Trips;
  // The table has static storage, so the returned span stays valid. Its functions capture nothing
  // and receive the control and the arguments as parameters, which lets one table serve every
  // object. The inner lambdas capture by reference, which holds because Property runs them before
  // it returns.
  static constexpr Member kRows[] = {
      {"Name", kVxName, kProperty,
       [](C& c, ControlArgs& a) {
         return Property(a, &Variant::ToString, [&] { return c.Name(); },
                         [&](const std::string& v) { c.SetName(v); });
       }},
      {"LogFilename", kVxLogFilename, kProperty,
       [](C& c, ControlArgs& a) {
         return Property(a, &Variant::ToString, [&] { return c.LogFilename(); },
                         [&](const std::string& v) { c.SetLogFilename(v); });
       }},
      {"ExternalApplication", kVxExternalApplication, kProperty,
       [](C& c, ControlArgs& a) {
         return Property(a, &Variant::ToString, [&] { return c.ExternalApplication(); },
                         [&](const std::string& v) { c.SetExternalApplication(v); });
       }},
      {"HideTripless", kVxHideTripless, kProperty,
       [](C& c, ControlArgs& a) {
         return Property(a, &Variant::ToBool, [&] { return c.HideTripless(); },
                         [&](bool v) { c.SetHideTripless(v); });
       }},
      {"ShowAsHistory", kVxShowAsHistory, kProperty,
       [](C& c, ControlArgs& a) {
         return Property(a, &Variant::ToBool, [&] { return c.ShowAsHistory(); },
                         [&](bool v) { c.SetShowAsHistory(v); });
       }},
      {"LogActive", kVxLogActive, kProperty,
       [](C& c, ControlArgs& a) {
         return Property(a, &Variant::ToBool, [&] { return c.LogActive(); },
                         [&](bool v) { c.SetLogActive(v); });
       }},
      {"ExecuteExternal", kVxExecuteExternal, kProperty,
       [](C& c, ControlArgs& a) {
         return Property(a, &Variant::ToBool, [&] { return c.ExecuteExternal(); },
                         [&](bool v) { c.SetExecuteExternal(v); });
       }},
      {"PresentedAccuracy", kVxPresentedAccuracy, kProperty,
       [](C& c, ControlArgs& a) {
         return Property(a, &Variant::ToInt16, [&] { return c.PresentedAccuracy(); },
                         [&](int16_t v) { c.SetPresentedAccuracy(v); });
       }},
      {"ExecuteDelay", kVxExecuteDelay, kProperty,
       [](C& c, ControlArgs& a) {
         return Property(a, &Variant::ToFloat, [&] { return c.ExecuteDelay(); },
                         [&](float v) { c.SetExecuteDelay(v); });
       }},
      {"Font", kVxFont, kProperty,
       [](C& c, ControlArgs& a) {
         // A font travels as the bytes of a property bag, in both directions.
         if (a.IsGet()) return Result(S_OK, BagBytes(FontToBag(c.Font())));
         PropertyBag bag;
         if (!ReadBag(a, 0, &bag)) return a.Failure();
         // Starts from the current font, so whatever FontFromBag leaves alone keeps its present
         // setting.
         UiFont font = c.Font();
         FontFromBag(bag, &font);
         c.SetFont(font);
         return Result(S_OK);
       }},
      {"ChannelCount", kVxChannelCount, kReadOnly,
       [](C& c, ControlArgs&) { return Result(S_OK, Variant(c.ChannelCount())); }},
      {"ChannelID", kVxChannelID, Args(1),
       [](C& c, ControlArgs& a) {
         int32_t position = 0, id = 0;
         if (!Read(a, 0, &Variant::ToInt32, &position)) return a.Failure();
         const HRESULT hr = c.ChannelID(position, &id);
         // A position outside the list answers DISP_E_BADINDEX with an empty value, not with the 0
         // that id starts from.
         return Result(hr, SUCCEEDED(hr) ? Variant(id) : Variant());
       }},
      {"ChannelName", kVxChannelName, Args(1),
       [](C& c, ControlArgs& a) {
         int32_t position = 0;
         std::string text;
         if (!Read(a, 0, &Variant::ToInt32, &position)) return a.Failure();
         const HRESULT hr = c.ChannelName(position, &text);
         return Result(hr, SUCCEEDED(hr) ? Variant(text) : Variant());
       }},
      {"ChannelDescription", kVxChannelDescription, Args(1),
       [](C& c, ControlArgs& a) {
         int32_t position = 0;
         std::string text;
         if (!Read(a, 0, &Variant::ToInt32, &position)) return a.Failure();
         const HRESULT hr = c.ChannelDescription(position, &text);
         return Result(hr, SUCCEEDED(hr) ? Variant(text) : Variant());
       }},
      {"CanCloseControl", kVxCanCloseControl, kReadOnly,
       [](C& c, ControlArgs&) { return Result(S_OK, Variant(c.CanCloseControl())); }},
      {"AddChannel", kVxAddChannel, Args(1),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         if (!Read(a, 0, &Variant::ToInt32, &id)) return a.Failure();
         // An id the server does not know also answers S_OK, since AddChannel then removes it and
         // succeeds; IsChannelKnown tells the two cases apart.
         return Result(c.AddChannel(id));
       }},
      {"UpdateChannel", kVxUpdateChannel, Args(1),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         if (!Read(a, 0, &Variant::ToInt32, &id)) return a.Failure();
         return Result(c.UpdateChannel(id));
       }},
      {"RemoveChannel", kVxRemoveChannel, Args(1),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         if (!Read(a, 0, &Variant::ToInt32, &id)) return a.Failure();
         c.RemoveChannel(id);
         return Result(S_OK);
       }},
      {"IsChannelKnown", kVxIsChannelKnown, Args(1),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         if (!Read(a, 0, &Variant::ToInt32, &id)) return a.Failure();
         return Result(S_OK, Variant(c.IsChannelKnown(id)));
       }},
      {"RemoveAllChannels", kVxRemoveAllChannels, Args(0),
       [](C& c, ControlArgs&) {
         c.RemoveAllChannels();
         return Result(S_OK);
       }},
      {"ShowChannelSelection", kVxShowChannelSelection, Args(0),
       [](C& c, ControlArgs&) {
         // With no view attached this does nothing and still answers S_OK.
         c.ShowChannelSelection();
         return Result(S_OK);
       }},
      {"ShowProperties", kVxShowProperties, Args(0),
       [](C& c, ControlArgs&) {
         c.ShowProperties();
         return Result(S_OK);
       }},
      {"UpdateView", kVxUpdateView, Args(0),
       [](C& c, ControlArgs&) {
         c.UpdateView();
         return Result(S_OK);
       }},
      {"RefreshContents", kVxRefreshContents, Args(0),
       [](C& c, ControlArgs&) {
         c.RefreshContents();
         return Result(S_OK);
       }},
      {"ExecuteExternalNow", kVxExecuteExternalNow, Args(0),
       [](C& c, ControlArgs&) {
         c.ExecuteExternalNow();
         return Result(S_OK);
       }},
      {"SetChannels", kVxSetChannels, Args(2),
       [](C& c, ControlArgs& a) {
         int32_t count = 0;
         std::vector<int32_t> ids;
         // The count comes apart from the array, so the array may be longer: count 2 with ids 4,
         // 7, 9 uses 4 and 7. Count 3 with two ids converts here and is refused by SetChannels
         // with E_INVALIDARG.
         if (!Read(a, 0, &Variant::ToInt32, &count) || !ReadArray(a, 1, &Variant::ToInt32, &ids)) {
           return a.Failure();
         }
         return Result(c.SetChannels(count, ids));
       }},
      {"SortChannels", kVxSortChannels, Args(2),
       [](C& c, ControlArgs& a) {
         int32_t count = 0;
         std::vector<int32_t> ids;
         if (!Read(a, 0, &Variant::ToInt32, &count) || !ReadArray(a, 1, &Variant::ToInt32, &ids)) {
           return a.Failure();
         }
         return Result(c.SortChannels(count, ids));
       }},
      // Time and quality may be left out: then now and good.
      {"AddValue", kVxAddValue, Args(2, 4),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         double value = 0;
         int64_t time = 0;
         uint8_t quality = 192;
         // The size is tested before Value is called, and IsMissing covers an argument skipped in
         // the middle: with an id, a value, a missing time and quality 0, time keeps its initial 0
         // and quality is still read.
         if (!Read(a, 0, &Variant::ToInt32, &id) || !Read(a, 1, &Variant::ToDouble, &value) ||
             (a.size() > 2 && !a.Value(2).IsMissing() && !ReadTime(a, 2, &time)) ||
             (a.size() > 3 && !a.Value(3).IsMissing() &&
              !Read(a, 3, &Variant::ToUInt8, &quality))) {
           return a.Failure();
         }
         c.AddValue(id, value, time, quality);
         return Result(S_OK);
       }},
      // Nothing is read when the count is below one.
      {"AddValues", kVxAddValues, Args(5, 6),
       [](C& c, ControlArgs& a) {
         int32_t count = 0;
         if (!Read(a, 0, &Variant::ToInt32, &count)) return a.Failure();
         if (count < 1) return Result(S_OK);
         std::vector<int32_t> ids;
         std::vector<double> values;
         std::vector<int64_t> times;
         std::vector<uint8_t> qualities;
         // The time stamps, argument 3, are read last, so when they and the qualities are both
         // bad, the error names argument 4.
         if (!ReadArray(a, 1, &Variant::ToInt32, &ids) ||
             !ReadArray(a, 2, &Variant::ToDouble, &values) ||
             !ReadArray(a, 4, &Variant::ToUInt8, &qualities)) {
           return a.Failure();
         }
         const Variant& stamps = a.Value(3);
         if (!stamps.IsArray()) {
           a.Refuse(3, DISP_E_TYPEMISMATCH);
           return a.Failure();
         }
         // ReadArray does not fit here, because a time goes through CurrencyOf, which is no
         // Variant member. A stamp may therefore be a currency or a number.
         for (size_t i = 0; i < stamps.Array().ElementCount(); ++i) {
           Variant element;
           int64_t time = 0;
           (void)stamps.Array().GetFlat(i, &element);
           if (const HRESULT hr = CurrencyOf(element, &time); FAILED(hr)) {
             a.Refuse(3, hr);
             return a.Failure();
           }
           times.push_back(time);
         }
         // AddValues compares the array lengths with count; elements beyond count are ignored.
         return Result(c.AddValues(count, ids, values, times, qualities));
       }},
      {"AddHistoryValue", kVxAddHistoryValue, Args(8),
       [](C& c, ControlArgs& a) {
         int32_t id = 0;
         std::string name;
         double value = 0, level = 0;
         int16_t type = 0, trip = 0;
         bool high = false;
         int64_t time = 0;
         // The chain stops at the first argument that fails, so the leftmost bad one is reported
         // and those after it are not converted.
         if (!Read(a, 0, &Variant::ToInt32, &id) || !Read(a, 1, &Variant::ToString, &name) ||
             !Read(a, 2, &Variant::ToDouble, &value) || !Read(a, 3, &Variant::ToDouble, &level) ||
             !Read(a, 4, &Variant::ToInt16, &type) || !Read(a, 5, &Variant::ToBool, &high) ||
             !Read(a, 6, &Variant::ToInt16, &trip) || !ReadTime(a, 7, &time)) {
           return a.Failure();
         }
         // Ranges are checked by the control: trip number 4 converts here and comes back as
         // E_INVALIDARG.
         return Result(c.AddHistoryValue(id, name, value, level, type, high, trip, time));
       }},
      {"MakeLogLine", kVxMakeLogLine, Args(1),
       [](C& c, ControlArgs& a) {
         int32_t position = 0;
         if (!Read(a, 0, &Variant::ToInt32, &position)) return a.Failure();
         // A position outside the ring gives an empty string with S_OK, not an error.
         return Result(S_OK, Variant(c.MakeLogLine(position)));
       }},
      // The box (left, top, width, height) goes in and comes back.
      {"PrintStatus", kVxPrintStatus, Args(4),
       [](C& c, ControlArgs& a) {
         int32_t box[4] = {};
         // All four numbers are converted before the control draws, so a bad one leaves both the
         // surface and the caller's arguments as they were.
         for (size_t i = 0; i < 4; ++i) {
           if (!Read(a, i, &Variant::ToInt32, &box[i])) return a.Failure();
         }
         c.PrintStatus(&box[0], &box[1], &box[2], &box[3]);
         // Without an attached view the control leaves the box alone, and the same numbers go
         // back.
         for (size_t i = 0; i < 4; ++i) a.Put(i, Variant(box[i]));
         return Result(S_OK);
       }},
      {"PrintHistory", kVxPrintHistory, Args(4),
       [](C& c, ControlArgs& a) {
         int32_t box[4] = {};
         for (size_t i = 0; i < 4; ++i) {
           if (!Read(a, i, &Variant::ToInt32, &box[i])) return a.Failure();
         }
         // The control may change all four numbers through these pointers, so the write-back has
         // to follow the call.
         c.PrintHistory(&box[0], &box[1], &box[2], &box[3]);
         for (size_t i = 0; i < 4; ++i) a.Put(i, Variant(box[i]));
         return Result(S_OK);
       }},
      // The bag comes in (possibly empty) and goes back filled.
      {"StoreProperties", kVxStoreProperties, Args(1),
       [](C& c, ControlArgs& a) {
         PropertyBag bag;
         if (!ReadBag(a, 0, &bag)) return a.Failure();
         // Returns before Put, so a failed store leaves the caller's argument as it was.
         if (const HRESULT hr = c.StoreProperties(&bag); FAILED(hr)) return Result(hr);
         a.Put(0, BagBytes(bag));
         return Result(S_OK);
       }},
      {"LoadProperties", kVxLoadProperties, Args(1),
       [](C& c, ControlArgs& a) {
         PropertyBag bag;
         if (!ReadBag(a, 0, &bag)) return a.Failure();
         return Result(c.LoadProperties(bag));
       }},
      // Both arguments are out arguments; the result is the number of trips.
      {"GetExecuteTrips", kVxGetExecuteTrips, Args(2),
       [](C& c, ControlArgs& a) {
         std::vector<int32_t> ids;
         std::vector<int16_t> trips;
         // Nothing is read from the arguments. With 3 trips each array has 4 elements and the
         // result is 3, so a caller must go by the result and not by the array length.
         const int32_t count = c.GetExecuteTrips(&ids, &trips);
         a.Put(0, Variant(SafeArray::FromVector(VT_I4, ids)));
         a.Put(1, Variant(SafeArray::FromVector(VT_I2, trips)));
         return Result(S_OK, Variant(count));
       }},
      {"SetExecuteTrips", kVxSetExecuteTrips, Args(3),
       [](C& c, ControlArgs& a) {
         int32_t count = 0;
         std::vector<int32_t> ids;
         std::vector<int16_t> trips;
         if (!Read(a, 0, &Variant::ToInt32, &count) || !ReadArray(a, 1, &Variant::ToInt32, &ids) ||
             !ReadArray(a, 2, &Variant::ToInt16, &trips)) {
           return a.Failure();
         }
         // Arrays longer than count are accepted, so the two arrays and the number from
         // GetExecuteTrips can be passed back as they are.
         return Result(c.SetExecuteTrips(count, ids, trips));
       }},
  };
  return kRows;
}

InvokeResult VxTripsDispatch::Invoke(DispId dispid, ArgumentList& args) {
  const Member* member = FindMember(Members(), dispid);
  // An unknown DISPID is answered here, before the arguments are looked at.
  if (member == nullptr) return Result(DISP_E_MEMBERNOTFOUND);
  return InvokeMember(*member, *control_, args);
}

}  // namespace mv
