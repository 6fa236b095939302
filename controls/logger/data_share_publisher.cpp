/*
 * Forwards channels and measured values to a DataShare object by late-bound calls, one Invoke per
 * operation. Connect creates the object, registers the source and wraps both in a publisher; the
 * constructor takes an object for which that has been done. The instance holds no list of
 * channels, so the caller keeps track of what it has added.
 */
#include "controls/logger/data_share_publisher.h"

#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/safe_array.h"

namespace mv {

DataSharePublisher::DataSharePublisher(std::shared_ptr<RemoteObject> data_share,
                                       uint32_t source_id)
    : data_share_(std::move(data_share)), source_id_(source_id) {}

HRESULT DataSharePublisher::Connect(const std::string& source_name,
                                    std::unique_ptr<DataSharePublisher>* out, std::string* error,
                                    const ActivationOptions& options) {
  std::shared_ptr<RemoteObject> object;
  HRESULT hr = CreateObject(kDataShareProgId, &object, error, options);
  if (FAILED(hr)) return hr;
  ArgumentList args = {{Variant(source_name), false}};
  // The returned value is the source identifier. It arrives as a signed 32-bit number and is kept
  // as unsigned, so -1 would become 4294967295.
  InvokeResult r = object->Invoke(kDispRegisterSource, args);
  if (FAILED(r.hr)) {
    if (error != nullptr) *error = "RegisterSource: " + r.error_text;
    // On failure *out is left as it was, and the new object is released when the local pointer
    // goes.
    return r.hr;
  }
  *out = std::make_unique<DataSharePublisher>(std::move(object),
                                              static_cast<uint32_t>(r.value.I4()));
  return S_OK;
}

HRESULT DataSharePublisher::AddChannel(int32_t id, const std::string& name,
                                       const std::string& units) {
  ArgumentList args = {{Variant(id), false},
                       {Variant(name), false},
                       {Variant(""), false},
                       {Variant(units), false}};
  return data_share_->Invoke(kDispAddChannel, args).hr;
}

HRESULT DataSharePublisher::RemoveChannel(int32_t id) {
  ArgumentList args = {{Variant(id), false}};
  return data_share_->Invoke(kDispRemoveChannel, args).hr;
}

HRESULT DataSharePublisher::AddValues(const std::vector<PublishedValue>& values) {
  // An empty batch succeeds without the cost of a remote call.
  if (values.empty()) return S_OK;
  // The batch travels as four parallel arrays: element i of each describes values[i], so the four
  // must grow together.
  std::vector<int32_t> ids;
  std::vector<double> numbers;
  std::vector<int64_t> times;
  std::vector<uint8_t> qualities;
  ids.reserve(values.size());
  numbers.reserve(values.size());
  times.reserve(values.size());
  qualities.reserve(values.size());
  for (const PublishedValue& v : values) {
    ids.push_back(v.channel_id);
    numbers.push_back(v.value);
    // VT_CY elements are 64-bit integers, so the time keeps its low digits; a double has 53 bits
    // of precision and could round it.
    times.push_back(static_cast<int64_t>(v.time));
    qualities.push_back(v.quality);
  }
  ArgumentList args = {{Variant(static_cast<int32_t>(values.size())), false},
                       {Variant(SafeArray::FromVector(VT_I4, ids)), true},
                       {Variant(SafeArray::FromVector(VT_R8, numbers)), true},
                       {Variant(SafeArray::FromVector(VT_CY, times)), true},
                       {Variant(SafeArray::FromVector(VT_UI1, qualities)), true}};
  return data_share_->Invoke(kDispAddValues, args).hr;
}

}  // namespace mv
