/*
 * Packs each event into the DISPID and arguments its client handler takes and posts it to the
 * sink. Small events build a fresh argument list and go through Raise; the batched value events go
 * through Values and RaiseValues, which refill the arrays of values_args_; NewMeasValueArrays
 * skips the list and has the bytes written through ValueEventBytes. Each post carries a callback
 * from Answering, which counts it in outstanding_ until its answer comes. Posts may be held back,
 * so Flush sends them, and Drain sends them and then waits for that count to reach zero or for its
 * timeout.
 */
#include "server/event_forwarder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "common/server_types.h"
#include "interfaces/data_share_events.h"
#include "platform/byte_io.h"
#include "platform/mutex.h"
#include "platform/rpc/rpc_argument_bytes.h"
#include "platform/safe_array.h"
#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {
namespace {

// The second field of Argument is the by-reference flag; it has to match how the event declares
// that argument.
Argument ByValue(Variant v) { return Argument{std::move(v), false}; }
Argument ByRef(Variant v) { return Argument{std::move(v), true}; }
// Arrays of the CURRENCY events travel by reference, those of the DN
// events by value.
Argument ArrayArg(SafeArray array, bool currency) {
  return Argument{Variant(std::move(array)), currency};
}

// Fixes the type as int32_t before the Variant is made, so an enum such as the EAlarmTypes of
// NewAlarmStatus goes out as a plain 32-bit integer.
Variant Int(int32_t v) { return Variant(v); }

// The array argument `arg` as a vector of `count` elements of `vt`, passed
// by reference or by value, built in the memory of the array it held before
// when that was one of `vt`. The caller sets every element.
template <typename T>
std::span<T> VectorArgument(Argument* arg, VARTYPE vt, size_t count, bool by_ref) {
  // Set on each call, since a reused slot may have carried the other form for the previous event.
  arg->by_ref = by_ref;
  SafeArray* array = arg->value.MutableArray();
  const SafeArrayBound bound{static_cast<uint32_t>(count), 0};
  // A slot is reused only if it holds an array of this element type and Reshape succeeds. When a
  // CURRENCY event is followed by a DN one, the time slot holds VT_CY but needs VT_UI1 and gets a
  // new array, while the id slot stays VT_I4 and is merely reshaped. The null test comes first
  // because a fresh Argument holds no array.
  if (array == nullptr || array->ElementType() != vt ||
      FAILED(array->Reshape(vt, std::span<const SafeArrayBound>(&bound, 1)))) {
    arg->value = Variant(SafeArray::Vector(vt, static_cast<uint32_t>(count)));
    array = arg->value.MutableArray();
  }
  // The span points into the array held by `arg`, so it is good only until that value is replaced
  // or reshaped.
  return array->Elements<T>();
}

void PutIds(Argument* arg, std::span<const ChannelID> ids, bool by_ref) {
  std::span<int32_t> e = VectorArgument<int32_t>(arg, VT_I4, ids.size(), by_ref);
  // An identifier travels as the VT_I4 of the same 32 bits.
  static_assert(sizeof(ChannelID) == sizeof(int32_t));
  // memcpy must not be given a null pointer even for zero bytes, and an empty span may hold one.
  if (!ids.empty()) std::memcpy(e.data(), ids.data(), ids.size_bytes());
}

void PutQualities(Argument* arg, std::span<const Quality> qualities, bool by_ref) {
  std::span<uint8_t> e = VectorArgument<uint8_t>(arg, VT_UI1, qualities.size(), by_ref);
  std::copy(qualities.begin(), qualities.end(), e.begin());
}

// CURRENCY sinks get one VT_CY per time; the others 8 little-endian bytes
// per time in a byte array.
void PutTimes(Argument* arg, std::span<const FileTime> times, bool currency, bool by_ref) {
  if (currency) {
    std::span<int64_t> e = VectorArgument<int64_t>(arg, VT_CY, times.size(), by_ref);
    for (size_t i = 0; i < times.size(); ++i) e[i] = FileTimeToCurrencyBits(times[i]);
    return;
  }
  // Three times make 24 elements here, so this array is 8 times as long as the count sent as the
  // event's first argument.
  std::span<uint8_t> e = VectorArgument<uint8_t>(arg, VT_UI1, times.size() * 8, by_ref);
  if constexpr (std::endian::native == std::endian::little) {
    // On a little-endian host the times already lie in memory in the byte order wanted, so one
    // block copy does the work of the loop below.
    if (!times.empty()) std::memcpy(e.data(), times.data(), times.size_bytes());
  } else {
    for (size_t i = 0; i < times.size(); ++i) PutU64(e.data() + i * 8, times[i]);
  }
}

void PutDoubles(Argument* arg, std::span<const double> values, bool by_ref) {
  std::span<double> e = VectorArgument<double>(arg, VT_R8, values.size(), by_ref);
  std::copy(values.begin(), values.end(), e.begin());
}

// The same arrays alone, for the events built afresh each time.
SafeArray TakeArray(Argument&& arg) { return std::move(*arg.value.MutableArray()); }
// Fills a throwaway Argument and takes the array out of it, so that fresh and reused arrays share
// one fill routine. The by-reference flag given here is lost with the Argument; the caller chooses
// it again through ByRef or ArrayArg.
SafeArray IdArray(std::span<const ChannelID> ids) {
  Argument a;
  PutIds(&a, ids, false);
  return TakeArray(std::move(a));
}
SafeArray QualityArray(std::span<const Quality> qualities) {
  Argument a;
  PutQualities(&a, qualities, false);
  return TakeArray(std::move(a));
}
// `currency` picks only the element form here, VT_CY or bytes; how the array travels is left to
// the caller.
SafeArray TimeArray(std::span<const FileTime> times, bool currency) {
  Argument a;
  PutTimes(&a, times, currency, false);
  return TakeArray(std::move(a));
}
SafeArray DoubleArray(std::span<const double> values) {
  Argument a;
  PutDoubles(&a, values, false);
  return TakeArray(std::move(a));
}

// Each float is wrapped in a Variant of its own and stays a float, unlike the flat VT_R8 array
// that DoubleArray makes.
SafeArray FloatVariantArray(std::span<const float> values) {
  SafeArray a = SafeArray::Vector(VT_VARIANT, static_cast<uint32_t>(values.size()));
  auto e = a.Elements<Variant>();
  for (size_t i = 0; i < values.size(); ++i) e[i] = Variant(values[i]);
  return a;
}

// Appends `n` numbers to `out` as their little-endian bytes.
template <typename T>
void AppendElements(std::vector<uint8_t>* out, const T* from, size_t n) {
  // The block is appended whole where memory order is already little-endian. The other branch
  // casts by value, which keeps the bits of integers only; floating-point values therefore go
  // through AppendWidened, which takes their bits with DoubleBits.
  if constexpr (std::endian::native == std::endian::little) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(from);
    out->insert(out->end(), bytes, bytes + n * sizeof(T));
  } else {
    using Bits = std::conditional_t<sizeof(T) == 1, uint8_t,
                 std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>;
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < n; ++i) {
      StoreLe(bytes, static_cast<Bits>(from[i]));
      out->insert(out->end(), bytes, bytes + sizeof bytes);
    }
  }
}

// Appends the floats as doubles, widened a stretch at a time on the stack.
void AppendWidened(std::vector<uint8_t>* out, std::span<const float> values) {
  // 600 values go out as stretches of 256, 256 and 88, through one stack buffer of 2048 bytes, so
  // no second array of doubles is allocated.
  constexpr size_t kStretch = 256;
  uint8_t bytes[kStretch * sizeof(double)];
  for (size_t at = 0; at < values.size(); at += kStretch) {
    const size_t n = std::min(kStretch, values.size() - at);
    for (size_t i = 0; i < n; ++i) {
      // A double represents each float exactly, so widening changes no value.
      PutU64(bytes + 8 * i, DoubleBits(static_cast<double>(values[at + i])));
    }
    out->insert(out->end(), bytes, bytes + 8 * n);
  }
}

// The arguments of NewMeasValues / NewMeasValuesDN written from the
// delivery thread's arrays, the values widened to doubles on the way: the
// same bytes as the argument list RaiseValues builds.
class ValueEventBytes final : public ArgumentBytes {
 public:
  // Keeps a reference to the arrays and copies none of them, so the object must not outlive them.
  ValueEventBytes(const ValueEventArrays& a, bool currency) : a_(a), currency_(currency) {}

  // Has to be kept in step with AppendTo: the argument count, the int32 element count, four array
  // heads and, for each value, 4 bytes of id, 8 of double, 8 of time and the quality. With a
  // one-byte Quality, 100 values take 2100 bytes on top of the fixed part. The time term is 8 in
  // both forms.
  size_t size() const override {
    const size_t n = a_.values.size();
    return kArgumentCountBytes + kInt32ArgumentBytes + 4 * kVectorArgumentHeadBytes +
           n * (sizeof(int32_t) + sizeof(double) + 8 + sizeof(Quality));
  }

  void AppendTo(std::vector<uint8_t>* out) const override {
    // The length comes from `values` alone and is used to read the other three arrays too, so each
    // of them needs at least that many entries.
    const auto n = static_cast<uint32_t>(a_.values.size());
    // Arrays of the CURRENCY event travel by reference, those of the DN
    // event by value; its times as 8 little-endian bytes each.
    const bool by_ref = currency_;
    // The five arguments follow the order in which RaiseValues fills its list: count, ids, values,
    // times, qualities. A change of order or type in one place has to be made in the other.
    AppendArgumentCount(out, 5);
    AppendInt32Argument(out, static_cast<int32_t>(n), false);
    static_assert(sizeof(ChannelID) == sizeof(int32_t));
    AppendVectorArgumentHead(out, VT_I4, n, by_ref);
    AppendElements(out, a_.ids.data(), n);
    AppendVectorArgumentHead(out, VT_R8, n, by_ref);
    AppendWidened(out, a_.values);
    // Only the head differs between the two forms. For 3 times the CURRENCY head announces 3
    // elements of VT_CY and the DN head 24 of VT_UI1, and the same 24 bytes follow either. The
    // assertions check on a sample that neither conversion alters the bits, which is what lets the
    // times be appended unconverted.
    if (currency_) {
      static_assert(FileTimeToCurrencyBits(FileTime{7}) == 7);  // the same bits
      AppendVectorArgumentHead(out, VT_CY, n, by_ref);
    } else {
      static_assert(FileTimeToDN(FileTime{7}) == 7);
      AppendVectorArgumentHead(out, VT_UI1, 8 * n, by_ref);
    }
    AppendElements(out, a_.times.data(), n);
    AppendVectorArgumentHead(out, VT_UI1, n, by_ref);
    AppendElements(out, a_.qualities.data(), n);
  }

 private:
  const ValueEventArrays& a_;
  const bool currency_;
};

}  // namespace

// The writer is a local that refers to `a`, so the sink has to be done with both by the time
// PostWrittenHeld returns. S_OK says only that the event was posted; a failure shows up later in
// the callback.
HRESULT EventForwarder::NewMeasValueArrays(bool currency, const ValueEventArrays& a) {
  const ValueEventBytes bytes(a, currency);
  sink_->PostWrittenHeld(currency ? kEventNewMeasValues : kEventNewMeasValuesDN, bytes,
                         Answering("Fire_NewMeasValues"));
  return S_OK;
}

// The id keeps its 32 bits but may look negative to the handler: 0x80000001 goes out as
// -2147483647. The time is in currency form whatever the sink's mask says.
HRESULT EventForwarder::NewMeasValue(ChannelID id, double value, FileTime t, Quality q) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(id))), ByValue(Variant(value)),
                    ByValue(Variant::Currency(FileTimeToCurrencyBits(t))), ByValue(Variant(q))};
  return Raise(kEventNewMeasValue, std::move(args), "Fire_NewMeasValue");
}

HRESULT EventForwarder::NewMeasValues(std::span<const ChannelID> ids,
                                      std::span<const double> values,
                                      std::span<const FileTime> times,
                                      std::span<const Quality> qualities) {
  return Values(kEventNewMeasValues, "Fire_NewMeasValues", true, ids, values, times, qualities);
}

HRESULT EventForwarder::NewMeasValuesDN(std::span<const ChannelID> ids,
                                        std::span<const double> values,
                                        std::span<const FileTime> times,
                                        std::span<const Quality> qualities) {
  // Both forms log a failed answer under the same name, so the log does not tell which of them was
  // raised.
  return Values(kEventNewMeasValuesDN, "Fire_NewMeasValues", false, ids, values, times, qualities);
}

HRESULT EventForwarder::NewArchivedValues(std::span<const ChannelID> ids,
                                          std::span<const double> values,
                                          std::span<const FileTime> times,
                                          std::span<const Quality> qualities) {
  return Values(kEventNewArchivedValues, "Fire_NewArchivedValues", true, ids, values, times, qualities);
}

HRESULT EventForwarder::NewArchivedValuesDN(std::span<const ChannelID> ids,
                                            std::span<const double> values,
                                            std::span<const FileTime> times,
                                            std::span<const Quality> qualities) {
  return Values(kEventNewArchivedValuesDN, "Fire_NewArchivedValues", false, ids, values, times, qualities);
}

// Common path of the four batched value events. The mutex stays held until the post has returned,
// because the sink may hand memory back into values_args_ while posting.
HRESULT EventForwarder::Values(DispId dispid, const char* context, bool currency, std::span<const ChannelID> ids,
                               std::span<const double> values, std::span<const FileTime> times,
                               std::span<const Quality> qualities) {
  // Built in the memory of the last value event's arrays. Should a delivery
  // thread that was let go (CSinkPusherThread::Stop) still be in here with
  // them, this event gets arrays of its own.
  if (values_mutex_.TryLock()) {
    const HRESULT hr = RaiseValues(&values_args_, dispid, context, currency, ids, values, times,
                                   qualities);
    values_mutex_.Unlock();
    return hr;
  }
  // This list and anything handed back in it are freed on return; only the cached list carries
  // memory over to the next event.
  ArgumentList own;
  return RaiseValues(&own, dispid, context, currency, ids, values, times, qualities);
}

HRESULT EventForwarder::RaiseValues(ArgumentList* args, DispId dispid, const char* context,
                                    bool currency, std::span<const ChannelID> ids,
                                    std::span<const double> values,
                                    std::span<const FileTime> times,
                                    std::span<const Quality> qualities) {
  // The list may be empty, as on the first event. If it already has five entries, resize leaves
  // them alone, so the arrays in slots 1 to 4 survive to be refilled. The count is taken from
  // `ids` while each array takes the length of its own span, so the four spans should be equally
  // long.
  args->resize(5);
  (*args)[0] = ByValue(Int(static_cast<int32_t>(ids.size())));
  PutIds(&(*args)[1], ids, currency);
  PutDoubles(&(*args)[2], values, currency);
  // The first flag picks the element form of the times and the second the passing by reference;
  // for these events they go together.
  PutTimes(&(*args)[3], times, currency, currency);
  PutQualities(&(*args)[4], qualities, currency);
  return RaiseKeeping(dispid, args, context);
}

HRESULT EventForwarder::ChannelChanged(ChannelID id) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(id)))};
  return Raise(kEventChannelChanged, std::move(args), "Fire_ChannelChanged");
}

HRESULT EventForwarder::TripInformationChanged(ChannelID id) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(id)))};
  return Raise(kEventTripInformationChanged, std::move(args), "Fire_TripInformationChanged");
}

// Laid out like NewMeasValue, except that the value is sent as a float and not as a double.
HRESULT EventForwarder::NewTyMeasValue(ChannelID id, float value, FileTime t, Quality q) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(id))), ByValue(Variant(value)),
                    ByValue(Variant::Currency(FileTimeToCurrencyBits(t))), ByValue(Variant(q))};
  return Raise(kEventNewTyMeasValue, std::move(args), "Fire_NewTyMeasValue");
}

HRESULT EventForwarder::NewTyMeasValues(std::span<const ChannelID> ids,
                                        std::span<const float> values,
                                        std::span<const FileTime> times,
                                        std::span<const Quality> qualities) {
  // Read afresh for each event, so a change of the mask applies from the next one on.
  const bool currency = (mask_->load() & dsskCurrencyTimes) != 0;
  // Declared with arrays by reference whatever the time form.
  ArgumentList args{ByValue(Int(static_cast<int32_t>(ids.size()))), ByRef(Variant(IdArray(ids))),
                    ByRef(Variant(FloatVariantArray(values))),
                    ByRef(Variant(TimeArray(times, currency))),
                    ByRef(Variant(QualityArray(qualities)))};
  return Raise(kEventNewTyMeasValues, std::move(args), "Fire_NewTyMeasValues");
}

HRESULT EventForwarder::RequestedArchiveValues(ChannelID id, std::span<const float> values,
                                               std::span<const FileTime> times,
                                               std::span<const Quality> qualities) {
  return Archive(kEventRequestedArchiveValues, "Fire_RequestedArchiveValues", true, id, values, times, qualities);
}

HRESULT EventForwarder::RequestedArchiveValuesDN(ChannelID id, std::span<const float> values,
                                                 std::span<const FileTime> times,
                                                 std::span<const Quality> qualities) {
  return Archive(kEventRequestedArchiveValuesDN, "Fire_RequestedArchiveValues", false, id, values, times, qualities);
}

// Here the count is followed by a single channel id, since all the values belong to one channel;
// the three arrays come after it. The count is that of `values`, so the other spans need the same
// length.
HRESULT EventForwarder::Archive(DispId dispid, const char* context, bool currency, ChannelID id,
                                std::span<const float> values, std::span<const FileTime> times,
                                std::span<const Quality> qualities) {
  ArgumentList args{ByValue(Int(static_cast<int32_t>(values.size()))),
                    ByValue(Int(static_cast<int32_t>(id))),
                    ArrayArg(FloatVariantArray(values), currency),
                    ArrayArg(TimeArray(times, currency), currency),
                    ArrayArg(QualityArray(qualities), currency)};
  return Raise(dispid, std::move(args), context);
}

HRESULT EventForwarder::NewTrips(std::span<const TripEvent> events) {
  return Trips(kEventNewTrips, "Fire_NewTrips", true, events);
}

HRESULT EventForwarder::NewTripEventDN(std::span<const TripEvent> events) {
  return Trips(kEventNewTripEventDN, "Fire_NewTrips", false, events);
}

HRESULT EventForwarder::Trips(DispId dispid, const char* context, bool currency, std::span<const TripEvent> events) {
  const uint32_t n = static_cast<uint32_t>(events.size());
  // The helper functions take contiguous spans, so ids, times and values are first gathered from
  // the records into columns. Trip numbers and activation flags are written straight into their
  // arrays.
  std::vector<ChannelID> ids(n);
  std::vector<FileTime> times(n);
  std::vector<double> values(n);
  SafeArray numbers = SafeArray::Vector(VT_I2, n);
  SafeArray active = SafeArray::Vector(VT_BOOL, n);
  for (uint32_t i = 0; i < n; ++i) {
    ids[i] = events[i].id;
    times[i] = events[i].time;
    values[i] = events[i].value;
    numbers.Elements<int16_t>()[i] = events[i].trip_number;
    // VT_BOOL elements are 16 bits wide and true is -1, so an activation of 1 is stored as -1 and
    // not copied as it stands.
    active.Elements<int16_t>()[i] = events[i].activation != 0 ? VARIANT_TRUE : VARIANT_FALSE;
  }
  ArgumentList args{ByValue(Int(static_cast<int32_t>(n))), ArrayArg(IdArray(ids), currency),
                    ArrayArg(std::move(numbers), currency), ArrayArg(std::move(active), currency),
                    ArrayArg(TimeArray(times, currency), currency),
                    ArrayArg(DoubleArray(values), currency)};
  return Raise(dispid, std::move(args), context);
}

HRESULT EventForwarder::NewLogStatus(int32_t type, int32_t group, int32_t rule) {
  ArgumentList args{ByValue(Int(type)), ByValue(Int(group)), ByValue(Int(rule))};
  return Raise(kEventNewLogStatus, std::move(args), "Fire_NewLogStatus");
}

HRESULT EventForwarder::NewAlarmStatus(EAlarmTypes type, bool active, ChannelID id) {
  ArgumentList args{ByValue(Int(type)), ByValue(Variant(active)),
                    ByValue(Int(static_cast<int32_t>(id)))};
  return Raise(kEventNewAlarmStatus, std::move(args), "Fire_NewAlarmStatus");
}

HRESULT EventForwarder::NewNetworkStatus(int32_t pc, const std::string& name, int32_t info,
                                         FileTime t) {
  return Network(kEventNewNetworkStatus, "Fire_NewNetworkStatus", true, pc, name, info, t);
}

HRESULT EventForwarder::NewNetworkStatusDN(int32_t pc, const std::string& name, int32_t info,
                                           FileTime t) {
  return Network(kEventNewNetworkStatusDN, "Fire_NewNetworkStatus", false, pc, name, info, t);
}

// A single DN time goes out as the plain number from FileTimeToDN, not as the array of bytes used
// for the batched events.
HRESULT EventForwarder::Network(DispId dispid, const char* context, bool currency, int32_t pc,
                                const std::string& name, int32_t info, FileTime t) {
  ArgumentList args{ByValue(Int(pc)), ByValue(Variant(name)), ByValue(Int(info)),
                    ByValue(currency ? Variant::Currency(FileTimeToCurrencyBits(t))
                                     : Variant(FileTimeToDN(t)))};
  return Raise(dispid, std::move(args), context);
}

// The list is a by-value parameter and dies on return, so whatever the sink hands back in it is
// dropped.
HRESULT EventForwarder::Raise(DispId dispid, ArgumentList args, const char* context) {
  return RaiseKeeping(dispid, &args, context);
}

// Answering runs while the call's arguments are evaluated, so the event is counted before it is
// posted. An answer that came at once would otherwise lower a count of 0, which wraps round as it
// is unsigned.
HRESULT EventForwarder::RaiseKeeping(DispId dispid, ArgumentList* args, const char* context) {
  // Kept back until the delivery thread has raised what it has ready (Flush).
  sink_->PostKeepingHeld(dispid, args, Answering(context));
  return S_OK;
}

// The callback has to run once for each post: without it Drain waits out its whole timeout, and a
// second run would take away another event's count. It keeps `context` as a bare pointer, which
// works because the callers pass string literals.
EventDone EventForwarder::Answering(const char* context) {
  {
    MutexLock lock(outstanding_->mutex);
    ++outstanding_->count;
  }
  // Captures the shared counter and not `this`, so a late answer still finds its mutex and count
  // after the forwarder is destroyed.
  return [outstanding = outstanding_, context](HRESULT hr) {
    // Logged before the lock is taken, so the mutex is not held during logging, and before the
    // count drops, so a Drain that sees zero finds the failures already logged.
    if (FAILED(hr)) LogComError(context, hr);
    MutexLock lock(outstanding->mutex);
    --outstanding->count;
    outstanding->answered.NotifyAll();
  };
}

void EventForwarder::Flush() { sink_->FlushPosted(); }

// Returns nothing, so a caller cannot tell from it whether the last answer came or the timeout ran
// out. Events posted by another thread during the wait are counted too and can prolong it.
void EventForwarder::Drain(std::chrono::milliseconds timeout) {
  // Has to come before the wait: an event still held back gets no answer, and the count would stay
  // above zero until the timeout.
  sink_->FlushPosted();
  Outstanding& o = *outstanding_;
  MutexLock lock(o.mutex);
  (void)o.answered.WaitFor(o.mutex, timeout, [&o]() REQUIRES(o.mutex) { return o.count == 0; });
}

}  // namespace mv
