// Sources and sinks of a DataShare object.

#include "platform/mutex.h"
#include "server/data_share.h"

namespace mv {

// An object holds at most one source, and id 0 means that it has none. This first test only saves
// taking the lock when the answer is already clear.
HRESULT CDataShare::RegisterSource(CallArgs& a, Variant* ret) {
  if (source_id() != 0) return E_ACCESSDENIED;
  if (!a.HasText(0)) return E_INVALIDARG;
  const std::string name = a.Text(0);
  uint32_t id = 0;
  MutexLock lock(module_.global_lock());
  // Checked again under the lock: two calls of one object may race.
  if (source_id() != 0) return E_ACCESSDENIED;
  const HRESULT hr =
      module_.source_slots().RegisterSource(name, module_.settings().computer_id, &id);
  if (FAILED(hr)) return hr;
  // Stored only after the registration succeeded and while the lock is still held, so a second
  // call waiting for the lock sees the new id and is refused.
  source_id_.store(id);
  *ret = Variant(static_cast<int32_t>(id));
  return S_OK;
}

// Only the object's own source can be removed. If the slots refuse, the id is kept and the object
// still counts as registered.
HRESULT CDataShare::UnregisterSource(CallArgs& a, Variant*) {
  const uint32_t id = static_cast<uint32_t>(a.Long(0));
  MutexLock lock(module_.global_lock());
  if (id == 0 || id != source_id()) return E_ACCESSDENIED;
  const HRESULT hr =
      module_.source_slots().UnregisterSource(id, module_.settings().computer_id);
  if (FAILED(hr)) return hr;
  source_id_.store(0);
  return S_OK;
}

HRESULT CDataShare::ActiveLogChannelsForSource(CallArgs&, Variant* ret) {
  const HRESULT hr = NeedSource();
  if (FAILED(hr)) return hr;
  *ret = Variant(module_.ActiveLogChannelsForSource(SourceSlotOf(source_id())));
  return S_OK;
}

// Copies the sink's current mask to mask_ under the global lock. The registration methods call it
// after the sink call, whether that succeeded or not.
void CDataShare::PublishMask() {
  MutexLock lock(module_.global_lock());
  mask_->store(sink_.mask());
}

HRESULT CDataShare::RegisterSink(CallArgs&, Variant*) {
  const HRESULT hr = sink_.RegisterSink();
  PublishMask();
  return hr;
}

HRESULT CDataShare::UnregisterSink(CallArgs&, Variant*) { return sink_.UnregisterSink(); }

HRESULT CDataShare::RegisterSinkType(CallArgs& a, Variant*) {
  const HRESULT hr = sink_.RegisterSinkType(a.Long(0), a.Bits(1));
  PublishMask();
  return hr;
}

HRESULT CDataShare::RegisterSinkTypeDN(CallArgs& a, Variant*) {
  const HRESULT hr = sink_.RegisterSinkTypeDN(a.Long(0), a.Bits(1));
  PublishMask();
  return hr;
}

// A count of 0 succeeds without looking at the array, and a negative one fails before the cast to
// size_t could turn it into a huge number.
HRESULT CDataShare::RegisterSinkChannels(CallArgs& a, Variant*) {
  const int32_t n = a.Long(0);
  if (n < 0) return E_FAIL;
  if (n == 0) return S_OK;
  const Variant* ids = a.Ref(1);
  const HRESULT hr = ValidateSafeArray(ids ? *ids : Variant(), n, 4, VT_I4, VT_UI4);
  if (FAILED(hr)) return hr;
  return sink_.RegisterSinkChannels(n, ReadIds(ids->Array(), static_cast<size_t>(n)));
}

HRESULT CDataShare::UnregisterSinkChannels(CallArgs& a, Variant*) {
  const int32_t n = a.Long(0);
  if (n == 0) return S_OK;
  const Variant* ids = a.Ref(1);
  const HRESULT hr = ValidateSafeArray(ids ? *ids : Variant(), n, 4, VT_I4, VT_UI4);
  if (FAILED(hr)) return hr;
  // A negative count is passed on unchanged with an empty list, because no number of identifiers
  // could be read for it.
  if (n < 0) return sink_.UnregisterSinkChannels(n, {});
  return sink_.UnregisterSinkChannels(n, ReadIds(ids->Array(), static_cast<size_t>(n)));
}

}  // namespace mv
