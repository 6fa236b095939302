#ifndef MV_APP_DOCUMENT_MANUAL_LOGGING_H_
#define MV_APP_DOCUMENT_MANUAL_LOGGING_H_

#include <string>

#include "app/document/logging_control.h"
#include "app/document/logging_server.h"
#include "app/document/settings.h"

namespace mv {

// Starting and stopping a manual log (modLogging): the server's manual log
// rules are switched on or off and the document writes its markers. The
// main window's Start Logging, Perform Loadstep and Stop Logging commands
// and the automation class call these. Server failures end the call and are
// returned; user-interface thread only.
class ManualLogging {
 public:
  // Any of the three may be null (not connected, no document): the routines
  // then do nothing. None is owned.
  ManualLogging(clsSettings* document, LoggingControl* logging, LoggingServer* server)
      : document_(document), logging_(logging), server_(server) {}
  // The server connection changed (null: not connected).
  void SetServer(LoggingServer* server) { server_ = server; }

  // Starts (or keeps) a manual log named `name` ("" lets the document choose
  // or ask). Without any log group a temporary group "*TEMP*" is made over
  // the measuring channels (its rule one-value for a load step). A start
  // marker left open outside a manual log is closed first, except for a
  // load step, which continues it.
  [[nodiscard]] HRESULT StartManualLog(const std::string& name, bool loadstep);
  // Ends the running manual log, switches every manual rule off and removes
  // a lone temporary group.
  [[nodiscard]] HRESULT StopManualLog();

 private:
  void Show(int32_t text_id) const;

  clsSettings* document_;
  LoggingControl* logging_;
  LoggingServer* server_;
};

}  // namespace mv

#endif  // MV_APP_DOCUMENT_MANUAL_LOGGING_H_
