#ifndef MV_APP_SHELL_CONNECTOR_H_
#define MV_APP_SHELL_CONNECTOR_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/hresult.h"
#include "platform/rpc/rpc_dispatch.h"

namespace mv {

class MainForm;

// The operations an automation client chooses by number.
enum EFunctionCodes : int32_t {
  tvfcLoadConfig = 1,
  tvfcCloseConfig = 2,
  tvfcCloseApplication = 3,
  tvfcStartManualLog = 4,
  tvfcStartManualLoadstep = 5,
  tvfcStopManualLog = 6,
  tvfcGetChannelByName = 7,
};

// The automation error of a call that needs the main window or the
// document after code 3 released them.
inline constexpr HRESULT kErrObjectNotSet = static_cast<HRESULT>(0x800A005Bu);

// What PerformFunction reaches in the running program.
class ConnectorTarget {
 public:
  virtual ~ConnectorTarget() = default;
  // The main window's logic; nullptr once the window has been closed.
  virtual MainForm* main_form() = 0;
  // The identifier of the channel named `name` in the document, -1 when no
  // channel has that name. Requires main_form().
  virtual int32_t GetChannelByName(const std::string& name) = 0;
  virtual void StartManualLog(const std::string& name, bool loadstep) = 0;
  virtual void StopManualLog() = 0;
  // Closes the main window (its close asks nothing while auto-close is
  // allowed). True when it closed; false when it refused (a property window
  // is open) and stays open.
  virtual bool CloseMainWindow() = 0;
};

// The answer of one PerformFunction call.
struct ConnectorResult {
  HRESULT hr = S_OK;
  int32_t value = 0;
  std::string error;
};

// The one method of the automation class Connector: carries out operation
// `code` with `parameter` on `target`. Codes outside 1..7 do nothing and
// give 0. Codes that need the main window fail with kErrObjectNotSet once
// it is gone; the manual-log codes then do nothing. User-interface thread
// only.
ConnectorResult PerformFunction(ConnectorTarget& target, int32_t code,
                                const std::string& parameter);

// Runs `work` on the user-interface thread and returns once it has run;
// false (without running it) when that thread takes no more work.
using UiThreadRunner = std::function<bool(const std::function<void()>& work)>;

// The served Connector object: reads the two arguments of PerformFunction,
// hands the call to the user-interface thread and returns its result.
// `target` and the runner must outlive every call; calls may arrive on any
// thread.
class ConnectorObject : public DispatchObject {
 public:
  ConnectorObject(ConnectorTarget* target, UiThreadRunner run_on_ui);
  InvokeResult Invoke(DispId dispid, ArgumentList& args) override;

 private:
  ConnectorTarget* target_;
  UiThreadRunner run_on_ui_;
};

}  // namespace mv

#endif  // MV_APP_SHELL_CONNECTOR_H_
