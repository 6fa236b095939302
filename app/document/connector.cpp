#include "app/document/connector.h"

#include "app/document/document_context.h"

namespace mv {
namespace {

// Raises AutoCloseAllowed for one request and lowers it on every way out.
class AutoCloseScope {
 public:
  explicit AutoCloseScope(AutomationWindow* window) : window_(window) {
    window_->SetAutoCloseAllowed(true);
  }
  ~AutoCloseScope() {
    if (window_ != nullptr) window_->SetAutoCloseAllowed(false);
  }
  // The window is gone: nothing to lower.
  void Release() { window_ = nullptr; }
  AutoCloseScope(const AutoCloseScope&) = delete;
  AutoCloseScope& operator=(const AutoCloseScope&) = delete;

 private:
  AutomationWindow* window_;
};

}  // namespace

HRESULT Connector::PerformFunction(int32_t code, const std::string& parameter, int32_t* result) {
  *result = 0;
  const bool needs_window =
      code == tvfcLoadConfig || code == tvfcCloseConfig || code == tvfcCloseApplication;
  if (needs_window && logging_ != nullptr && logging_->WaitingForLoggers()) {
    return kCallRejectedWhileWaiting;
  }
  switch (code) {
    case tvfcLoadConfig: {
      if (window_ == nullptr) return E_POINTER;
      AutoCloseScope scope(window_);
      // A folder for the Open dialog would open a modal dialog nobody can
      // answer for a client.
      if (Program().embedded && parameter.starts_with("~~~")) {
        *result = 1;
        return S_OK;
      }
      *result = window_->LoadFile(parameter, false) ? 0 : 1;
      return S_OK;
    }
    case tvfcCloseConfig: {
      if (window_ == nullptr) return E_POINTER;
      AutoCloseScope scope(window_);
      window_->CloseDocument();
      return S_OK;
    }
    case tvfcCloseApplication: {
      if (window_ == nullptr) return E_POINTER;
      AutoCloseScope scope(window_);
      if (window_->Unload()) {
        // The window and its document are gone; the flag goes with them.
        scope.Release();
        WindowClosed();
      }
      return S_OK;
    }
    case tvfcStartManualLog:
    case tvfcStartManualLoadstep:
      if (manual_ == nullptr) return S_OK;
      return manual_->StartManualLog(parameter, code == tvfcStartManualLoadstep);
    case tvfcStopManualLog:
      if (manual_ == nullptr) return S_OK;
      return manual_->StopManualLog();
    case tvfcGetChannelByName:
      if (document_ == nullptr) return E_POINTER;
      *result = document_->GetChannelByName(parameter);
      return S_OK;
    default:
      return S_OK;
  }
}

void Connector::WindowClosed() {
  window_ = nullptr;
  document_ = nullptr;
  manual_ = nullptr;
  logging_ = nullptr;
}

}  // namespace mv
