// Trips, log groups and log rules of a DataShare object: the arguments are
// checked and converted here; the work belongs to the trip tables and the
// log activator of the server core.
#include <algorithm>
#include <string>

#include "server/data_share.h"

namespace mv {
namespace {

// A missing argument is replaced by one shared empty Variant. It is static because the function
// returns a reference, and a local one would be gone by the time the caller reads it; it is const
// so that no caller can change it for the others.
const Variant& RefOrNone(CallArgs& a, size_t i) {
  static const Variant none;
  const Variant* v = a.Ref(i);
  return v != nullptr ? *v : none;
}

// Runs the array check that the input methods share, so that each caller only names the expected
// element size and the one or two accepted element types; a method with a single accepted type
// passes it twice. The context text reads, for example, "NewTrips ChannelIDs-array contents".
HRESULT Check(CallArgs& a, size_t i, int64_t n, uint32_t size, VARTYPE vt1, VARTYPE vt2,
              const char* method, const char* param) {
  const std::string context = std::string(method) + " " + param + "-array contents";
  return ValidateInput(RefOrNone(a, i), n, size, vt1, vt2, context.c_str());
}

}  // namespace

// Turns five parallel arrays of n elements into one TripEvent per index and hands them over as a
// single batch. The object needs a registered source first, even for n = 0, which then succeeds
// without looking at the arrays.
HRESULT CDataShare::NewTrips(CallArgs& a, Variant*) {
  HRESULT hr = NeedSource();
  if (FAILED(hr)) return hr;
  const int32_t n = a.Long(0);
  if (n < 0) return E_INVALIDARG;
  if (n == 0) return S_OK;
  // These checks have to come before the reads further down, because there a.Ref(i) is
  // dereferenced without a null test. The first failing check decides the result.
  if (FAILED(hr = Check(a, 1, n, 4, VT_I4, VT_UI4, "NewTrips", "ChannelIDs"))) return hr;
  if (FAILED(hr = Check(a, 2, n, 2, VT_I2, VT_I2, "NewTrips", "TripNumbers"))) return hr;
  if (FAILED(hr = Check(a, 3, n, 2, VT_BOOL, VT_BOOL, "NewTrips", "TripActivation"))) return hr;
  if (FAILED(hr = Check(a, 4, n, 8, VT_CY, VT_I8, "NewTrips", "msecTimeStamps"))) return hr;
  if (FAILED(hr = Check(a, 5, n, 16, VT_VARIANT, VT_VARIANT, "NewTrips", "MeasValues"))) {
    return hr;
  }
  const size_t count = static_cast<size_t>(n);
  const std::vector<ChannelID> ids = ReadIds(a.Ref(1)->Array(), count);
  const std::vector<int16_t> numbers = ReadShorts(a.Ref(2)->Array(), count);
  const std::vector<int16_t> active = ReadShorts(a.Ref(3)->Array(), count);
  const std::vector<FileTime> times = ReadTimes(a.Ref(4)->Array(), count);
  const std::span<const Variant> values = VariantElements(a.Ref(5)->Array());
  std::vector<TripEvent> events(count);
  for (size_t i = 0; i < count; ++i) {
    // Any nonzero activation counts as active, so the usual VARIANT_TRUE (-1) becomes 1. The value
    // starts at 0.0 and keeps that if the values array has fewer than n elements.
    events[i] = {ids[i], numbers[i], static_cast<uint8_t>(active[i] != 0 ? 1 : 0), times[i], 0.0};
    // A value that does not convert ends the call before the batch is handed over, so either all n
    // events go out or none does.
    if (i < values.size() && FAILED(hr = VariantToDouble(values[i], &events[i].value))) return hr;
  }
  module_.NewTrips(std::move(events), /*to_peers=*/true);
  return S_OK;
}

// Defines n trips for the single channel in argument 0. Unlike NewTrips, a count of 0 is refused
// here with E_INVALIDARG.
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
  const size_t count = static_cast<size_t>(n);
  const ChannelID id = static_cast<ChannelID>(a.Long(0));
  const std::vector<int16_t> types = ReadShorts(a.Ref(2)->Array(), count);
  const std::vector<std::string> names = ReadTexts(a.Ref(3)->Array(), count);
  const std::span<const Variant> levels = VariantElements(a.Ref(4)->Array());
  const std::span<const Variant> hysteresis = VariantElements(a.Ref(5)->Array());
  std::vector<TripDefinitionEntry> entries(count);
  for (size_t i = 0; i < count; ++i) {
    TripDefinitionEntry& e = entries[i];
    e.id = id;
    // The trip number is not passed in but is the position in the arrays: with n = 3 the trips are
    // numbered 0, 1 and 2. Reordering the caller's arrays therefore renumbers the trips.
    e.trip_number = static_cast<int16_t>(i);
    e.trip_type = types[i];
    e.name = names[i];
    // Levels and hysteresis arrive as VARIANTs and are converted one by one. A failure returns
    // before SetTripInformation of the module is called, so no partial set of trips is stored;
    // elements beyond a shorter array keep the entry's default.
    if (i < levels.size() && FAILED(hr = VariantToFloat(levels[i], &e.level))) return hr;
    if (i < hysteresis.size() && FAILED(hr = VariantToFloat(hysteresis[i], &e.hysteresis))) {
      return hr;
    }
  }
  module_.SetTripInformation(entries, /*to_peers=*/true);
  return S_OK;
}

namespace {

// Element i of the five trip arrays (types, names, levels, hysteresis,
// activations) from `trip`.
void PutTrip(SafeArray* const arrays[5], size_t i, const TripInfo& trip) {
  // The element types used here must match the order in which both callers fit the arrays: VT_I2,
  // VT_BSTR, VT_VARIANT, VT_VARIANT, VT_BOOL. The index is not tested here, so callers keep it
  // below the fitted size. A trip without a name yields an empty string.
  arrays[0]->Elements<int16_t>()[i] = trip.type;
  arrays[1]->Elements<Bstr>()[i] = Bstr(trip.name.value_or(""));
  arrays[2]->Elements<Variant>()[i] = Variant(trip.level);
  arrays[3]->Elements<Variant>()[i] = Variant(trip.hysteresis);
  arrays[4]->Elements<int16_t>()[i] = ToVariantBool(trip.active);
}

}  // namespace

// Fills five output arrays with up to n trips of one channel. For n = 0 the answer is false even
// if the channel has trips, since the module is not asked.
HRESULT CDataShare::GetTripInformation(CallArgs& a, Variant* ret) {
  *ret = Variant(false);
  const int16_t n = a.Short(1);
  if (n < 0) return E_INVALIDARG;
  if (n == 0) return S_OK;
  static constexpr VARTYPE kTypes[] = {VT_I2, VT_BSTR, VT_VARIANT, VT_VARIANT, VT_BOOL};
  SafeArray* arrays[5];
  // Arguments 2 to 6 line up with kTypes[0] to kTypes[4], and PutTrip relies on this same order.
  for (size_t i = 0; i < 5; ++i) {
    Variant* slot = a.Ref(2 + i);
    if (slot == nullptr) return E_POINTER;
    arrays[i] = FitOutputArray(slot, n, kTypes[i]);
  }
  std::vector<TripInfo> trips;
  const bool found =
      module_.GetTripInformation(static_cast<ChannelID>(a.Long(0)), static_cast<size_t>(n), &trips);
  // Bounded by both counts: with n = 8 and 3 trips found, elements 0 to 2 are written here and the
  // other five are not touched by this loop.
  for (size_t i = 0; i < trips.size() && i < static_cast<size_t>(n); ++i) {
    PutTrip(arrays, i, trips[i]);
  }
  *ret = Variant(found);
  return S_OK;
}

// Lists the trips as seven parallel arrays, where index i of each array describes the same trip.
// The caller passes no count; the arrays are fitted to the list and its size is the return value.
HRESULT CDataShare::GetTripList(CallArgs& a, Variant* ret) {
  *ret = Variant(int32_t{0});
  // All seven outputs are tested before any is fitted, so a null one leaves the caller's arrays
  // unchanged.
  for (size_t i = 0; i < 7; ++i) {
    if (a.Ref(i) == nullptr) return E_POINTER;
  }
  const std::vector<TripListEntry> list = module_.GetTripList();
  // Without defined trips the caller's arrays stay as they are.
  if (list.empty()) return S_OK;
  const int64_t n = static_cast<int64_t>(list.size());
  SafeArray* ids = FitOutputArray(a.Ref(0), n, VT_I4);
  SafeArray* numbers = FitOutputArray(a.Ref(1), n, VT_I2);
  SafeArray* const arrays[5] = {
      FitOutputArray(a.Ref(2), n, VT_I2), FitOutputArray(a.Ref(3), n, VT_BSTR),
      FitOutputArray(a.Ref(4), n, VT_VARIANT), FitOutputArray(a.Ref(5), n, VT_VARIANT),
      FitOutputArray(a.Ref(6), n, VT_BOOL)};
  for (size_t i = 0; i < list.size(); ++i) {
    ids->Elements<int32_t>()[i] = static_cast<int32_t>(list[i].id);
    numbers->Elements<int16_t>()[i] = list[i].trip_number;
    PutTrip(arrays, i, list[i].trip);
  }
  *ret = Variant(static_cast<int32_t>(list.size()));
  return S_OK;
}

HRESULT CDataShare::LogGroupCount(CallArgs&, Variant* ret) {
  *ret = Variant(module_.log_activator().LogGroupCount());
  return S_OK;
}

HRESULT CDataShare::LogRuleCount(CallArgs&, Variant* ret) {
  *ret = Variant(module_.log_activator().LogRuleCount());
  return S_OK;
}

namespace {

// An in/out count: at most what the caller asked for and what is stored.
int32_t CutCount(const Variant& asked, size_t stored) {
  int32_t n = 0;
  // A count that does not convert, or is negative, is treated as 0, so callers can use the result
  // as an array size and loop bound. Examples with 3 stored items: asked 10 gives 3, asked 2 gives
  // 2, asked -1 gives 0.
  if (FAILED(asked.ToInt32(&n)) || n < 0) n = 0;
  return std::min<int32_t>(n, static_cast<int32_t>(stored));
}

}  // namespace

// The two counts (arguments 2 and 4) are read as the caller's limits and later overwritten with
// the numbers delivered. The arrays (arguments 3 and 5) may be left out, and the counts are still
// reported. An unknown group returns S_OK with false and changes no output.
HRESULT CDataShare::GetLogGroup(CallArgs& a, Variant* ret) {
  *ret = Variant(false);
  Variant* name = a.Ref(1);
  Variant* channels = a.Ref(2);
  Variant* rules = a.Ref(4);
  if (name == nullptr || channels == nullptr || rules == nullptr) return E_POINTER;
  const std::optional<LogGroupInfo> group = module_.log_activator().GetLogGroup(a.Short(0));
  if (!group) return S_OK;
  const int32_t nc = CutCount(*channels, group->channels.size());
  const int32_t nr = CutCount(*rules, group->rules.size());
  if (Variant* ids = a.Ref(3)) {
    SafeArray* out = FitOutputArray(ids, nc, VT_I4);
    for (int32_t i = 0; i < nc; ++i) out->Elements<int32_t>()[i] = int32_t(group->channels[i]);
  }
  if (Variant* numbers = a.Ref(5)) {
    SafeArray* out = FitOutputArray(numbers, nr, VT_I2);
    for (int32_t i = 0; i < nr; ++i) out->Elements<int16_t>()[i] = group->rules[i];
  }
  *name = Variant(Bstr(group->name.value_or("")));
  *channels = Variant(nc);
  *rules = Variant(static_cast<int16_t>(nr));
  *ret = Variant(true);
  return S_OK;
}

HRESULT CDataShare::GetLogRule(CallArgs& a, Variant* ret) { return LogRule(a, ret, false); }

HRESULT CDataShare::GetLogRuleWithReduction(CallArgs& a, Variant* ret) {
  return LogRule(a, ret, true);
}

// Shared body of the two GetLogRule methods. The outputs are tested first, so the later a.Ref(i)
// uses need no null test of their own.
HRESULT CDataShare::LogRule(CallArgs& a, Variant* ret, bool with_reduction) {
  *ret = Variant(false);
  // RuleName, RuleType, TripCount and the six times; with the reduction
  // also its type and parameter.
  const size_t last = with_reduction ? 13 : 11;
  for (size_t i = 1; i <= last; ++i) {
    if (a.Ref(i) == nullptr) return E_POINTER;
  }
  const std::optional<LogRuleSpec> rule = module_.log_activator().GetLogRule(a.Short(0));
  if (!rule) return S_OK;
  // The limit has to be taken from argument 3 before that argument is overwritten below with the
  // count delivered.
  const int32_t n = CutCount(*a.Ref(3), rule->trips.size());
  SafeArray* ids = FitOutputArray(a.Ref(4), n, VT_I4);
  SafeArray* numbers = FitOutputArray(a.Ref(5), n, VT_I2);
  for (int32_t i = 0; i < n; ++i) {
    ids->Elements<int32_t>()[i] = static_cast<int32_t>(rule->trips[i].id);
    numbers->Elements<int16_t>()[i] = rule->trips[i].trip_number;
  }
  *a.Ref(1) = Variant(Bstr(rule->name.value_or("")));
  *a.Ref(2) = Variant(rule->type);
  *a.Ref(3) = Variant(static_cast<int16_t>(n));
  // The declared type of parameter 6, the first time, decides the form of all six: plain 64-bit
  // integers, or currency values. A method table entry must therefore declare its six times alike.
  const bool dn = a.method().params[6].type == ParamType::kInt64;
  const int64_t times[6] = {rule->times.interval, rule->times.duration, rule->times.start,
                            rule->times.stop, rule->times.max_duration, rule->times.min_pause};
  for (size_t i = 0; i < 6; ++i) {
    *a.Ref(6 + i) = dn ? Variant(times[i]) : Variant::Currency(times[i]);
  }
  if (with_reduction) {
    *a.Ref(12) = Variant(rule->reduction_kind);
    *a.Ref(13) = Variant(rule->reduction_parameter);
  }
  *ret = Variant(true);
  return S_OK;
}

// The caller gets S_OK whatever number is passed, so the result does not tell whether such a group
// existed.
HRESULT CDataShare::RemoveLogGroup(CallArgs& a, Variant*) {
  module_.log_activator().RemoveLogGroup(a.Short(0));
  return S_OK;
}

HRESULT CDataShare::RemoveLogRule(CallArgs& a, Variant*) {
  module_.log_activator().RemoveLogRule(a.Short(0));
  return S_OK;
}

HRESULT CDataShare::RemoveAllLogGroupsAndRules(CallArgs&, Variant*) {
  module_.log_activator().RemoveAll();
  return S_OK;
}

// Returns what the log activator gives for the new group; -1 is set in advance and stays when an
// array check fails.
HRESULT CDataShare::AddLogGroup(CallArgs& a, Variant* ret) {
  *ret = Variant(int32_t{-1});
  HRESULT hr = Check(a, 2, a.Long(1), 4, VT_I4, VT_I4, "AddLogGroup", "ChannelIDs");
  if (FAILED(hr)) return hr;
  hr = Check(a, 4, a.Short(3), 2, VT_I2, VT_I2, "AddLogGroup", "RuleNumbers");
  if (FAILED(hr)) return hr;
  // Negative counts are raised to 0 before the cast, because -1 as a size_t would become a huge
  // element count.
  const size_t nc = static_cast<size_t>(std::max(a.Long(1), int32_t{0}));
  const size_t nr = static_cast<size_t>(std::max(a.Short(3), int16_t{0}));
  std::optional<std::string> name;
  // Without text the name stays unset rather than empty; GetLogGroup reports such a group with an
  // empty name.
  if (a.HasText(0)) name = a.Text(0);
  *ret = Variant(module_.log_activator().AddLogGroup(name, ReadIds(a.Ref(2)->Array(), nc),
                                                     ReadShorts(a.Ref(4)->Array(), nr)));
  return S_OK;
}

HRESULT CDataShare::AddLogRule(CallArgs& a, Variant* ret) { return NewLogRule(a, ret, false); }

HRESULT CDataShare::AddLogRuleWithReduction(CallArgs& a, Variant* ret) {
  return NewLogRule(a, ret, true);
}

// Shared body of the two AddLogRule methods. Both use the same argument positions up to 10, and
// the reduction adds 11 and 12. Error texts say "AddLogRule" for either method.
HRESULT CDataShare::NewLogRule(CallArgs& a, Variant* ret, bool with_reduction) {
  *ret = Variant(int32_t{-1});
  const int16_t n = a.Short(2);
  HRESULT hr = Check(a, 3, n, 4, VT_I4, VT_I4, "AddLogRule", "TripChannelIDs");
  if (FAILED(hr)) return hr;
  hr = Check(a, 4, n, 2, VT_I2, VT_I2, "AddLogRule", "TripNumbers");
  if (FAILED(hr)) return hr;
  LogRuleSpec spec;
  if (a.HasText(0)) spec.name = a.Text(0);
  spec.type = a.Long(1);
  const size_t count = static_cast<size_t>(std::max(n, int16_t{0}));
  const std::vector<ChannelID> ids = ReadIds(a.Ref(3)->Array(), count);
  const std::vector<int16_t> numbers = ReadShorts(a.Ref(4)->Array(), count);
  // Channel and trip number are paired by index: ids {7, 7} with numbers {0, 1} give two trips of
  // channel 7.
  for (size_t i = 0; i < count; ++i) spec.trips.push_back({ids[i], numbers[i]});
  // Filled by position, so the order of arguments 5 to 10 must agree with the member order of the
  // times structure.
  spec.times = {a.Bits(5), a.Bits(6), a.Bits(7), a.Bits(8), a.Bits(9), a.Bits(10)};
  if (with_reduction) {
    spec.reduction_kind = a.Long(11);
    spec.reduction_parameter = a.Float(12);
  }
  *ret = Variant(module_.log_activator().AddLogRule(spec));
  return S_OK;
}

// Reports on ten group slots in two parallel arrays, in use and logging. The loop also stops at
// the end of the in_use list, and logging is read with the same index, so it must be at least as
// long.
HRESULT CDataShare::GetLogGroupActivation(CallArgs& a, Variant* ret) {
  constexpr int32_t kGroups = 10;
  *ret = Variant(int32_t{0});
  Variant* in_use = a.Ref(0);
  Variant* active = a.Ref(1);
  if (in_use == nullptr || active == nullptr) return E_POINTER;
  SafeArray* in_use_out = FitOutputArray(in_use, kGroups, VT_BOOL);
  SafeArray* active_out = FitOutputArray(active, kGroups, VT_BOOL);
  const LogGroupActivation activation = module_.log_activator().GetGroupActivation();
  for (size_t i = 0; i < activation.in_use.size() && i < size_t{kGroups}; ++i) {
    in_use_out->Elements<int16_t>()[i] = ToVariantBool(activation.in_use[i]);
    active_out->Elements<int16_t>()[i] = ToVariantBool(activation.logging[i]);
  }
  *ret = Variant(activation.count);
  return S_OK;
}

HRESULT CDataShare::ActivateManualLogRule(CallArgs& a, Variant* ret) {
  const int32_t switched = module_.log_activator().ActivateManualRule(a.Long(0), a.Bool(1));
  *ret = Variant(static_cast<int16_t>(switched));
  return S_OK;
}

// Here the count is a pure output: unlike in GetLogGroup, the caller's value does not limit the
// list, and all identifiers found are returned.
HRESULT CDataShare::GetManualLogChannelIDs(CallArgs& a, Variant*) {
  Variant* count = a.Ref(1);
  Variant* ids = a.Ref(2);
  if (count == nullptr || ids == nullptr) return E_POINTER;
  const std::vector<ChannelID> list = module_.log_activator().GetManualLogChannelIDs(a.Long(0));
  SafeArray* out = FitOutputArray(ids, static_cast<int64_t>(list.size()), VT_I4);
  for (size_t i = 0; i < list.size(); ++i) out->Elements<int32_t>()[i] = int32_t(list[i]);
  *count = Variant(static_cast<int32_t>(list.size()));
  return S_OK;
}

}  // namespace mv
