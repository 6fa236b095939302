#include "platform/rpc/rpc_tcp_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cctype>
#include <limits>

#include "platform/clock.h"
#include "platform/mutex.h"
#include "platform/rpc/rpc_server_connection.h"

namespace mv {
namespace {

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string PeerAddressOf(int fd) {
  sockaddr_in sa{};
  socklen_t len = sizeof sa;
  char text[INET_ADDRSTRLEN] = {};
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0 || sa.sin_family != AF_INET ||
      ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text) == nullptr) {
    return "";
  }
  return text;
}

void SetTimeouts(int fd, uint32_t ms) {
  if (ms == 0) return;
  timeval tv{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

RemoteObjectServer::RemoteObjectServer(RemoteObjectServerConfig config)
    : config_(std::move(config)),
      // Never waited on: it only refuses new objects once suspended, which
      // this endpoint never is.
      module_(SystemClock::Instance(), std::numeric_limits<uint64_t>::max()),
      pool_(std::make_unique<CallPool>()) {
  if (::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

RemoteObjectServer::~RemoteObjectServer() {
  Stop();
  pool_.reset();
  for (int fd : wake_) {
    if (fd >= 0) ::close(fd);
  }
}

bool RemoteObjectServer::OpenListener() {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(config_.port);
  sa.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!config_.bind_address.empty() &&
      ::inet_pton(AF_INET, config_.bind_address.c_str(), &sa.sin_addr) != 1) {
    return false;
  }
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  socklen_t len = sizeof sa;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
    ::close(fd);
    return false;
  }
  listen_fd_ = fd;
  MutexLock lock(mutex_);
  listening_port_ = ntohs(sa.sin_port);
  listening_changed_.NotifyAll();
  return true;
}

void RemoteObjectServer::Start() {
  {
    MutexLock lock(mutex_);
    if (acceptor_.joinable() || stopped_) return;
  }
  OpenListener();
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

void RemoteObjectServer::Stop() {
  {
    MutexLock lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
  if (acceptor_.joinable()) acceptor_.join();
  if (listen_fd_ >= 0) ::close(listen_fd_);
  listen_fd_ = -1;
  std::vector<std::shared_ptr<ServerConnection>> connections;
  {
    MutexLock lock(mutex_);
    connections.swap(connections_);
    listening_port_ = 0;
  }
  for (auto& c : connections) c->Shutdown();
  for (auto& c : connections) c->Join();
}

uint16_t RemoteObjectServer::WaitListening(std::chrono::milliseconds deadline) {
  MutexLock lock(mutex_);
  const auto settled = [this]() REQUIRES(mutex_) { return listening_port_ != 0 || stopped_; };
  listening_changed_.WaitFor(mutex_, deadline, settled);
  return listening_port_;
}

size_t RemoteObjectServer::connection_count() {
  MutexLock lock(mutex_);
  PruneLocked();
  return connections_.size();
}

void RemoteObjectServer::PruneLocked() {
  for (auto it = connections_.begin(); it != connections_.end();) {
    if ((*it)->finished()) {
      (*it)->Join();
      it = connections_.erase(it);
    } else {
      ++it;
    }
  }
}

void RemoteObjectServer::AcceptLoop() {
  for (;;) {
    {
      MutexLock lock(mutex_);
      if (stopped_) return;
    }
    if (listen_fd_ < 0 && !OpenListener()) {
      pollfd wake{wake_[0], POLLIN, 0};
      ::poll(&wake, 1, static_cast<int>(kListenRetry.count()));
      continue;
    }
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR) return;
    if (fds[1].revents != 0) return;
    if ((fds[0].revents & POLLIN) == 0) continue;
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0) {
      Serve(fd);
    } else if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) {
      // Out of descriptors or memory: the connection stays pending and
      // would wake the poll at once. Wait a round, then try again.
      pollfd wake{wake_[0], POLLIN, 0};
      ::poll(&wake, 1, static_cast<int>(kAcceptRetry.count()));
    }
  }
}

void RemoteObjectServer::Serve(int fd) {
  // A host that is not served is closed before it takes a slot, a thread
  // or a byte of memory.
  const std::string address = PeerAddressOf(fd);
  if (address.empty() || !config_.admit || !config_.admit(address)) {
    ::close(fd);
    return;
  }
  MutexLock lock(mutex_);
  PruneLocked();
  if (connections_.size() >= config_.max_connections) {
    ::close(fd);
    return;
  }
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  SetTimeouts(fd, config_.idle_timeout_ms);
  ConnectionPolicy policy;
  policy.admit = [](int, std::string*) { return S_OK; };
  policy.max_frame_bytes = config_.max_frame_bytes;
  policy.serial_calls = true;
  policy.hello_timeout_ms = config_.idle_timeout_ms;
  policy.reply_timeout_ms = config_.idle_timeout_ms;
  auto connection = std::make_shared<ServerConnection>(
      fd, module_, *pool_,
      [this, address](const std::string& prog_id, std::shared_ptr<DispatchObject>* object) {
        return Create(address, prog_id, object);
      },
      std::move(policy));
  connections_.push_back(connection);
  connection->Start();
}

HRESULT RemoteObjectServer::Create(const std::string& address, const std::string& prog_id,
                                   std::shared_ptr<DispatchObject>* object) const {
  for (const RemoteServedClass& c : config_.classes) {
    if (SameText(c.prog_id, prog_id) ||
        (!c.version_independent_prog_id.empty() &&
         SameText(c.version_independent_prog_id, prog_id))) {
      *object = c.factory ? c.factory(address) : nullptr;
      return *object ? S_OK : E_OUTOFMEMORY;
    }
  }
  return REGDB_E_CLASSNOTREG;
}

}  // namespace mv
