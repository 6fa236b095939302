#ifndef MV_APP_SHELL_CONNECTOR_H_
#define MV_APP_SHELL_CONNECTOR_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/document/connector.h"
#include "platform/hresult.h"
#include "platform/rpc/rpc_dispatch.h"

namespace mv {

// The automation error of a call that needs the main window or the
// document after code 3 (or the user) released them.
inline constexpr HRESULT kErrObjectNotSet = static_cast<HRESULT>(0x800A005Bu);

// Runs `work` on the user-interface thread and returns once it has run;
// false (without running it) when that thread takes no more work.
using UiThreadRunner = std::function<bool(const std::function<void()>& work)>;

// The served Connector object: reads the two arguments of PerformFunction,
// hands the call to `connector` on the user-interface thread and returns its
// result; a window or document already gone (E_POINTER) answers
// kErrObjectNotSet. `connector` and the runner must outlive every call;
// calls may arrive on any thread.
class ConnectorObject : public DispatchObject {
 public:
  ConnectorObject(Connector* connector, UiThreadRunner run_on_ui);
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;

 private:
  Connector* connector_;
  UiThreadRunner run_on_ui_;
};

}  // namespace mv

#endif  // MV_APP_SHELL_CONNECTOR_H_
