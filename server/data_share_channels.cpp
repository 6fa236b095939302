// The channel methods of a DataShare object.
#include <mutex>

#include "server/data_share.h"

namespace mv {
namespace {

constexpr int16_t kDefaultDigits = 5;
constexpr int16_t kDefaultPostCommaDigits = 4;

float LimitOrZero(const CallArgs& a, size_t i) {
  return a.Missing(i) ? 0.0f : static_cast<float>(a.Double(i));
}

// Sets both limits from VARIANTs; both become 0 when either does not
// convert to a number.
void SetVariantLimits(const Variant& lower, const Variant& upper, ChannelDefinition* d) {
  double l = 0.0;
  double u = 0.0;
  if (FAILED(VariantToDouble(lower, &l)) || FAILED(VariantToDouble(upper, &u))) {
    l = 0.0;
    u = 0.0;
  }
  d->lower_limit = static_cast<float>(l);
  d->upper_limit = static_cast<float>(u);
}

// A text of a known channel, or a null string for an unknown one.
void PutText(Variant* slot, bool found, const std::string& text) {
  if (slot != nullptr) *slot = Variant(found ? Bstr(text) : Bstr());
}

void PutShort(Variant* slot, int16_t v) {
  if (slot != nullptr) *slot = Variant(v);
}

// A limit as a value of the channel's type; 0.0 for an unknown channel, like
// an empty VARIANT.
void PutLimit(Variant* slot, bool found, float limit, EDataTypes type) {
  if (slot != nullptr) *slot = Variant(found ? ValueForDataType(limit, type) : 0.0);
}

}  // namespace

HRESULT CDataShare::AddChannelCommon(ChannelDefinition& setup, bool unique_name, Variant* name_out) {
  HRESULT hr = NeedOwnChannel(setup.id);
  if (FAILED(hr)) return hr;
  std::string final_name;
  hr = module_.AddChannel(setup, unique_name, /*from_client=*/true, &final_name);
  if (SUCCEEDED(hr) && name_out != nullptr) *name_out = Variant(final_name);
  return hr;
}

namespace {

// The channel that AddChannel and AddChannelEx describe: their arguments
// differ only in how the name arrives.
ChannelDefinition DefinitionFromArgs(CallArgs& a, std::string name) {
  ChannelDefinition s;
  s.id = static_cast<ChannelID>(a.Long(0));
  s.data_type = dstyReal32;
  s.name = std::move(name);
  s.description = a.Text(2);
  s.units = a.Text(3);
  s.exponent = a.Short(4);
  s.lower_limit = LimitOrZero(a, 5);
  s.upper_limit = LimitOrZero(a, 6);
  s.digits = kDefaultDigits;
  s.post_comma_digits = kDefaultPostCommaDigits;
  return s;
}

}  // namespace

HRESULT CDataShare::AddChannel(CallArgs& a, Variant*) {
  ChannelDefinition s = DefinitionFromArgs(a, a.Text(1));
  return AddChannelCommon(s, /*unique_name=*/true, nullptr);
}

HRESULT CDataShare::AddChannelEx(CallArgs& a, Variant*) {
  Variant* name = a.Ref(1);
  ChannelDefinition s = DefinitionFromArgs(a, name != nullptr ? name->String().Text() : std::string());
  return AddChannelCommon(s, /*unique_name=*/true, name);
}

HRESULT CDataShare::AddChannelWithFormat(CallArgs& a, Variant*) {
  ChannelDefinition s;
  s.id = static_cast<ChannelID>(a.Long(0));
  s.data_type = dstyReal32;
  s.name = a.Text(1);
  s.description = a.Text(2);
  s.units = a.Text(3);
  s.exponent = a.Short(4);
  s.lower_limit = static_cast<float>(a.Double(5));
  s.upper_limit = static_cast<float>(a.Double(6));
  s.digits = a.Short(7);
  s.post_comma_digits = a.Short(8);
  return AddChannelCommon(s, /*unique_name=*/true, nullptr);
}

HRESULT CDataShare::AddTyChannel(CallArgs& a, Variant*) {
  ChannelDefinition s;
  s.id = static_cast<ChannelID>(a.Long(0));
  s.data_type = static_cast<EDataTypes>(a.Long(1));
  s.name = a.Text(2);
  s.description = a.Text(3);
  s.units = a.Text(4);
  s.exponent = a.Short(5);
  SetVariantLimits(a.Value(6), a.Value(7), &s);
  s.digits = kDefaultDigits;
  s.post_comma_digits = kDefaultPostCommaDigits;
  return AddChannelCommon(s, /*unique_name=*/false, nullptr);
}

HRESULT CDataShare::RemoveChannel(CallArgs& a, Variant*) {
  const ChannelID id = static_cast<ChannelID>(a.Long(0));
  const HRESULT hr = NeedOwnChannel(id);
  if (FAILED(hr)) return hr;
  module_.RemoveChannel(id, /*forward=*/true);
  return S_OK;
}

HRESULT CDataShare::SetChannelDescription(CallArgs& a, Variant*) {
  module_.SetChannelDescription(static_cast<ChannelID>(a.Long(0)), a.Text(1));
  return S_OK;
}

namespace {

// Fills the outputs that GetChannelInformation and its format twin share:
// arguments 1..6 (name, description, units, exponent, lower and upper limit).
// `d` is left at its defaults for an unknown channel.
void PutChannelInformation(bool found, const ChannelDefinition& d, CallArgs& a) {
  PutText(a.Ref(1), found, d.name);
  PutText(a.Ref(2), found, d.description);
  PutText(a.Ref(3), found, d.units);
  PutShort(a.Ref(4), d.exponent);
  PutLimit(a.Ref(5), found, d.lower_limit, d.data_type);
  PutLimit(a.Ref(6), found, d.upper_limit, d.data_type);
}

}  // namespace

HRESULT CDataShare::GetChannelInformation(CallArgs& a, Variant* ret) {
  ChannelDefinition d;
  const bool found = module_.GetChannelDefinition(static_cast<ChannelID>(a.Long(0)), &d);
  PutChannelInformation(found, d, a);
  *ret = Variant(found);
  return S_OK;
}

HRESULT CDataShare::GetChannelInformationWithFormat(CallArgs& a, Variant* ret) {
  ChannelDefinition d;
  const bool found = module_.GetChannelDefinition(static_cast<ChannelID>(a.Long(0)), &d);
  PutChannelInformation(found, d, a);
  PutShort(a.Ref(7), d.digits);
  PutShort(a.Ref(8), d.post_comma_digits);
  *ret = Variant(found);
  return S_OK;
}

HRESULT CDataShare::GetTyChannelInformation(CallArgs& a, Variant* ret) {
  ChannelDefinition d;
  const bool found = module_.GetChannelDefinition(static_cast<ChannelID>(a.Long(0)), &d);
  // An unknown channel reports type 0 and cleared (VT_EMPTY) limits.
  const EDataTypes type = found ? d.data_type : dstyReal64;
  if (Variant* slot = a.Ref(1)) *slot = Variant(static_cast<int32_t>(type));
  PutText(a.Ref(2), found, d.name);
  PutText(a.Ref(3), found, d.description);
  PutText(a.Ref(4), found, d.units);
  PutShort(a.Ref(5), d.exponent);
  if (Variant* lower = a.Ref(6)) {
    *lower = found ? TypedValue(ValueForDataType(d.lower_limit, type), type) : Variant();
  }
  if (Variant* upper = a.Ref(7)) {
    *upper = found ? TypedValue(ValueForDataType(d.upper_limit, type), type) : Variant();
  }
  *ret = Variant(found);
  return S_OK;
}

HRESULT CDataShare::ChannelCount(CallArgs&, Variant* ret) {
  *ret = Variant(static_cast<int32_t>(module_.ChannelCount()));
  return S_OK;
}

HRESULT CDataShare::GetChannelIDs(CallArgs& a, Variant* ret) {
  const int32_t n = a.Long(0);
  Variant* slot = a.Ref(1);
  *ret = Variant(int32_t{0});
  if (n <= 0) return S_OK;
  if (slot == nullptr) return E_POINTER;
  const std::vector<ChannelID> ids = module_.GetChannelIDs(static_cast<size_t>(n));
  // A caller's array that cannot hold the answer is replaced by one of
  // exactly the number of identifiers returned.
  SafeArray* array = FitOutputArray(slot, static_cast<int64_t>(ids.size()), VT_I4);
  auto elements = array->Elements<int32_t>();
  for (size_t i = 0; i < ids.size() && i < elements.size(); ++i) {
    elements[i] = static_cast<int32_t>(ids[i]);
  }
  *ret = Variant(static_cast<int32_t>(ids.size()));
  return S_OK;
}

}  // namespace mv
