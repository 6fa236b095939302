#ifndef MV_APP_DOCUMENT_CONNECTOR_H_
#define MV_APP_DOCUMENT_CONNECTOR_H_

#include <cstdint>
#include <string>

#include "app/document/logging_control.h"
#include "app/document/manual_logging.h"
#include "app/document/settings.h"
#include "platform/hresult.h"

namespace mv {

// EFunctionCodes of the automation class.
enum EFunctionCodes : int32_t {
  tvfcLoadConfig = 1,
  tvfcCloseConfig = 2,
  tvfcCloseApplication = 3,
  tvfcStartManualLog = 4,
  tvfcStartManualLoadstep = 5,
  tvfcStopManualLog = 6,
  tvfcGetChannelByName = 7,
};

// What the automation class needs of the main window (gMainForm).
class AutomationWindow {
 public:
  virtual ~AutomationWindow() = default;
  // Lets CloseDocument and the unload skip their questions.
  virtual void SetAutoCloseAllowed(bool allowed) = 0;
  // frmMain.LoadFile(path, ask): "@@@" is File New, "~~~" + folder the Open
  // dialog in that folder, anything else a configuration file.
  virtual bool LoadFile(const std::string& path, bool ask) = 0;
  virtual void CloseDocument() = 0;
  // Unloads the main window; false when it refused to close (a property
  // window of the document is open) and stays.
  [[nodiscard]] virtual bool Unload() = 0;
};

// Returned while the program waits for its loggers to stop: no document
// may be opened or closed then.
inline constexpr HRESULT kCallRejectedWhileWaiting = static_cast<HRESULT>(0x80010001u);

// The automation class Connector: PerformFunction drives the main window,
// the document and manual logging by function code. It keeps no state of
// its own beyond the objects it reaches. User-interface thread only.
class Connector {
 public:
  // None is owned; any may be null. After tvfcCloseApplication has closed
  // the window, every object it reaches is dropped (they go with the window).
  Connector(AutomationWindow* window, clsSettings* document, LoggingControl* logging,
            ManualLogging* manual)
      : window_(window), document_(document), logging_(logging), manual_(manual) {}

  // Performs `code` with `parameter`; *result as the code defines it (0 for
  // codes outside 1..7). A failure of the operation (the window or document
  // gone: E_POINTER) is returned as the automation error. AutoCloseAllowed
  // is raised only while codes 1 and 2 run and falls back on every exit.
  [[nodiscard]] HRESULT PerformFunction(int32_t code, const std::string& parameter,
                                        int32_t* result);
  // The window was closed by other means (the user): every object it
  // reaches is dropped as after tvfcCloseApplication.
  void WindowClosed();

 private:
  AutomationWindow* window_;
  clsSettings* document_;
  LoggingControl* logging_;
  ManualLogging* manual_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_CONNECTOR_H_
