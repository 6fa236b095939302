#include "trips_control/vx_trips_dispatch.h"

#include "interfaces/vx_trips_members.h"
#include "platform/safe_array.h"
#include "trips_control/font_bag.h"

namespace mv {
namespace {

InvokeResult Result(HRESULT hr, Variant value = Variant()) {
  InvokeResult r;
  r.hr = hr;
  r.value = std::move(value);
  return r;
}

// The elements of a one-dimensional array argument converted to T by
// `convert`; DISP_E_TYPEMISMATCH for a value that is no array.
template <typename T>
HRESULT ArrayArg(const Variant& value, HRESULT (Variant::*convert)(T*) const,
                 std::vector<T>* out) {
  if (!value.IsArray() || value.Array().Dims() != 1) return DISP_E_TYPEMISMATCH;
  const SafeArray& array = value.Array();
  out->clear();
  for (size_t i = 0; i < array.ElementCount(); ++i) {
    Variant element;
    T converted{};
    if (FAILED(array.GetFlat(i, &element))) return DISP_E_BADINDEX;
    if (const HRESULT hr = (element.*convert)(&converted); FAILED(hr)) return hr;
    out->push_back(converted);
  }
  return S_OK;
}

HRESULT CurrencyOf(const Variant& v, int64_t* out) {
  if (v.vt() == VT_CY) {
    *out = v.CurrencyBits();
    return S_OK;
  }
  return v.ToInt64(out);
}

HRESULT BagArg(const Variant& value, PropertyBag* bag) {
  if (value.IsEmpty()) return S_OK;  // a new, empty bag
  if (value.vt() != (VT_ARRAY | VT_UI1)) return DISP_E_TYPEMISMATCH;
  const auto bytes = value.Array().Elements<uint8_t>();
  return bag->SetContents(bytes);
}

Variant BagBytes(const PropertyBag& bag) {
  return Variant(SafeArray::FromVector(VT_UI1, bag.Contents()));
}

}  // namespace

void VxTripsDispatch::Connect() {
  control_->SetNotifications(
      {.change_name = [this] { RaiseEvent(kVxEventChangeName); },
       .config_change = [this] { RaiseEvent(kVxEventConfigChange); },
       .property_changed = [this](std::string_view property) {
         if (property_changed_) property_changed_(property);
       }});
}

void VxTripsDispatch::SetPropertyChanged(std::function<void(std::string_view)> property_changed) {
  property_changed_ = std::move(property_changed);
}

HRESULT VxTripsDispatch::GetIdOfName(const std::string& name, DispId* dispid) const {
  for (const VxTripsMember& member : VxTripsMembers()) {
    if (member.name == name) {
      *dispid = member.dispid;
      return S_OK;
    }
  }
  return DISP_E_UNKNOWNNAME;
}

std::vector<std::string> VxTripsDispatch::PropertyPageIds() const {
  return {kMainPageId, kExternalAppPageId, kFontPageId};
}

InvokeResult VxTripsDispatch::Invoke(DispId dispid, ArgumentList& args) {
  VX_Trips& c = *control_;
  const size_t n = args.size();
  auto count = [n](size_t want) { return n == want; };
  auto arg = [&args](size_t i) -> const Variant& { return args[i].value; };
  HRESULT hr = S_OK;
  std::string text;
  bool flag = false;
  int32_t number = 0;

  // Properties that can be read and set: no argument reads, one sets.
  auto text_property = [&](const std::string& value, auto set) {
    if (count(0)) return Result(S_OK, Variant(value));
    if (!count(1)) return Result(DISP_E_BADPARAMCOUNT);
    if (FAILED(hr = arg(0).ToString(&text))) return Result(hr);
    set(text);
    return Result(S_OK);
  };
  auto bool_property = [&](bool value, auto set) {
    if (count(0)) return Result(S_OK, Variant(value));
    if (!count(1)) return Result(DISP_E_BADPARAMCOUNT);
    if (FAILED(hr = arg(0).ToBool(&flag))) return Result(hr);
    set(flag);
    return Result(S_OK);
  };
  auto by_position = [&](auto get) {
    if (!count(1)) return Result(DISP_E_BADPARAMCOUNT);
    if (FAILED(hr = arg(0).ToInt32(&number))) return Result(hr);
    return get(number);
  };

  switch (dispid) {
    case kVxName:
      return text_property(c.Name(), [&](const std::string& v) { c.SetName(v); });
    case kVxLogFilename:
      return text_property(c.LogFilename(), [&](const std::string& v) { c.SetLogFilename(v); });
    case kVxExternalApplication:
      return text_property(c.ExternalApplication(),
                           [&](const std::string& v) { c.SetExternalApplication(v); });
    case kVxHideTripless:
      return bool_property(c.HideTripless(), [&](bool v) { c.SetHideTripless(v); });
    case kVxShowAsHistory:
      return bool_property(c.ShowAsHistory(), [&](bool v) { c.SetShowAsHistory(v); });
    case kVxLogActive:
      return bool_property(c.LogActive(), [&](bool v) { c.SetLogActive(v); });
    case kVxExecuteExternal:
      return bool_property(c.ExecuteExternal(), [&](bool v) { c.SetExecuteExternal(v); });
    case kVxPresentedAccuracy: {
      if (count(0)) return Result(S_OK, Variant(c.PresentedAccuracy()));
      if (!count(1)) return Result(DISP_E_BADPARAMCOUNT);
      int16_t digits = 0;
      if (FAILED(hr = arg(0).ToInt16(&digits))) return Result(hr);
      c.SetPresentedAccuracy(digits);
      return Result(S_OK);
    }
    case kVxExecuteDelay: {
      if (count(0)) return Result(S_OK, Variant(c.ExecuteDelay()));
      if (!count(1)) return Result(DISP_E_BADPARAMCOUNT);
      float delay = 0;
      if (FAILED(hr = arg(0).ToFloat(&delay))) return Result(hr);
      c.SetExecuteDelay(delay);
      return Result(S_OK);
    }
    case kVxFont: {
      if (count(0)) return Result(S_OK, BagBytes(FontToBag(c.Font())));
      if (!count(1)) return Result(DISP_E_BADPARAMCOUNT);
      PropertyBag bag;
      if (FAILED(hr = BagArg(arg(0), &bag))) return Result(hr);
      UiFont font = c.Font();
      FontFromBag(bag, &font);
      c.SetFont(font);
      return Result(S_OK);
    }
    case kVxChannelCount:
      return count(0) ? Result(S_OK, Variant(c.ChannelCount())) : Result(DISP_E_BADPARAMCOUNT);
    case kVxChannelID:
      return by_position([&](int32_t p) {
        int32_t id = 0;
        const HRESULT r = c.ChannelID(p, &id);
        return Result(r, SUCCEEDED(r) ? Variant(id) : Variant());
      });
    case kVxChannelName:
      return by_position([&](int32_t p) {
        const HRESULT r = c.ChannelName(p, &text);
        return Result(r, SUCCEEDED(r) ? Variant(text) : Variant());
      });
    case kVxChannelDescription:
      return by_position([&](int32_t p) {
        const HRESULT r = c.ChannelDescription(p, &text);
        return Result(r, SUCCEEDED(r) ? Variant(text) : Variant());
      });
    case kVxCanCloseControl:
      return count(0) ? Result(S_OK, Variant(c.CanCloseControl())) : Result(DISP_E_BADPARAMCOUNT);
    case kVxAddChannel:
    case kVxUpdateChannel:
    case kVxRemoveChannel:
    case kVxIsChannelKnown: {
      if (!count(1)) return Result(DISP_E_BADPARAMCOUNT);
      if (FAILED(hr = arg(0).ToInt32(&number))) return Result(hr);
      if (dispid == kVxIsChannelKnown) return Result(S_OK, Variant(c.IsChannelKnown(number)));
      if (dispid == kVxRemoveChannel) {
        c.RemoveChannel(number);
        return Result(S_OK);
      }
      return Result(dispid == kVxAddChannel ? c.AddChannel(number) : c.UpdateChannel(number));
    }
    case kVxRemoveAllChannels:
    case kVxShowChannelSelection:
    case kVxShowProperties:
    case kVxUpdateView:
    case kVxRefreshContents:
    case kVxExecuteExternalNow:
      if (!count(0)) return Result(DISP_E_BADPARAMCOUNT);
      if (dispid == kVxRemoveAllChannels) c.RemoveAllChannels();
      if (dispid == kVxShowChannelSelection) c.ShowChannelSelection();
      if (dispid == kVxShowProperties) c.ShowProperties();
      if (dispid == kVxUpdateView) c.UpdateView();
      if (dispid == kVxRefreshContents) c.RefreshContents();
      if (dispid == kVxExecuteExternalNow) c.ExecuteExternalNow();
      return Result(S_OK);
    case kVxSetChannels:
    case kVxSortChannels: {
      if (!count(2)) return Result(DISP_E_BADPARAMCOUNT);
      std::vector<int32_t> ids;
      if (FAILED(hr = arg(0).ToInt32(&number)) ||
          FAILED(hr = ArrayArg(arg(1), &Variant::ToInt32, &ids))) {
        return Result(hr);
      }
      return Result(dispid == kVxSetChannels ? c.SetChannels(number, ids)
                                             : c.SortChannels(number, ids));
    }
    case kVxAddValue: {
      if (n < 2 || n > 4) return Result(DISP_E_BADPARAMCOUNT);
      double value = 0;
      int64_t time = 0;
      uint8_t quality = 192;
      if (FAILED(hr = arg(0).ToInt32(&number)) || FAILED(hr = arg(1).ToDouble(&value))) {
        return Result(hr);
      }
      if (n > 2 && !arg(2).IsMissing() && FAILED(hr = CurrencyOf(arg(2), &time))) return Result(hr);
      if (n > 3 && !arg(3).IsMissing() && FAILED(hr = arg(3).ToUInt8(&quality))) return Result(hr);
      c.AddValue(number, value, time, quality);
      return Result(S_OK);
    }
    case kVxAddValues: {
      if (n < 5 || n > 6) return Result(DISP_E_BADPARAMCOUNT);
      if (FAILED(hr = arg(0).ToInt32(&number))) return Result(hr);
      if (number < 1) return Result(S_OK);
      std::vector<int32_t> ids;
      std::vector<double> values;
      std::vector<int64_t> times;
      std::vector<uint8_t> qualities;
      if (FAILED(hr = ArrayArg(arg(1), &Variant::ToInt32, &ids)) ||
          FAILED(hr = ArrayArg(arg(2), &Variant::ToDouble, &values)) ||
          FAILED(hr = ArrayArg(arg(4), &Variant::ToUInt8, &qualities))) {
        return Result(hr);
      }
      if (!arg(3).IsArray()) return Result(DISP_E_TYPEMISMATCH);
      for (size_t i = 0; i < arg(3).Array().ElementCount(); ++i) {
        Variant element;
        int64_t time = 0;
        (void)arg(3).Array().GetFlat(i, &element);
        if (FAILED(hr = CurrencyOf(element, &time))) return Result(hr);
        times.push_back(time);
      }
      return Result(c.AddValues(number, ids, values, times, qualities));
    }
    case kVxAddHistoryValue: {
      if (!count(8)) return Result(DISP_E_BADPARAMCOUNT);
      double value = 0;
      double level = 0;
      int16_t type = 0;
      int16_t trip = 0;
      int64_t time = 0;
      if (FAILED(hr = arg(0).ToInt32(&number)) || FAILED(hr = arg(1).ToString(&text)) ||
          FAILED(hr = arg(2).ToDouble(&value)) || FAILED(hr = arg(3).ToDouble(&level)) ||
          FAILED(hr = arg(4).ToInt16(&type)) || FAILED(hr = arg(5).ToBool(&flag)) ||
          FAILED(hr = arg(6).ToInt16(&trip)) || FAILED(hr = CurrencyOf(arg(7), &time))) {
        return Result(hr);
      }
      return Result(c.AddHistoryValue(number, text, value, level, type, flag, trip, time));
    }
    case kVxMakeLogLine:
      return by_position([&](int32_t pos) { return Result(S_OK, Variant(c.MakeLogLine(pos))); });
    case kVxPrintStatus:
    case kVxPrintHistory: {
      if (!count(4)) return Result(DISP_E_BADPARAMCOUNT);
      int32_t box[4] = {};
      for (size_t i = 0; i < 4; ++i) {
        if (FAILED(hr = arg(i).ToInt32(&box[i]))) return Result(hr);
      }
      if (dispid == kVxPrintStatus) {
        c.PrintStatus(&box[0], &box[1], &box[2], &box[3]);
      } else {
        c.PrintHistory(&box[0], &box[1], &box[2], &box[3]);
      }
      for (size_t i = 0; i < 4; ++i) args[i].value = Variant(box[i]);
      return Result(S_OK);
    }
    case kVxStoreProperties:
    case kVxLoadProperties: {
      if (!count(1)) return Result(DISP_E_BADPARAMCOUNT);
      PropertyBag bag;
      if (FAILED(hr = BagArg(arg(0), &bag))) return Result(hr);
      if (dispid == kVxLoadProperties) return Result(c.LoadProperties(bag));
      if (FAILED(hr = c.StoreProperties(&bag))) return Result(hr);
      args[0].value = BagBytes(bag);
      return Result(S_OK);
    }
    case kVxGetExecuteTrips: {
      if (!count(2)) return Result(DISP_E_BADPARAMCOUNT);
      std::vector<int32_t> ids;
      std::vector<int16_t> trips;
      const int32_t trip_count = c.GetExecuteTrips(&ids, &trips);
      args[0].value = Variant(SafeArray::FromVector(VT_I4, ids));
      args[1].value = Variant(SafeArray::FromVector(VT_I2, trips));
      return Result(S_OK, Variant(trip_count));
    }
    case kVxSetExecuteTrips: {
      if (!count(3)) return Result(DISP_E_BADPARAMCOUNT);
      std::vector<int32_t> ids;
      std::vector<int16_t> trips;
      if (FAILED(hr = arg(0).ToInt32(&number)) ||
          FAILED(hr = ArrayArg(arg(1), &Variant::ToInt32, &ids)) ||
          FAILED(hr = ArrayArg(arg(2), &Variant::ToInt16, &trips))) {
        return Result(hr);
      }
      return Result(c.SetExecuteTrips(number, ids, trips));
    }
    default:
      return Result(DISP_E_MEMBERNOTFOUND);
  }
}

}  // namespace mv
