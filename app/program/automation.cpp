/*
 * Registers the program as the server of its automation class and serves that class while the
 * program runs. Start claims the single server instance, binds the endpoint and leaves Serve
 * running on a thread of its own, while RunOnUi carries each piece of client work to the
 * user-interface thread and waits for it. The module's lock count ties the two sides together: the
 * window holds one lock, and ShouldQuit turns true when that lock is given back and the count is
 * zero.
 */
#include "app/program/automation.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <cstdio>
#include <filesystem>

#include "interfaces/connector_methods.h"
#include "platform/rpc/activation_registry.h"
#include "platform/rpc/rpc_server.h"
#include "platform/rpc/rpc_server_main.h"

namespace mv {
namespace {

ClassRegistration ConnectorRegistration() {
  return ClassRegistration{kConnectorProgId, "", kConnectorClsid, kConnectorDescription};
}

ServerRegistration TessavoRegistration(const std::string& program_path) {
  return ServerRegistration{kTessavoAppId, kTessavoAppName, program_path,
                            {ConnectorRegistration()}};
}

constexpr char kTypeLibKey[] = "TypeLib\\";

}  // namespace

// The server entries come first, then three type library values: its help text, the program file,
// and the link from the class to the library. The writes are chained, so the first failure skips
// the rest.
HRESULT RegisterTessavo(Registry& registry, const std::string& program_path,
                        std::string* error) {
  const HRESULT hr = RegisterServer(registry, TessavoRegistration(program_path), error);
  if (FAILED(hr)) return hr;
  const std::string lib = std::string(kTypeLibKey) + kTessavoLibId + "\\107.0";
  const bool ok =
      registry.SetString(Hive::kClassesRoot, lib, "", kTessavoLibHelp) &&
      registry.SetString(Hive::kClassesRoot, lib + "\\0\\linux", "", program_path) &&
      registry.SetString(Hive::kClassesRoot, std::string("CLSID\\") + kConnectorClsid + "\\TypeLib",
                         "", kTessavoLibId);
  if (!ok) {
    // A half-written registration is taken back as a whole. The null error pointer keeps this
    // message from being replaced by one from the removal.
    if (error != nullptr) *error = "cannot write the type library entries";
    (void)UnregisterTessavo(registry, nullptr);
    return E_FAIL;
  }
  return S_OK;
}

HRESULT UnregisterTessavo(Registry& registry, std::string* error) {
  const HRESULT hr = UnregisterServer(registry, TessavoRegistration(""), error);
  // The type library key may be absent already.
  (void)registry.DeleteKey(Hive::kClassesRoot, std::string(kTypeLibKey) + kTessavoLibId);
  // The result tells of the server entries alone; a failure to delete the library key does not
  // count.
  return hr;
}

int RunRegistrationCommand(const std::vector<std::string>& arguments) {
  std::string command_line;
  for (const std::string& argument : arguments) {
    if (!command_line.empty()) command_line += ' ';
    command_line += argument;
  }
  const ServerCommand command = ParseServerCommand(command_line);
  if (command == ServerCommand::kRun) return -1;
  Registry registry;
  std::string error;
  std::error_code ignored;
  const std::string self = std::filesystem::read_symlink("/proc/self/exe", ignored).string();
  const HRESULT hr = command == ServerCommand::kRegister ? RegisterTessavo(registry, self, &error)
                                                         : UnregisterTessavo(registry, &error);
  if (FAILED(hr)) {
    std::fprintf(stderr, "tessavo: %s\n", error.c_str());
    return 1;
  }
  return 0;
}

AutomationServer::AutomationServer(Connector* connector) : connector_(connector) {}

// A call queued by RunOnUi holds its serving thread until this thread runs it, so joining at once
// could wait for ever. New calls are refused first, then events are processed until Serve has
// returned. `server_` is set only after a successful Start, so the thread that sets `served_` does
// exist.
AutomationServer::~AutomationServer() {
  ui_accepts_ = false;
  if (server_ != nullptr) {
    server_->RequestStop();
    // Calls already handed to this thread are answered while serving ends.
    while (!served_) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (serving_.joinable()) serving_.join();
    if (window_lock_) server_->module().Unlock();
  }
}

bool AutomationServer::RunOnUi(const std::function<void()>& work) {
  if (!ui_accepts_) return false;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) return false;
  // A blocking queued call to the thread it comes from would deadlock, so work from the
  // user-interface thread runs directly. From other threads the call returns after the work is
  // done, which is why `work` can be captured by reference.
  if (QThread::currentThread() == app->thread()) {
    work();
    return true;
  }
  return QMetaObject::invokeMethod(app, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

bool AutomationServer::Start(std::string* error) {
  LocalServerConfig config;
  config.app_id = kTessavoAppId;
  config.app_name = kTessavoAppName;
  config.classes.push_back({ConnectorRegistration(), [this] {
                              return std::make_shared<ConnectorObject>(
                                  connector_, [this](const std::function<void()>& work) {
                                    return RunOnUi(work);
                                  });
                            }});
  server_ = std::make_unique<LocalServer>(std::move(config));
  HRESULT hr = server_->AcquireInstance(error);
  // S_FALSE is a success code, so it has to be caught before the SUCCEEDED test below, which would
  // go on to bind.
  if (hr == S_FALSE) {
    if (error != nullptr) *error = "another Tessavo serves the automation clients";
    server_.reset();
    return false;
  }
  if (SUCCEEDED(hr)) hr = server_->Bind(error);
  if (FAILED(hr)) {
    server_.reset();
    return false;
  }
  (void)server_->module().Lock();
  // The lock is taken before the serving thread starts, so the count covers the window from the
  // first client on.
  window_lock_ = true;
  serving_ = std::thread([this] {
    server_->Serve();
    served_ = true;
  });
  return true;
}

void AutomationServer::WindowClosed() {
  // The flag makes repeated calls harmless: the lock is given back once, here or in the
  // destructor.
  if (server_ != nullptr && window_lock_) {
    window_lock_ = false;
    (void)server_->module().Unlock();
  }
}

bool AutomationServer::ShouldQuit() const {
  // Without a started server this is true even while the window is open, so the caller has to
  // check the window first.
  return !window_lock_ && (server_ == nullptr || server_->module().LockCount() == 0);
}

}  // namespace mv
