// The value methods of a DataShare object: intake, injection and history.
#include <algorithm>
#include <span>
#include <string>

#include "platform/mutex.h"
#include "server/data_share.h"

namespace mv {
namespace {

// Parameter positions shared by every batch method: n, the identifier(s),
// the values, the time stamp(s), the quality (qualities).
constexpr size_t kCount = 0, kIds = 1, kValues = 2, kTimes = 3, kQualities = 4;

const Variant& RefOrNone(CallArgs& a, size_t i) {
  static const Variant none;
  const Variant* v = a.Ref(i);
  return v != nullptr ? *v : none;
}

std::string ArrayContext(const char* method, const char* param) {
  return std::string(method) + " " + param + "-array contents";
}

// The shape of one batch method.
struct BatchShape {
  const char* name;  // the double-valued method whose log contexts it uses
  bool ids_array;
  bool times_array;
  bool qualities_array;
  bool typed;  // VARIANT values
};

// Checks the value arrays of a batch (in parameter order) and converts the
// values to float32; nothing of the server is touched here.
HRESULT ReadValues(CallArgs& a, const BatchShape& shape, int32_t n, std::vector<float>* out) {
  const Variant& values = RefOrNone(a, kValues);
  HRESULT hr = shape.typed
                   ? ValidateInput(values, n, 16, VT_VARIANT, VT_VARIANT,
                                   ArrayContext(shape.name, "Values").c_str())
                   : ValidateInput(values, n, 8, VT_R8, VT_R8,
                                   ArrayContext(shape.name, "Values").c_str());
  if (FAILED(hr)) return hr;
  if (shape.typed) {
    out->assign(static_cast<size_t>(n), 0.0f);
    const std::span<const Variant> v = VariantElements(values.Array());
    for (size_t i = 0; i < out->size() && i < v.size(); ++i) {
      hr = VariantToFloat(v[i], &(*out)[i]);
      if (FAILED(hr)) return hr;
    }
  } else {
    ReadDoublesAsFloatsInto(values.Array(), static_cast<size_t>(n), out);
  }
  return S_OK;
}

HRESULT ReadTimesArray(CallArgs& a, const char* name, int32_t n, std::vector<FileTime>* out) {
  const Variant& times = RefOrNone(a, kTimes);
  const HRESULT hr =
      ValidateInput(times, n, 8, VT_CY, VT_I8, ArrayContext(name, "msecTimeStamps").c_str());
  if (SUCCEEDED(hr)) ReadTimesInto(times.Array(), static_cast<size_t>(n), out);
  return hr;
}

HRESULT ReadQualitiesArray(CallArgs& a, const char* name, int32_t n, std::vector<Quality>* out) {
  const Variant& q = RefOrNone(a, kQualities);
  const HRESULT hr =
      ValidateInput(q, n, 1, VT_I1, VT_UI1, ArrayContext(name, "Qualities").c_str());
  if (SUCCEEDED(hr)) ReadQualitiesInto(q.Array(), static_cast<size_t>(n), out);
  return hr;
}

}  // namespace

HRESULT CDataShare::AddValue(CallArgs& a, Variant* ret) {
  // The double arrives as a VT_R8 VARIANT: the path of AddTyValue.
  return AddTyValue(a, ret);
}

HRESULT CDataShare::AddTyValue(CallArgs& a, Variant*) {
  const ChannelID id = static_cast<ChannelID>(a.Long(0));
  HRESULT hr = NeedOwnChannel(id);
  if (FAILED(hr)) return hr;
  float value = 0.0f;
  hr = VariantToFloat(a.Value(1), &value);
  if (FAILED(hr)) return hr;
  const int64_t bits = a.Bits(2);
  ValueBatch batch;
  batch.ids = {id};
  batch.records = {
      ValueRecord{value, bits <= 0 ? services_.clock->Now() : static_cast<FileTime>(bits), a.Byte(3)}};
  return module_.AddValuesCore(batch);
}

namespace {

// One column of a batch call as the records are written from it: the
// elements of an array (step 1), or one value for every record (step 0).
template <typename T>
struct BatchColumn {
  const T* data = nullptr;
  size_t step = 0;
  T At(size_t i) const { return data[i * step]; }
};

// The column of an array the call's checks let through for n elements: an
// array stored as another element type reads as zeros, one shorter than n
// is copied into `padded` with zeros after its end.
template <typename T>
BatchColumn<T> ArrayColumn(std::span<const T> elements, size_t n, std::vector<T>* padded) {
  static constexpr T kZero{};
  if (elements.size() >= n) return {elements.data(), 1};
  if (elements.empty()) return {&kZero, 0};
  padded->assign(n, T{});
  std::copy(elements.begin(), elements.end(), padded->begin());
  return {padded->data(), 1};
}

// Writes every record from the columns, each whole and once; `value_at(i)`
// gives the i-th value.
template <typename ValueAt, typename Q>
void WriteRecords(ValueAt value_at, BatchColumn<int64_t> times, BatchColumn<Q> qualities,
                  std::span<ValueRecord> records) {
  for (size_t i = 0; i < records.size(); ++i) {
    records[i] = ValueRecord{value_at(i), static_cast<FileTime>(times.At(i)),
                             static_cast<Quality>(qualities.At(i))};
  }
}

HRESULT BuildBatch(CallArgs& a, const BatchShape& shape, const Clock& clock, ValueBatch* batch) {
  const int32_t n = a.Long(kCount);
  if (n <= 0) return E_INVALIDARG;
  const size_t count = static_cast<size_t>(n);
  HRESULT hr = S_OK;
  if (shape.ids_array) {
    const Variant& ids = RefOrNone(a, kIds);
    hr = ValidateInput(ids, n, 4, VT_I4, VT_UI4, ArrayContext(shape.name, "ChannelIDs").c_str());
    if (FAILED(hr)) return hr;
    ReadIdsInto(ids.Array(), count, &batch->ids);
  } else {
    batch->ids.assign(1, static_cast<ChannelID>(a.Long(kIds)));
  }
  // The arrays are checked in parameter order; then every record is
  // written once from them. A typed call's values are converted into the
  // records first.
  batch->records.resize(count);
  const std::span<ValueRecord> records(batch->records);
  const Variant& values = RefOrNone(a, kValues);
  std::vector<double> padded_values;
  BatchColumn<double> doubles;
  if (shape.typed) {
    hr = ValidateInput(values, n, 16, VT_VARIANT, VT_VARIANT,
                       ArrayContext(shape.name, "Values").c_str());
    if (FAILED(hr)) return hr;
    const std::span<const Variant> v = VariantElements(values.Array());
    for (size_t i = 0; i < count; ++i) {
      records[i].value = 0.0f;
      if (i < v.size()) {
        hr = VariantToFloat(v[i], &records[i].value);
        if (FAILED(hr)) return hr;
      }
    }
  } else {
    hr = ValidateInput(values, n, 8, VT_R8, VT_R8, ArrayContext(shape.name, "Values").c_str());
    if (FAILED(hr)) return hr;
    doubles = ArrayColumn(values.Array().Elements<double>(), count, &padded_values);
  }
  batch->one_time = !shape.times_array;
  int64_t one_time = 0;
  std::vector<int64_t> padded_times;
  BatchColumn<int64_t> times{&one_time, 0};
  if (shape.times_array) {
    const Variant& t = RefOrNone(a, kTimes);
    hr = ValidateInput(t, n, 8, VT_CY, VT_I8, ArrayContext(shape.name, "msecTimeStamps").c_str());
    if (FAILED(hr)) return hr;
    times = ArrayColumn(t.Array().Elements<int64_t>(), count, &padded_times);
  } else {
    const int64_t bits = a.Bits(kTimes);
    one_time = bits <= 0 ? static_cast<int64_t>(clock.Now()) : bits;
  }
  const auto write = [&](auto qualities) {
    if (shape.typed) {
      WriteRecords([&](size_t i) { return records[i].value; }, times, qualities, records);
    } else {
      WriteRecords([&](size_t i) { return static_cast<float>(doubles.At(i)); }, times, qualities,
                   records);
    }
  };
  if (!shape.qualities_array) {
    const uint8_t one_quality = a.Byte(kQualities);
    write(BatchColumn<uint8_t>{&one_quality, 0});
    return S_OK;
  }
  const Variant& q = RefOrNone(a, kQualities);
  hr = ValidateInput(q, n, 1, VT_I1, VT_UI1, ArrayContext(shape.name, "Qualities").c_str());
  if (FAILED(hr)) return hr;
  if (q.Array().ElementType() == VT_I1) {
    std::vector<int8_t> padded;
    write(ArrayColumn(q.Array().Elements<int8_t>(), count, &padded));
  } else {
    std::vector<uint8_t> padded;
    write(ArrayColumn(q.Array().Elements<uint8_t>(), count, &padded));
  }
  return S_OK;
}

// The batch arrays of the calls a thread runs, kept from call to call so the
// intake allocates nothing for them; a very large batch's memory is given
// back after its call.
class ReusedBatch {
 public:
  static constexpr size_t kKeptValues = 1 << 16;

  ValueBatch& batch() { return batch_; }

  // Called when the call is done with the batch.
  void Done() {
    if (batch_.records.capacity() > kKeptValues) batch_ = ValueBatch();
  }

 private:
  ValueBatch batch_;
};

thread_local ReusedBatch t_batch;

constexpr BatchShape kAddValues{"AddValues", true, true, true, false};
constexpr BatchShape kSingleChannel{"AddValuesSingleChannel", false, true, true, false};
constexpr BatchShape kSingleTime{"AddValuesSingleTime", true, false, true, false};
constexpr BatchShape kSingleChannelAndQuality{"AddValuesSingleChannelAndQuality", false, true,
                                              false, false};
constexpr BatchShape kSingleTimeAndQuality{"AddValuesSingleTimeAndQuality", true, false, false,
                                           false};

constexpr BatchShape Typed(BatchShape shape) {
  shape.typed = true;
  return shape;
}

}  // namespace

// A batch method: needs a source, checks and converts everything, then one
// intake call. Identifiers are not range-checked: a source may feed any
// channel through a batch.
#define MV_BATCH_METHOD(Method, shape)                                  \
  HRESULT CDataShare::Method(CallArgs& a, Variant*) {                   \
    HRESULT hr = NeedSource();                                          \
    if (FAILED(hr)) return hr;                                          \
    ValueBatch& batch = t_batch.batch();                                \
    hr = BuildBatch(a, shape, *services_.clock, &batch);                \
    if (SUCCEEDED(hr)) hr = module_.AddValuesCore(batch);               \
    t_batch.Done();                                                     \
    return hr;                                                          \
  }

MV_BATCH_METHOD(AddValues, kAddValues)
MV_BATCH_METHOD(AddValuesSingleChannel, kSingleChannel)
MV_BATCH_METHOD(AddValuesSingleTime, kSingleTime)
MV_BATCH_METHOD(AddValuesSingleChannelAndQuality, kSingleChannelAndQuality)
MV_BATCH_METHOD(AddValuesSingleTimeAndQuality, kSingleTimeAndQuality)
MV_BATCH_METHOD(AddTyValues, Typed(kAddValues))
MV_BATCH_METHOD(AddTyValuesSingleChannel, Typed(kSingleChannel))
MV_BATCH_METHOD(AddTyValuesSingleTime, Typed(kSingleTime))
MV_BATCH_METHOD(AddTyValuesSingleChannelAndQuality, Typed(kSingleChannelAndQuality))
MV_BATCH_METHOD(AddTyValuesSingleTimeAndQuality, Typed(kSingleTimeAndQuality))

#undef MV_BATCH_METHOD

HRESULT CDataShare::InjectValues(CallArgs& a, Variant* ret) {
  HRESULT hr = NeedSource();
  if (FAILED(hr)) return hr;
  const int32_t n = a.Long(kCount);
  if (n < 0) return E_INVALIDARG;
  const ChannelID id = static_cast<ChannelID>(a.Long(kIds));
  std::vector<ValueRecord> records;
  if (n > 0) {
    std::vector<float> values;
    std::vector<FileTime> times;
    std::vector<Quality> qualities;
    hr = ReadValues(a, kSingleChannel, n, &values);
    if (SUCCEEDED(hr)) hr = ReadTimesArray(a, kSingleChannel.name, n, &times);
    if (SUCCEEDED(hr)) hr = ReadQualitiesArray(a, kSingleChannel.name, n, &qualities);
    if (FAILED(hr)) return hr;
    records.resize(static_cast<size_t>(n));
    for (size_t i = 0; i < records.size(); ++i) records[i] = {values[i], times[i], qualities[i]};
  }
  // No values: finishes the channel's open injection.
  *ret = Variant(module_.InjectValues(id, records));
  return S_OK;
}

HRESULT CDataShare::GetChannelHistory(CallArgs& a, Variant* ret) {
  return History(a, ret, VT_R8, VT_CY);
}

HRESULT CDataShare::GetTyChannelHistory(CallArgs& a, Variant* ret) {
  return History(a, ret, VT_VARIANT, VT_CY);
}

HRESULT CDataShare::GetChannelHistoryDN(CallArgs& a, Variant* ret) {
  return History(a, ret, VT_R8, VT_I8);
}

HRESULT CDataShare::History(CallArgs& a, Variant* ret, VARTYPE value_vt, VARTYPE time_vt) {
  Variant* count = a.Ref(1);
  if (count == nullptr) return E_POINTER;
  const ChannelID id = static_cast<ChannelID>(a.Long(0));
  int32_t n = 0;
  const HRESULT hr = count->ToInt32(&n);
  if (FAILED(hr)) return hr;
  Variant* values = a.Ref(2);
  Variant* times = a.Ref(3);
  Variant* qualities = a.Ref(4);
  if (n > 0 && (values == nullptr || times == nullptr || qualities == nullptr)) return E_POINTER;
  std::vector<HistoryItem> items;
  bool found = false;
  ChannelDefinition info;
  {
    MutexLock lock(module_.global_lock());
    found = module_.GetChannelHistory(id, &n, &items);
    if (found && value_vt == VT_VARIANT) (void)module_.GetChannelDefinition(id, &info);
  }
  if (!items.empty()) {
    const int64_t size = static_cast<int64_t>(items.size());
    SafeArray* v = FitOutputArray(values, size, value_vt);
    SafeArray* t = FitOutputArray(times, size, time_vt);
    SafeArray* q = FitOutputArray(qualities, size, VT_UI1);
    for (size_t i = 0; i < items.size(); ++i) {
      if (value_vt == VT_VARIANT) {
        v->Elements<Variant>()[i] = TypedValue(items[i].value, info.data_type);
      } else {
        v->Elements<double>()[i] = items[i].value;
      }
      t->Elements<int64_t>()[i] = static_cast<int64_t>(items[i].time);
      q->Elements<uint8_t>()[i] = items[i].quality;
    }
  }
  *count = Variant(n);
  *ret = Variant(found);
  return S_OK;
}

}  // namespace mv
