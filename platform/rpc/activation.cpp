#include "platform/rpc/activation.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <thread>

#include "platform/mutex.h"
#include "platform/registry.h"
#include "platform/rpc/activation_registry.h"
#include "platform/rpc/rpc_server.h"
#include "platform/rpc/rpc_server_connection.h"
#include "platform/rpc/rpc_socket.h"
#include "platform/rpc/rpc_start_refusal.h"
#include "platform/spawner.h"

namespace mv {
namespace {

// Connections of this process, one per server endpoint, shared by every
// object created there; dropped when their last object goes.
Mutex g_cache_mutex;
std::map<std::string, std::weak_ptr<ClientConnection>> g_connections;

std::shared_ptr<ClientConnection> Cached(const std::string& socket) {
  MutexLock lock(g_cache_mutex);
  auto it = g_connections.find(socket);
  if (it == g_connections.end()) return nullptr;
  std::shared_ptr<ClientConnection> c = it->second.lock();
  if (c && c->alive()) return c;
  g_connections.erase(it);
  return nullptr;
}

void Remember(const std::string& socket, const std::shared_ptr<ClientConnection>& c) {
  MutexLock lock(g_cache_mutex);
  g_connections[socket] = c;
}

void Forget(const std::string& socket) {
  MutexLock lock(g_cache_mutex);
  g_connections.erase(socket);
}

// Starts `program` detached from this process (its own session, reparented
// to init, standard streams on /dev/null) so that the server outlives its
// first client and never holds a client's pipes. Returns its process id, or
// -1 with `error` set.
pid_t StartDetached(const std::string& program, std::string* error) {
  SpawnOptions options;
  options.detached = true;
  options.in = options.out = options.err = ChildStream::Null();
  ChildProcess child;
  int err = 0;
  if (!Spawn({program, "-Embedding"}, options, &child, &err)) {
    if (error) *error = "Cannot start " + program + ": " + std::strerror(err);
    return -1;
  }
  return child.pid;
}

// Whether process `pid` still runs (a zombie no longer counts).
bool Running(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const size_t paren = line.rfind(')');
  return paren == std::string::npos || paren + 2 >= line.size() || line[paren + 2] != 'Z';
}

// Starts of a server program per activation: one, plus one for each
// predecessor that was just shutting down when the started one looked.
constexpr int kMaxStarts = 3;

struct Endpoint {
  std::string socket, start_lock, instance_lock, refusal, program;
};

// A connection to the server of `endpoint`, starting the server when none
// runs. Waits out a server that is shutting down.
HRESULT Connect(const Endpoint& endpoint, const ActivationOptions& options,
                std::shared_ptr<ClientConnection>* out, std::string* error) {
  if ((*out = Cached(endpoint.socket))) return S_OK;
  HRESULT hr = ClientConnection::Open(endpoint.socket, out, error);
  if (hr == S_OK) {
    Remember(endpoint.socket, *out);
    return S_OK;
  }
  if (FAILED(hr) && hr != kRpcServerStopping) return hr;

  FileLock start_lock;
  hr = AcquireFileLock(&start_lock, endpoint.start_lock, true, error);
  if (FAILED(hr)) return hr;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(options.start_timeout_ms);
  pid_t server = -1;
  int starts = 0;
  auto pause = std::chrono::milliseconds(2);
  for (;;) {
    hr = ClientConnection::Open(endpoint.socket, out, error);
    if (hr == S_OK) {
      Remember(endpoint.socket, *out);
      return S_OK;
    }
    if (FAILED(hr) && hr != kRpcServerStopping) return hr;
    // Nobody serves, or the server is on its way out: (re)start one. A
    // started server that ended without serving is started again, as its
    // predecessor may have been mid-shutdown when it looked.
    if (server < 0 || !Running(server)) {
      // A started program that refused to serve said why; starting it again
      // would only meet the same refusal.
      HRESULT refused = S_OK;
      std::string reason;
      if (server >= 0 && ReadStartRefusal(endpoint.refusal, &refused, &reason)) {
        if (error) *error = reason;
        return refused;
      }
      if (starts == kMaxStarts) {
        if (error) *error = endpoint.program + " ended without serving";
        return CO_E_SERVER_EXEC_FAILURE;
      }
      ++starts;
      // A refusal left by an earlier start is no news for this one.
      (void)::unlink(endpoint.refusal.c_str());
      server = StartDetached(endpoint.program, error);
      if (server < 0) return CO_E_SERVER_EXEC_FAILURE;
    }
    if (std::chrono::steady_clock::now() >= deadline) break;
    // The server announces itself by creating its socket; poll for it.
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  if (error) *error = endpoint.program + " did not start serving in time";
  return CO_E_SERVER_EXEC_FAILURE;
}

}  // namespace

HRESULT CreateObject(const std::string& prog_id, std::shared_ptr<RemoteObject>* object,
                     std::string* error, const ActivationOptions& options) {
  if (!object) return E_POINTER;
  const std::string home = options.home.empty() ? SuiteHome() : options.home;
  const Registry registry(home);
  ClassLocation location;
  HRESULT hr = FindClass(registry, prog_id, &location, error);
  if (FAILED(hr)) return hr;
  std::string run_dir;
  hr = EnsureRunDirectory(home, &run_dir, error);
  if (FAILED(hr)) return hr;
  Endpoint endpoint;
  endpoint.program = location.program_path;
  if (!EndpointPaths(run_dir, location.app_id, &endpoint.socket, &endpoint.start_lock,
                     &endpoint.instance_lock)) {
    if (error) *error = "Invalid server identity \"" + location.app_id + "\" for " + prog_id;
    return REGDB_E_CLASSNOTREG;
  }
  endpoint.refusal = StartRefusalPath(run_dir, location.app_id);
  // A connection may break, or its server begin to shut down, between
  // connecting and creating; then the next attempt meets a fresh server.
  for (int attempt = 0;; ++attempt) {
    std::shared_ptr<ClientConnection> connection;
    hr = Connect(endpoint, options, &connection, error);
    if (FAILED(hr)) return hr;
    hr = connection->CreateObject(prog_id, object, error);
    if ((hr != kRpcServerStopping && hr != RPC_E_DISCONNECTED) || attempt == 3) return hr;
    Forget(endpoint.socket);
  }
}

}  // namespace mv
