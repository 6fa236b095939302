#include "app/shell/data_hub.h"

#include <cstdio>

#include "interfaces/class_ids.h"
#include "interfaces/data_share_methods.h"
#include "platform/rpc/activation.h"

namespace mv {
namespace {

Argument In(Variant value) { return Argument{std::move(value), false}; }

std::string Describe(HRESULT hr, const std::string& text) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", static_cast<int>(hr));
  return std::string(number) + " " + text;
}

}  // namespace

bool RpcDataHub::Connect(std::string* error) {
  ActivationOptions options;
  options.home = home_;
  if (source_ == nullptr) {
    std::string why;
    const HRESULT hr = CreateObject(kDataShareProgId, &source_, &why, options);
    if (FAILED(hr)) {
      source_.reset();
      if (error != nullptr) *error = Describe(hr, why);
      return false;
    }
    ArgumentList args{In(Variant(kMainProgramSourceName))};
    const InvokeResult result = source_->Invoke(kDispRegisterSource, args);
    if (FAILED(result.hr)) {
      if (error != nullptr) *error = Describe(result.hr, result.error_text);
      return false;
    }
    source_id_ = result.value.I4();
    registered_ = true;
  }
  if (sink_ == nullptr) {
    std::string why;
    const HRESULT hr = CreateObject(kDataShareProgId, &sink_, &why, options);
    if (FAILED(hr)) {
      sink_.reset();
      if (error != nullptr) *error = Describe(hr, why);
      return false;
    }
    // The interval travels as CURRENCY milliseconds: value × 10000.
    ArgumentList args{In(Variant(kMainSinkMask)),
                      In(Variant::Currency(kMainSinkIntervalMs * 10000))};
    const InvokeResult result = sink_->Invoke(kDispRegisterSinkType, args);
    if (FAILED(result.hr)) {
      if (error != nullptr) *error = Describe(result.hr, result.error_text);
      return false;
    }
  }
  return true;
}

void RpcDataHub::Disconnect() {
  if (source_ != nullptr) {
    if (registered_ && source_id_ != 0) {
      ArgumentList args{In(Variant(source_id_))};
      (void)source_->Invoke(kDispUnregisterSource, args);
    }
    registered_ = false;
    source_->Release();
    source_.reset();
  }
  if (sink_ != nullptr) {
    ArgumentList args;
    (void)sink_->Invoke(kDispUnregisterSink, args);
    sink_->Release();
    sink_.reset();
  }
}

}  // namespace mv
