/*
 * Turns the asynchronous archive answers of a DataShare object into a blocking read per channel.
 * Connect creates the object, subscribes to its events and then registers it as a sink, which has
 * to precede the first read. ReadArchive fetches the channel's name, sends the request and sleeps
 * on a condition variable; OnEvent files the decoded answer under the channel's identifier and
 * wakes it. Both sides share the map of answers, guarded by the mutex.
 */
#include "app/document/archive_request_client.h"

#include "common/server_types.h"
#include "interfaces/class_ids.h"
#include "interfaces/data_share_events.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"
#include "platform/safe_array.h"

namespace mv {
namespace {

Argument In(Variant value) { return Argument{std::move(value), false}; }
Argument Ref(Variant value) { return Argument{std::move(value), true}; }

// The values and CURRENCY times of an archive answer; false when the
// arguments do not have the answer's shape.
bool ReadAnswer(const ArgumentList& args, int32_t* id, std::vector<ArchivedValue>* out) {
  int32_t count = 0;
  if (args.size() < 4 || FAILED(args[0].value.ToInt32(&count)) ||
      FAILED(args[1].value.ToInt32(id)) || count < 0 || !args[2].value.IsArray() ||
      !args[3].value.IsArray()) {
    return false;
  }
  const SafeArray& values = args[2].value.Array();
  const SafeArray& times = args[3].value.Array();
  // The arrays may be longer than the count but not shorter: a count of 2 with five elements reads
  // the first two, a count of 3 with two is rejected. A count of 0 is a valid, empty answer.
  if (values.ElementType() != VT_VARIANT || times.ElementType() != VT_CY ||
      values.ElementCount() < static_cast<size_t>(count) ||
      times.ElementCount() < static_cast<size_t>(count)) {
    return false;
  }
  const auto v = values.Elements<Variant>();
  const auto t = times.Elements<int64_t>();
  out->clear();
  for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
    ArchivedValue value;
    value.time = t[i];
    if (FAILED(v[i].ToDouble(&value.value))) return false;
    out->push_back(value);
  }
  return true;
}

}  // namespace

ArchiveRequestClient::~ArchiveRequestClient() {
  // Without Connect there is no object and no subscription to end. Unadvise comes first because
  // the event handler holds a raw pointer to this client.
  if (object_ == nullptr) return;
  (void)object_->Unadvise(cookie_);
  object_->Release();
}

std::unique_ptr<ArchiveRequestClient> ArchiveRequestClient::Connect(std::string* error) {
  std::shared_ptr<RemoteObject> object;
  if (FAILED(CreateObject(kDataShareProgId, &object, error)) || !object) return nullptr;
  auto client = std::make_unique<ArchiveRequestClient>(
      [object](DispId dispid, ArgumentList& args) { return object->Invoke(dispid, args); });
  client->object_ = object;
  ArchiveRequestClient* self = client.get();
  HRESULT hr = object->Advise(
      [self](DispId dispid, ArgumentList& args) { return self->OnEvent(dispid, args); },
      &client->cookie_);
  if (SUCCEEDED(hr)) hr = client->Register();
  if (FAILED(hr)) {
    *error = "the server refused archive answers (" + std::to_string(hr) + ")";
    return nullptr;
  }
  return client;
}

HRESULT ArchiveRequestClient::Register() {
  ArgumentList args{In(Variant(int32_t{dsskArchiveRequests})), In(Variant::Currency(0))};
  return invoke_(kDispRegisterSinkType, args).hr;
}

HRESULT ArchiveRequestClient::OnEvent(DispId dispid, const ArgumentList& args) {
  if (dispid != kEventRequestedArchiveValues) return S_OK;
  int32_t id = 0;
  std::vector<ArchivedValue> values;
  // A malformed answer is dropped without waking the reader, whose wait then runs out with E_FAIL.
  if (!ReadAnswer(args, &id, &values)) return S_OK;
  std::lock_guard lock(mutex_);
  answers_[id] = std::move(values);
  answered_.notify_all();
  return S_OK;
}

HRESULT ArchiveRequestClient::ReadArchive(int32_t channel, int64_t start, int64_t stop,
                                          ArchivedChannel* out) {
  ArgumentList info{In(Variant(channel)), Ref(Variant()), Ref(Variant()), Ref(Variant()),
                    Ref(Variant()), Ref(Variant()), Ref(Variant())};
  const InvokeResult found = invoke_(kDispGetChannelInformation, info);
  if (FAILED(found.hr)) return found.hr;
  if (found.value != Variant(true)) return kUnknownArchiveChannel;
  if (FAILED(info[1].value.ToString(&out->name))) return E_FAIL;
  {
    // An answer left over from a read that timed out would otherwise end the next wait for this
    // channel at once. The lock is released before the request, so OnEvent can store an answer
    // even while that call is running.
    std::lock_guard lock(mutex_);
    answers_.erase(channel);
  }
  ArgumentList request{In(Variant(channel)), In(Variant(kMaxValuesPerChannel)),
                       In(Variant::Currency(start)), In(Variant::Currency(stop))};
  const InvokeResult asked = invoke_(kDispRequestArchiveTimeSpan, request);
  if (FAILED(asked.hr)) return asked.hr;
  if (asked.value != Variant(true)) return E_FAIL;
  std::unique_lock lock(mutex_);
  // The map is checked before sleeping, so an answer that came early is not missed; a wake-up for
  // another channel continues the wait.
  if (!answered_.wait_for(lock, wait_, [&] { return answers_.contains(channel); })) return E_FAIL;
  out->values = std::move(answers_[channel]);
  answers_.erase(channel);
  return S_OK;
}

}  // namespace mv
