#ifndef MV_APP_PROGRAM_AUTOMATION_H_
#define MV_APP_PROGRAM_AUTOMATION_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/shell/connector.h"
#include "platform/hresult.h"
#include "platform/registry.h"

namespace mv {

class LocalServer;

// "-RegServer" / "-UnregServer" among the program's `arguments`: registers
// the automation class with this program file as its server (or removes
// it) and gives the exit code (0, or 1 with a message on standard error).
// -1 for any other command line.
int RunRegistrationCommand(const std::vector<std::string>& arguments);

// Writes the registration of the main program's automation class
// (Tessavo.Connector) with `program_path` as its server program, or
// removes it. E_FAIL with `error` when the registry cannot be written.
[[nodiscard]] HRESULT RegisterTessavo(Registry& registry, const std::string& program_path,
                                      std::string* error);
[[nodiscard]] HRESULT UnregisterTessavo(Registry& registry, std::string* error);

// Serves Connector objects to automation clients for the program's whole
// run, on threads of its own; every call is carried out on the Qt
// user-interface thread. The main window holds one lock of the server while
// it is open, so the server stays while the window does; once the window
// has gone, the program ends when the last client has released its objects
// (ShouldQuit). Construct and use on the user-interface thread, after the
// QApplication; `connector` must outlive the object.
class AutomationServer {
 public:
  explicit AutomationServer(Connector* connector);
  // Stops serving, keeping the event loop turning until every call has
  // been answered.
  ~AutomationServer();

  // Announces the endpoint. False with `error` when clients cannot reach
  // the program (the program runs on without automation).
  [[nodiscard]] bool Start(std::string* error);
  // The main window has gone: its lock is released.
  void WindowClosed();
  // The window has gone and no client holds an object.
  bool ShouldQuit() const;

 private:
  bool RunOnUi(const std::function<void()>& work);

  Connector* connector_;
  std::unique_ptr<LocalServer> server_;
  std::thread serving_;
  std::atomic<bool> served_{false};
  std::atomic<bool> ui_accepts_{true};
  bool window_lock_ = false;
};

}  // namespace mv

#endif  // MV_APP_PROGRAM_AUTOMATION_H_
