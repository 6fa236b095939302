/*
 * Wraps a remote automation object as the ClientObject a session works with.
 * CreateRemoteClientObject creates and advises the remote object before wrapping it, and the
 * wrapper keeps the cookie that undoes the advise on release.
 */
#include "tools/valdock_client/remote_client_object.h"

#include <utility>

#include "platform/rpc/activation.h"

namespace mv {
namespace {

class RemoteClientObject : public ClientObject {
 public:
  RemoteClientObject(std::shared_ptr<RemoteObject> object, bool advised, uint32_t cookie)
      : object_(std::move(object)), advised_(advised), cookie_(cookie) {}
  ~RemoteClientObject() override { Release(); }

  InvokeResult Invoke(DispId dispid, ArgumentList& args) override {
    // Calls after Release() get an answer here and do not reach the dropped remote object.
    if (object_ == nullptr) return InvokeResult{RPC_E_DISCONNECTED, Variant(), "released"};
    return object_->Invoke(dispid, args);
  }

  void Release() override {
    if (object_ == nullptr) return;
    // The sink is detached while the object is still held; resetting object_ afterwards makes a
    // second Release(), such as the destructor's, do nothing.
    if (advised_) (void)object_->Unadvise(cookie_);  // the object goes next either way
    object_->Release();
    object_.reset();
  }

 private:
  std::shared_ptr<RemoteObject> object_;
  const bool advised_;
  const uint32_t cookie_;
};

}  // namespace

HRESULT CreateRemoteClientObject(const std::string& prog_id, EventHandler events,
                                 std::unique_ptr<ClientObject>* object, std::string* error) {
  std::shared_ptr<RemoteObject> remote;
  HRESULT hr = CreateObject(prog_id, &remote, error);
  if (FAILED(hr)) return hr;
  uint32_t cookie = 0;
  const bool advised = static_cast<bool>(events);
  if (advised) {
    hr = remote->Advise(std::move(events), &cookie);
    if (FAILED(hr)) {
      if (error) *error = "the object refused the event sink: " + HResultText(hr);
      // No wrapper exists yet whose destructor would do this.
      remote->Release();
      return hr;
    }
  }
  *object = std::make_unique<RemoteClientObject>(std::move(remote), advised, cookie);
  return S_OK;
}

}  // namespace mv
