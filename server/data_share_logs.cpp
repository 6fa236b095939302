// Trips, log groups and log rules of a DataShare object. Their arguments
// are checked here as for every method; the work belongs to the trip table
// and the log activator of the server core, and answers E_NOTIMPL while the
// core offers none.
#include <string>

#include "server/data_share.h"

namespace mv {
namespace {

const Variant& RefOrNone(CallArgs& a, size_t i) {
  static const Variant none;
  const Variant* v = a.Ref(i);
  return v != nullptr ? *v : none;
}

HRESULT Check(CallArgs& a, size_t i, int64_t n, uint32_t size, VARTYPE vt1, VARTYPE vt2,
              const char* method, const char* param) {
  const std::string context = std::string(method) + " " + param + "-array contents";
  return ValidateInput(RefOrNone(a, i), n, size, vt1, vt2, context.c_str());
}

}  // namespace

HRESULT CDataShare::NewTrips(CallArgs& a, Variant*) {
  HRESULT hr = NeedSource();
  if (FAILED(hr)) return hr;
  const int32_t n = a.Long(0);
  if (n < 0) return E_INVALIDARG;
  if (n == 0) return S_OK;
  if (FAILED(hr = Check(a, 1, n, 4, VT_I4, VT_UI4, "NewTrips", "ChannelIDs"))) return hr;
  if (FAILED(hr = Check(a, 2, n, 2, VT_I2, VT_I2, "NewTrips", "TripNumbers"))) return hr;
  if (FAILED(hr = Check(a, 3, n, 2, VT_BOOL, VT_BOOL, "NewTrips", "TripActivation"))) return hr;
  if (FAILED(hr = Check(a, 4, n, 8, VT_CY, VT_I8, "NewTrips", "msecTimeStamps"))) return hr;
  if (FAILED(hr = Check(a, 5, n, 16, VT_VARIANT, VT_VARIANT, "NewTrips", "MeasValues"))) {
    return hr;
  }
  const std::span<const Variant> values = VariantElements(a.Ref(5)->Array());
  for (int32_t i = 0; i < n && static_cast<size_t>(i) < values.size(); ++i) {
    double d = 0.0;
    if (FAILED(hr = VariantToDouble(values[i], &d))) return hr;
  }
  return E_NOTIMPL;
}

HRESULT CDataShare::SetTripInformation(CallArgs& a, Variant*) {
  HRESULT hr = NeedSource();
  if (FAILED(hr)) return hr;
  const int16_t n = a.Short(1);
  if (n < 1) return E_INVALIDARG;
  const char* m = "SetTripInformation";
  if (FAILED(hr = Check(a, 2, n, 2, VT_I2, VT_I2, m, "TripTypes"))) return hr;
  if (FAILED(hr = Check(a, 3, n, 4, VT_BSTR, VT_BSTR, m, "TripNames"))) return hr;
  if (FAILED(hr = Check(a, 4, n, 16, VT_VARIANT, VT_VARIANT, m, "TripLevels"))) return hr;
  if (FAILED(hr = Check(a, 5, n, 16, VT_VARIANT, VT_VARIANT, m, "TripHysteresis"))) return hr;
  for (size_t p : {size_t{4}, size_t{5}}) {
    const std::span<const Variant> v = VariantElements(a.Ref(p)->Array());
    for (int16_t i = 0; i < n && static_cast<size_t>(i) < v.size(); ++i) {
      float f = 0.0f;
      if (FAILED(hr = VariantToFloat(v[i], &f))) return hr;
    }
  }
  return E_NOTIMPL;
}

HRESULT CDataShare::GetTripInformation(CallArgs& a, Variant* ret) {
  *ret = Variant(false);
  const int16_t n = a.Short(1);
  if (n < 0) return E_INVALIDARG;
  if (n == 0) return S_OK;
  static constexpr VARTYPE kTypes[] = {VT_I2, VT_BSTR, VT_VARIANT, VT_VARIANT, VT_BOOL};
  for (size_t i = 0; i < 5; ++i) {
    Variant* slot = a.Ref(2 + i);
    if (slot == nullptr) return E_POINTER;
    FitOutputArray(slot, n, kTypes[i]);
  }
  return E_NOTIMPL;
}

HRESULT CDataShare::GetTripList(CallArgs&, Variant* ret) {
  *ret = Variant(int32_t{0});
  return E_NOTIMPL;
}

HRESULT CDataShare::LogGroupCount(CallArgs&, Variant*) { return E_NOTIMPL; }

HRESULT CDataShare::LogRuleCount(CallArgs&, Variant*) { return E_NOTIMPL; }

HRESULT CDataShare::GetLogGroup(CallArgs& a, Variant* ret) {
  *ret = Variant(false);
  if (a.Ref(1) == nullptr || a.Ref(2) == nullptr || a.Ref(4) == nullptr) return E_POINTER;
  return E_NOTIMPL;
}

HRESULT CDataShare::GetLogRule(CallArgs& a, Variant* ret) { return LogRule(a, ret, false); }

HRESULT CDataShare::GetLogRuleWithReduction(CallArgs& a, Variant* ret) {
  return LogRule(a, ret, true);
}

HRESULT CDataShare::LogRule(CallArgs& a, Variant* ret, bool with_reduction) {
  *ret = Variant(false);
  // RuleName, RuleType, TripCount and the six times; with the reduction
  // also its type and parameter.
  const size_t last = with_reduction ? 13 : 11;
  for (size_t i = 1; i <= last; ++i) {
    if (i == 4 || i == 5) continue;  // the arrays are made to fit
    if (a.Ref(i) == nullptr) return E_POINTER;
  }
  return E_NOTIMPL;
}

HRESULT CDataShare::RemoveLogGroup(CallArgs&, Variant*) { return E_NOTIMPL; }

HRESULT CDataShare::RemoveLogRule(CallArgs&, Variant*) { return E_NOTIMPL; }

HRESULT CDataShare::RemoveAllLogGroupsAndRules(CallArgs&, Variant*) { return E_NOTIMPL; }

HRESULT CDataShare::AddLogGroup(CallArgs& a, Variant* ret) {
  *ret = Variant(int32_t{-1});
  HRESULT hr = Check(a, 2, a.Long(1), 4, VT_I4, VT_I4, "AddLogGroup", "ChannelIDs");
  if (FAILED(hr)) return hr;
  hr = Check(a, 4, a.Short(3), 2, VT_I2, VT_I2, "AddLogGroup", "RuleNumbers");
  if (FAILED(hr)) return hr;
  return E_NOTIMPL;
}

HRESULT CDataShare::AddLogRule(CallArgs& a, Variant* ret) { return NewLogRule(a, ret, false); }

HRESULT CDataShare::AddLogRuleWithReduction(CallArgs& a, Variant* ret) {
  return NewLogRule(a, ret, true);
}

HRESULT CDataShare::NewLogRule(CallArgs& a, Variant* ret, bool) {
  *ret = Variant(int32_t{-1});
  const int16_t n = a.Short(2);
  HRESULT hr = Check(a, 3, n, 4, VT_I4, VT_I4, "AddLogRule", "TripChannelIDs");
  if (FAILED(hr)) return hr;
  hr = Check(a, 4, n, 2, VT_I2, VT_I2, "AddLogRule", "TripNumbers");
  if (FAILED(hr)) return hr;
  return E_NOTIMPL;
}

HRESULT CDataShare::GetLogGroupActivation(CallArgs& a, Variant* ret) {
  constexpr int32_t kGroups = 10;
  *ret = Variant(int32_t{0});
  Variant* in_use = a.Ref(0);
  Variant* active = a.Ref(1);
  if (in_use == nullptr || active == nullptr) return E_POINTER;
  FitOutputArray(in_use, kGroups, VT_BOOL);
  FitOutputArray(active, kGroups, VT_BOOL);
  return E_NOTIMPL;
}

HRESULT CDataShare::ActivateManualLogRule(CallArgs&, Variant*) { return E_NOTIMPL; }

HRESULT CDataShare::GetManualLogChannelIDs(CallArgs& a, Variant*) {
  if (a.Ref(1) == nullptr) return E_POINTER;
  return E_NOTIMPL;
}

}  // namespace mv
