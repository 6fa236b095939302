#ifndef MV_PLATFORM_RPC_RPC_SERVER_H_
#define MV_PLATFORM_RPC_RPC_SERVER_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/rpc/activation_registry.h"
#include "platform/rpc/connection_set.h"
#include "platform/rpc/rpc_call_pool.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/rpc/rpc_module.h"
#include "platform/rpc/rpc_socket.h"
#include "platform/unique_fd.h"

namespace mv {

class ServerConnection;

// A class the server creates on request: its registration and the factory
// that makes one object per client request (nullptr or a failure when it
// cannot).
struct ServedClass {
  ClassRegistration registration;
  std::function<std::shared_ptr<DispatchObject>()> factory;
};

// What a local server serves and how long it stays idle.
struct LocalServerConfig {
  std::string app_id;    // names the endpoint: <home>/run/<app_id>.sock
  std::string app_name;  // "Valdock"
  std::vector<ServedClass> classes;
  uint64_t idle_ms = 5000;
  std::string home;       // empty: SuiteHome()
  Clock* clock = nullptr;  // nullptr: the system clock
  // Clients served at once; a further one is answered with E_OUTOFMEMORY in
  // its hello reply and closed.
  size_t max_connections = 128;
  // Per connection: the hello deadline, the reply deadline and the share of
  // the call pool (see ConnectionPolicy).
  uint32_t hello_timeout_ms = 10000;
  uint32_t reply_timeout_ms = 10000;
  size_t max_running_calls = 64;
};

// The path of the socket and of the two lock files of server `app_id` in
// `run_dir`. False when `app_id` is unfit for a file name.
[[nodiscard]] bool EndpointPaths(const std::string& run_dir, const std::string& app_id,
                                 std::string* socket, std::string* start_lock,
                                 std::string* instance_lock);

// The serving side of a local server: one instance per process. Bind takes
// the instance lock (one server per identity and user) and announces the
// endpoint; Serve accepts clients until the module has been idle for the
// idle time, then withdraws the endpoint, drops every connection and
// returns. Clients connecting during the shutdown are refused, so they start
// a fresh server.
class LocalServer {
 public:
  explicit LocalServer(LocalServerConfig config);
  // Stops serving if still serving and joins every thread.
  ~LocalServer();
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  // Takes the instance lock, waiting while an earlier server of the same
  // identity is still shutting down. S_FALSE (nothing bound) when another
  // server of this identity is serving now.
  [[nodiscard]] HRESULT AcquireInstance(std::string* error);
  // Creates the listening endpoint; clients can connect from here on.
  // Requires AcquireInstance.
  [[nodiscard]] HRESULT Bind(std::string* error);
  // Accepts and serves clients until idle shutdown or RequestStop.
  void Serve();
  // Makes Serve return soon (tests, signals).
  void RequestStop();

  LocalServerModule& module() { return module_; }

 private:
  void AcceptLoop();
  // Answers a client beyond the connection cap; closing it is the caller's.
  void Refuse(int fd);
  // Waits up to `ms` or until StopAccepting; true when stopping.
  bool WaitForStop(int ms);
  // Withdraws the endpoint (unless a successor's replaced it), ends the
  // acceptor and joins it. Idempotent; never from the acceptor itself.
  void StopAccepting();
  [[nodiscard]] HRESULT CreateObject(const std::string& prog_id,
                                     std::shared_ptr<DispatchObject>* object);

  LocalServerConfig config_;
  LocalServerModule module_;
  std::string socket_path_, start_lock_path_, instance_lock_path_;
  FileLock instance_lock_;
  UniqueFd listen_fd_;
  ino_t socket_inode_ = 0;
  std::thread acceptor_;
  Mutex mutex_;
  CondVar stop_accepting_;
  bool accepting_stopped_ GUARDED_BY(mutex_) = false;
  ConnectionSet connections_;
  std::unique_ptr<CallPool> pool_;
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_SERVER_H_
