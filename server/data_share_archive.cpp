// Archive control, network status and time conversion methods of a
// DataShare object.
#include <time.h>

#include <cmath>
#include <limits>

#include "platform/mutex.h"
#include "platform/time_zone.h"
#include "server/core/base/queue_items.h"
#include "server/data_share.h"

namespace mv {
namespace {

// A time result in the form the method declares: CURRENCY or __int64.
Variant TimeResult(const CallArgs& a, FileTime t) {
  const ParamInfo* r = RetvalOf(a.method());
  if (r != nullptr && r->type == ParamType::kInt64) return Variant(FileTimeToDN(t));
  return Variant::Currency(FileTimeToCurrencyBits(t));
}

// Seconds east of UTC of the local time zone at UTC second `t`.
int64_t LocalOffsetSeconds(int64_t t) {
  struct tm local;
  if (!LocalCalendarTime(t, &local)) return 0;
  return local.tm_gmtoff;
}

// a + b, held at the 64-bit limits instead of overflowing: time stamps
// come from clients unchecked.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int64_t UnixSecondsOf(int64_t filetime) {
  return SaturatingAdd(filetime, -static_cast<int64_t>(kUnixEpochFileTime)) /
         static_cast<int64_t>(kTicksPerSecond);
}

constexpr double kTicksPerOleDay = 864000000000.0;
constexpr double kOleDateOfFileTimeZero = 109205.0;  // days from 1601-01-01 to 1899-12-30

}  // namespace

HRESULT CDataShare::GetChannelLogActivation(CallArgs& a, Variant*) {
  const int32_t n = a.Long(0);
  if (n <= 0) return S_OK;
  const Variant* ids = a.Ref(1);
  HRESULT hr = ValidateInput(ids ? *ids : Variant(), n, 4, VT_I4, VT_I4,
                             "AddLogGroup ChannelIDs-array contents");
  if (FAILED(hr)) return hr;
  Variant* active = a.Ref(2);
  if (active == nullptr) return E_POINTER;
  const std::vector<ChannelID> list = ReadIds(ids->Array(), static_cast<size_t>(n));
  const std::vector<bool> on = module_.GetChannelLogActivation(list);
  SafeArray* out = FitOutputArray(active, n, VT_BOOL);
  auto elements = out->Elements<int16_t>();
  for (size_t i = 0; i < on.size() && i < elements.size(); ++i) {
    elements[i] = ToVariantBool(on[i]);
  }
  return S_OK;
}

HRESULT CDataShare::ForceArchiving(CallArgs& a, Variant*) {
  module_.ForceArchiving(static_cast<ChannelID>(a.Long(0)), static_cast<uint32_t>(a.Long(1)),
                         a.Bool(2));
  return S_OK;
}

HRESULT CDataShare::DisableArchiving(CallArgs& a, Variant*) {
  module_.DisableArchiving(a.Bool(0));
  return S_OK;
}

HRESULT CDataShare::IsArchivingDisabled(CallArgs&, Variant* ret) {
  *ret = Variant(module_.IsArchivingDisabled());
  return S_OK;
}

// Archive answers go to this object's own sink. A requester that is no sink
// of archive answers for the channel would wait for an answer that is never
// delivered, so it gets false instead. A channel of another PC is asked for
// at that PC (its answer comes back through DeliverPeerArchiveAnswer);
// false when that PC has no link.
HRESULT CDataShare::RequestArchiveTimeSpan(CallArgs& a, Variant* ret) {
  const ChannelID id = static_cast<ChannelID>(a.Long(0));
  const int32_t count = a.Long(1);
  const FileTime start = static_cast<FileTime>(a.Bits(2));
  const FileTime end = static_cast<FileTime>(a.Bits(3));
  bool ok = false;
  {
    MutexLock lock(module_.global_lock());
    ChannelDefinition info;
    const bool known = module_.GetChannelDefinition(id, &info);
    const uint32_t own_id = module_.settings().computer_id;
    const bool own = ComputerIdOf(id) == own_id;
    const bool wanted = sink_.registered() && sink_.WantsChannel(dsskArchiveRequests, id);
    if (known && own && services_.history != nullptr && wanted) {
      ChannelValuesItem item;
      item.run.id = id;
      item.run.records =
          services_.history->ReadRange(id, info.data_type, count, start, end, end != 0);
      sink_.PostToSink(ItemKind::kArchiveAnswer, EncodeChannelValues(item), /*high=*/false);
      ok = true;
    } else if (known && !own && wanted && requester_ != 0 && services_.network != nullptr) {
      ArchiveRequestItem request;
      request.requester = requester_;
      request.asking_prefix = own_id << kComputerIdShift;
      request.id = id;
      request.max_count = count > 0 ? static_cast<uint32_t>(count) : 0;
      request.start = start;
      request.end = end;
      ok = services_.network->PostToLink(ComputerIdOf(id), ItemKind::kArchiveRequest,
                                         EncodeArchiveRequest(request), /*priority=*/1);
    }
  }
  *ret = Variant(ok);
  return S_OK;
}

HRESULT CDataShare::CleanArchives(CallArgs& a, Variant*) {
  const int32_t n = a.Long(0);
  if (n <= 0) return S_OK;
  const Variant* ids = a.Ref(1);
  const HRESULT hr = ValidateSafeArray(ids ? *ids : Variant(), n, 4, VT_I4, VT_I4);
  if (FAILED(hr)) return hr;
  const std::vector<ChannelID> list = ReadIds(ids->Array(), static_cast<size_t>(n));
  const FileTime start = static_cast<FileTime>(a.Bits(2));
  const FileTime end = static_cast<FileTime>(a.Bits(3));
  if (services_.history == nullptr) return S_OK;
  MutexLock lock(module_.global_lock());
  const uint32_t own = module_.settings().computer_id;
  for (ChannelID id : list) {
    ChannelDefinition info;
    if (ComputerIdOf(id) == own && module_.GetChannelDefinition(id, &info)) {
      services_.history->CleanRange(id, info.data_type, start, end);
    }
  }
  return S_OK;
}

HRESULT CDataShare::SetArchiveDirectory(CallArgs& a, Variant*) {
  if (!a.HasText(0)) return E_INVALIDARG;
  module_.SetArchiveDirectory(a.Text(0), static_cast<ChannelID>(a.Long(1)),
                              static_cast<uint32_t>(a.Long(2)));
  return S_OK;
}

HRESULT CDataShare::GetMostRecentArchiveTimestamp(CallArgs& a, Variant* ret) {
  const FileTime t = module_.GetMostRecentArchiveTimestamp(static_cast<ChannelID>(a.Long(0)),
                                                           static_cast<uint32_t>(a.Long(1)));
  *ret = TimeResult(a, t);
  return S_OK;
}

HRESULT CDataShare::GetNetworkStatus(CallArgs& a, Variant* ret) {
  return NetworkStatus(a, ret, VT_CY);
}

HRESULT CDataShare::GetNetworkStatusDN(CallArgs& a, Variant* ret) {
  return NetworkStatus(a, ret, VT_I8);
}

HRESULT CDataShare::NetworkStatus(CallArgs& a, Variant* ret, VARTYPE time_vt) {
  Variant* count = a.Ref(0);
  if (count == nullptr) return E_POINTER;
  int32_t n = 0;
  HRESULT hr = count->ToInt32(&n);
  if (FAILED(hr)) return hr;
  if (services_.network != nullptr) return LinkStatus(a, ret, time_vt, n);
  // Without peer links in this process no configured PC is connected.
  const ServerSettings s = module_.settings();
  const bool sharing = s.share_protocol != 0;
  if (n <= 0) {
    int32_t highest = 0;
    for (int pc = 1; pc <= kPeerCount; ++pc) {
      if (static_cast<uint32_t>(pc) == s.computer_id || !s.remote_server_names[pc].empty()) {
        highest = pc;
      }
    }
    *count = Variant(highest);
    *ret = Variant(sharing);
    return S_OK;
  }
  Variant* info = a.Ref(1);
  Variant* names = a.Ref(2);
  Variant* times = a.Ref(3);
  if (info == nullptr || names == nullptr || times == nullptr) return E_POINTER;
  SafeArray* info_out = FitOutputArray(info, n, VT_I4);
  SafeArray* names_out = FitOutputArray(names, n, VT_BSTR);
  SafeArray* times_out = FitOutputArray(times, n, time_vt);
  if (sharing) {
    for (int32_t i = 0; i < n; ++i) {
      const int pc = i + 1;
      int32_t pc_info = kPcNotConfigured;
      std::string name;
      if (pc <= kPeerCount) {
        name = s.remote_server_names[pc];
        if (static_cast<uint32_t>(pc) == s.computer_id) {
          pc_info = kPcOwn;
        } else if (!name.empty()) {
          pc_info = kPcDisconnected;
        }
      }
      info_out->Elements<int32_t>()[i] = pc_info;
      names_out->Elements<Bstr>()[i] = Bstr(name);
      times_out->Elements<int64_t>()[i] = 0;
    }
  }
  *ret = Variant(sharing);
  return S_OK;
}

HRESULT CDataShare::LinkStatus(CallArgs& a, Variant* ret, VARTYPE time_vt, int32_t n) {
  std::vector<PcStatus> pcs;
  int32_t asked = n;
  const bool sharing = services_.network->GetNetworkStatus(&asked, &pcs);
  if (n <= 0) {
    *a.Ref(0) = Variant(asked);
    *ret = Variant(sharing);
    return S_OK;
  }
  Variant* info = a.Ref(1);
  Variant* names = a.Ref(2);
  Variant* times = a.Ref(3);
  if (info == nullptr || names == nullptr || times == nullptr) return E_POINTER;
  SafeArray* info_out = FitOutputArray(info, n, VT_I4);
  SafeArray* names_out = FitOutputArray(names, n, VT_BSTR);
  SafeArray* times_out = FitOutputArray(times, n, time_vt);
  for (size_t i = 0; sharing && i < pcs.size() && i < static_cast<size_t>(n); ++i) {
    info_out->Elements<int32_t>()[i] = pcs[i].info;
    names_out->Elements<Bstr>()[i] = Bstr(pcs[i].name);
    times_out->Elements<int64_t>()[i] = static_cast<int64_t>(pcs[i].change_time);
  }
  *ret = Variant(sharing);
  return S_OK;
}

HRESULT CDataShare::MSecTimeToDate(CallArgs& a, Variant* ret) {
  const int64_t utc = a.Bits(0);
  const int64_t local = SaturatingAdd(
      utc, LocalOffsetSeconds(UnixSecondsOf(utc)) * static_cast<int64_t>(kTicksPerSecond));
  *ret = Variant::Date(static_cast<double>(local) / kTicksPerOleDay - kOleDateOfFileTimeZero);
  return S_OK;
}

HRESULT CDataShare::DateToMSecTime(CallArgs& a, Variant* ret) {
  const double date = a.Value(0).Date();
  const double ticks = (date + kOleDateOfFileTimeZero) * kTicksPerOleDay + 0.9;
  // Dates that do not fit a FILETIME (before 1601, NaN, beyond the 64-bit
  // range) give 0 rather than a negative time or an undefined cast.
  const int64_t local = ticks >= 0.0 && ticks < 9.2e18 ? static_cast<int64_t>(ticks) : 0;
  // The offset at the local time read as UTC, corrected once by the offset
  // at the first guess (so a time near a change of offset comes out right).
  const int64_t tps = static_cast<int64_t>(kTicksPerSecond);
  const int64_t guess = local - LocalOffsetSeconds(UnixSecondsOf(local)) * tps;
  const int64_t utc = local - LocalOffsetSeconds(UnixSecondsOf(guess)) * tps;
  *ret = Variant::Currency(utc >= 0 ? utc : 0);
  return S_OK;
}

}  // namespace mv
