#include "platform/rpc/rpc_server.h"

#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "platform/ascii.h"
#include "platform/listener.h"
#include "platform/mutex.h"
#include "platform/registry.h"
#include "platform/rpc/rpc_server_connection.h"

namespace mv {
namespace {

// The wait after an accept() that failed for want of descriptors, memory or
// buffers: doubled on each failure in a row, up to the second.
constexpr std::chrono::milliseconds kFirstAcceptBackoff{10};
constexpr std::chrono::milliseconds kMaxAcceptBackoff{1000};

}  // namespace

bool EndpointPaths(const std::string& run_dir, const std::string& app_id, std::string* socket,
                   std::string* start_lock, std::string* instance_lock) {
  if (app_id.empty() || app_id.size() > 64 || app_id[0] == '.') return false;
  for (char c : app_id) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '{' && c != '}' && c != '-' &&
        c != '_' && c != '.') {
      return false;
    }
  }
  const std::string base = run_dir + "/" + app_id;
  *socket = base + ".sock";
  *start_lock = base + ".start";
  *instance_lock = base + ".instance";
  return true;
}

LocalServer::LocalServer(LocalServerConfig config)
    : config_(std::move(config)),
      module_(config_.clock ? *config_.clock : SystemClock::Instance(), config_.idle_ms),
      connections_(config_.max_connections),
      pool_(std::make_unique<CallPool>()) {}

LocalServer::~LocalServer() {
  RequestStop();
  // A server bound but never served (its start failed after Bind) still has
  // its acceptor blocked in accept(): only closing the endpoint ends it.
  StopAccepting();
  connections_.CloseAll();
  pool_.reset();  // runs what is queued, then joins
}

HRESULT LocalServer::AcquireInstance(std::string* error) {
  std::string run_dir;
  const std::string home = config_.home.empty() ? SuiteHome() : config_.home;
  HRESULT hr = EnsureRunDirectory(home, &run_dir, error);
  if (FAILED(hr)) return hr;
  if (!EndpointPaths(run_dir, config_.app_id, &socket_path_, &start_lock_path_,
                     &instance_lock_path_)) {
    if (error) *error = "Invalid application identity \"" + config_.app_id + "\"";
    return E_INVALIDARG;
  }
  hr = AcquireFileLock(&instance_lock_, instance_lock_path_, false, error);
  if (hr != S_FALSE) return hr;
  // Held: either a server serves now, or one is shutting down and has
  // withdrawn its endpoint already; only the second is worth waiting for.
  int fd = -1;
  if (ConnectTo(socket_path_, &fd, nullptr) == S_OK) {
    (void)CloseFd(fd);  // only a probe: how it closes changes nothing
    if (error) *error = config_.app_name + " is running already";
    return S_FALSE;
  }
  return AcquireFileLock(&instance_lock_, instance_lock_path_, true, error);
}

HRESULT LocalServer::Bind(std::string* error) {
  if (!instance_lock_.held()) return E_UNEXPECTED;
  int listen_fd = -1;
  const HRESULT hr = ListenAt(socket_path_, &listen_fd, error);
  if (FAILED(hr)) return hr;
  listen_fd_.reset(listen_fd);
  struct stat st;
  if (::stat(socket_path_.c_str(), &st) == 0) socket_inode_ = st.st_ino;
  module_.RestartIdleTime();
  acceptor_ = std::thread([this] { AcceptLoop(); });
  return S_OK;
}

HRESULT LocalServer::CreateObject(const std::string& prog_id,
                                  std::shared_ptr<DispatchObject>* object) {
  for (const ServedClass& c : config_.classes) {
    if (EqualsNoCase(c.registration.prog_id, prog_id) ||
        (!c.registration.version_independent_prog_id.empty() &&
         EqualsNoCase(c.registration.version_independent_prog_id, prog_id))) {
      *object = c.factory ? c.factory() : nullptr;
      return *object ? S_OK : E_OUTOFMEMORY;
    }
  }
  return REGDB_E_CLASSNOTREG;
}

void LocalServer::AcceptLoop() {
  AcceptBackoff backoff(kFirstAcceptBackoff, kMaxAcceptBackoff);
  for (;;) {
    UniqueFd fd;
    const AcceptStatus status = AcceptConnection(listen_fd_.get(), false, &fd);
    if (status == AcceptStatus::kRetry) continue;
    if (status != AcceptStatus::kAccepted) {
      {
        MutexLock lock(mutex_);
        if (accepting_stopped_ || status == AcceptStatus::kClosed) return;
      }
      // Out of descriptors, memory or buffers: passing, and clients that
      // have gone give some back. Wait a little and go on.
      (void)connections_.HasRoom();
      if (WaitForStop(static_cast<int>(backoff.Next().count()))) return;
      continue;
    }
    backoff.Reset();
    if (!connections_.HasRoom()) {
      Refuse(fd.get());
      continue;
    }
    ConnectionPolicy policy;
    policy.hello_timeout_ms = config_.hello_timeout_ms;
    policy.reply_timeout_ms = config_.reply_timeout_ms;
    policy.max_running_calls = config_.max_running_calls;
    connections_.Add(std::make_shared<ServerConnection>(
        fd.release(), module_, *pool_,
        [this](const std::string& prog_id, std::shared_ptr<DispatchObject>* object) {
          return CreateObject(prog_id, object);
        },
        std::move(policy)));
  }
}

void LocalServer::Refuse(int fd) {
  // Answered at once, without waiting for the hello: the client reads the
  // reply after sending its hello. Never blocks the acceptor.
  RpcMessage reply;
  reply.kind = RpcKind::kHelloReply;
  reply.hr = E_OUTOFMEMORY;
  reply.text = "Too many connections to " + config_.app_name;
  std::vector<uint8_t> frame;
  if (EncodeRpcMessage(reply, kMaxFrameBytes, &frame, nullptr) != S_OK) return;
  (void)WriteFrame(fd, frame, 0);
}

bool LocalServer::WaitForStop(int ms) {
  MutexLock lock(mutex_);
  return stop_accepting_.WaitFor(mutex_, std::chrono::milliseconds(ms),
                                 [this]() REQUIRES(mutex_) { return accepting_stopped_; });
}

void LocalServer::StopAccepting() {
  // Withdraw the endpoint first, so a client arriving now starts a new
  // server instead of reaching this one; but never remove the endpoint of a
  // successor that has replaced ours.
  struct stat st;
  if (!socket_path_.empty() && ::stat(socket_path_.c_str(), &st) == 0 &&
      st.st_ino == socket_inode_) {
    ::unlink(socket_path_.c_str());
  }
  {
    MutexLock lock(mutex_);
    accepting_stopped_ = true;
  }
  stop_accepting_.NotifyAll();
  if (listen_fd_.valid()) ::shutdown(listen_fd_.get(), SHUT_RDWR);
  if (acceptor_.joinable()) acceptor_.join();
}

void LocalServer::Serve() {
  module_.WaitUntilIdle();
  StopAccepting();
  connections_.CloseAll();
}

void LocalServer::RequestStop() { module_.Stop(); }

}  // namespace mv
