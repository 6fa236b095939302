// The channel methods of a DataShare object.
#include <mutex>

#include "server/data_share.h"

namespace mv {
namespace {

constexpr int16_t kDefaultDigits = 5;
constexpr int16_t kDefaultPostCommaDigits = 4;

double LimitOrZero(const CallArgs& a, size_t i) { return a.Missing(i) ? 0.0 : a.Double(i); }

std::optional<double> VariantLimit(const Variant& v) {
  double d = 0.0;
  if (FAILED(VariantToDouble(v, &d))) return std::nullopt;
  return d;
}

void PutText(Variant* slot, const std::optional<std::string>& text) {
  if (slot != nullptr) *slot = Variant(text ? Bstr(*text) : Bstr());
}

void PutShort(Variant* slot, int16_t v) {
  if (slot != nullptr) *slot = Variant(v);
}

// The double forms leave the caller's variable alone when a limit has no
// number.
// A cleared limit (unknown channel) converts to 0.0 like an empty VARIANT.
void PutLimit(Variant* slot, const std::optional<double>& limit) {
  if (slot != nullptr) *slot = Variant(limit.value_or(0.0));
}

}  // namespace

HRESULT CDataShare::AddChannelCommon(ChannelSetup& setup, bool unique_name, Variant* name_out) {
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
ChannelSetup AddChannelSetup(CallArgs& a, std::string name) {
  ChannelSetup s;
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
  ChannelSetup s = AddChannelSetup(a, a.Text(1));
  return AddChannelCommon(s, /*unique_name=*/true, nullptr);
}

HRESULT CDataShare::AddChannelEx(CallArgs& a, Variant*) {
  Variant* name = a.Ref(1);
  ChannelSetup s = AddChannelSetup(a, name != nullptr ? name->String().Text() : std::string());
  return AddChannelCommon(s, /*unique_name=*/true, name);
}

HRESULT CDataShare::AddChannelWithFormat(CallArgs& a, Variant*) {
  ChannelSetup s;
  s.id = static_cast<ChannelID>(a.Long(0));
  s.data_type = dstyReal32;
  s.name = a.Text(1);
  s.description = a.Text(2);
  s.units = a.Text(3);
  s.exponent = a.Short(4);
  s.lower_limit = a.Double(5);
  s.upper_limit = a.Double(6);
  s.digits = a.Short(7);
  s.post_comma_digits = a.Short(8);
  return AddChannelCommon(s, /*unique_name=*/true, nullptr);
}

HRESULT CDataShare::AddTyChannel(CallArgs& a, Variant*) {
  ChannelSetup s;
  s.id = static_cast<ChannelID>(a.Long(0));
  s.data_type = static_cast<EDataTypes>(a.Long(1));
  s.name = a.Text(2);
  s.description = a.Text(3);
  s.units = a.Text(4);
  s.exponent = a.Short(5);
  s.lower_limit = VariantLimit(a.Value(6));
  s.upper_limit = VariantLimit(a.Value(7));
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
void PutChannelInformation(const ChannelInformation& info, CallArgs& a) {
  PutText(a.Ref(1), info.name);
  PutText(a.Ref(2), info.description);
  PutText(a.Ref(3), info.units);
  PutShort(a.Ref(4), info.exponent);
  PutLimit(a.Ref(5), info.lower_limit);
  PutLimit(a.Ref(6), info.upper_limit);
}

}  // namespace

HRESULT CDataShare::GetChannelInformation(CallArgs& a, Variant* ret) {
  ChannelInformation info;
  const bool found = module_.GetChannelInformation(static_cast<ChannelID>(a.Long(0)), &info);
  PutChannelInformation(info, a);
  *ret = Variant(found);
  return S_OK;
}

HRESULT CDataShare::GetChannelInformationWithFormat(CallArgs& a, Variant* ret) {
  ChannelInformation info;
  const bool found = module_.GetChannelInformation(static_cast<ChannelID>(a.Long(0)), &info);
  PutChannelInformation(info, a);
  PutShort(a.Ref(7), info.digits);
  PutShort(a.Ref(8), info.post_comma_digits);
  *ret = Variant(found);
  return S_OK;
}

HRESULT CDataShare::GetTyChannelInformation(CallArgs& a, Variant* ret) {
  ChannelInformation info;
  const bool found = module_.GetChannelInformation(static_cast<ChannelID>(a.Long(0)), &info);
  if (Variant* type = a.Ref(1)) *type = Variant(static_cast<int32_t>(info.data_type));
  PutText(a.Ref(2), info.name);
  PutText(a.Ref(3), info.description);
  PutText(a.Ref(4), info.units);
  PutShort(a.Ref(5), info.exponent);
  // A limit without a number is cleared (VT_EMPTY).
  if (Variant* lower = a.Ref(6)) {
    *lower = info.lower_limit ? TypedValue(*info.lower_limit, info.data_type) : Variant();
  }
  if (Variant* upper = a.Ref(7)) {
    *upper = info.upper_limit ? TypedValue(*info.upper_limit, info.data_type) : Variant();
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
