/*
 * Accepts TCP connections on one thread and hands each admitted one to a ServerConnection, whose
 * objects come from the configured class list. Start makes a first attempt at the listener and
 * launches AcceptLoop, which reopens a missing listener, waits for a connection or for wake_, and
 * passes what it accepts to Serve. Stop sets stopped_, raises wake_ and joins that thread before
 * closing the connections, so the thread cannot add one behind CloseAll. mutex_ covers the stop
 * flag and the published port, but not listen_fd_, which belongs to the accepting thread while it
 * runs.
 */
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
#include "platform/listener.h"
#include "platform/mutex.h"
#include "platform/rpc/rpc_server_connection.h"

namespace mv {
namespace {

bool SameText(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The casts matter: tolower is undefined for negative values other than EOF, and a plain char
    // above 0x7F may be negative.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::string AddressText(const sockaddr_in& sa) {
  char text[INET_ADDRSTRLEN] = {};
  if (sa.sin_family != AF_INET || ::inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text) == nullptr) {
    return "";
  }
  return text;
}

void SetTimeouts(int fd, uint32_t ms) {
  if (ms == 0) return;
  // Whole seconds and the remainder in microseconds: 20500 ms becomes 20 s and 500000 us. Zero
  // returned earlier, leaving the socket without a time limit.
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
      pool_(std::make_unique<CallPool>()),
      connections_(config_.max_connections) {}

RemoteObjectServer::~RemoteObjectServer() {
  Stop();
  // The connections were handed *pool_, so the pool goes only after Stop has closed them.
  pool_.reset();
}

bool RemoteObjectServer::OpenListener() {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return false;
  const int on = 1;
  ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  // The port is read back from the socket because a configured port of 0 lets the system choose. A
  // failed bind or listen also gives 0, and the local descriptor then closes on return.
  const uint16_t port = BindIPv4(fd.get(), config_.bind_address, config_.port) &&
                                ::listen(fd.get(), 16) == 0
                            ? LocalPortOf(fd.get())
                            : 0;
  if (port == 0) return false;
  listen_fd_ = std::move(fd);
  // The port is published last, so whoever WaitListening wakes finds a socket that is already
  // listening.
  MutexLock lock(mutex_);
  listening_port_ = port;
  listening_changed_.NotifyAll();
  return true;
}

void RemoteObjectServer::Start() {
  {
    // The lock covers only this check, since OpenListener takes mutex_ itself. A second Start, or
    // one after Stop, does nothing.
    MutexLock lock(mutex_);
    if (acceptor_.joinable() || stopped_) return;
  }
  // A failure here needs no handling: AcceptLoop finds listen_fd_ invalid and tries again.
  OpenListener();
  acceptor_ = std::thread([this] { AcceptLoop(); });
}

void RemoteObjectServer::Stop() {
  {
    MutexLock lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
  }
  wake_.Signal();
  // The join comes before listen_fd_ is reset because the thread may still be polling it. The port
  // is cleared after the join too, as OpenListener on that thread could otherwise publish a new
  // one.
  if (acceptor_.joinable()) acceptor_.join();
  listen_fd_.reset();
  {
    MutexLock lock(mutex_);
    listening_port_ = 0;
  }
  connections_.CloseAll();
}

uint16_t RemoteObjectServer::WaitListening(std::chrono::milliseconds deadline) {
  MutexLock lock(mutex_);
  const auto settled = [this]() REQUIRES(mutex_) { return listening_port_ != 0 || stopped_; };
  listening_changed_.WaitFor(mutex_, deadline, settled);
  return listening_port_;
}

size_t RemoteObjectServer::connection_count() { return connections_.size(); }

void RemoteObjectServer::AcceptLoop() {
  // Out of descriptors or memory, a connection stays pending and would wake
  // the poll at once: each failure waits a round before the next try.
  AcceptBackoff backoff(kAcceptRetry, kAcceptRetry);
  for (;;) {
    {
      MutexLock lock(mutex_);
      if (stopped_) return;
    }
    if (!listen_fd_.valid() && !OpenListener()) {
      // Without a listener only wake_ is watched, so kDone means a stop was signalled, while a
      // timeout leads to the next attempt.
      if (WaitReady(wake_.fd(), POLLIN, DeadlineAfter(kListenRetry), nullptr) == IoStatus::kDone) {
        return;  // woken: stopping
      }
      continue;
    }
    const IoStatus ready = WaitReady(listen_fd_.get(), POLLIN, kNoDeadline, &wake_);
    if (ready == IoStatus::kWoken || ready == IoStatus::kError) return;
    if (ready != IoStatus::kDone) continue;
    UniqueFd fd;
    sockaddr_in peer{};
    const AcceptStatus status = AcceptConnection(listen_fd_.get(), false, &fd, &peer);
    if (status == AcceptStatus::kAccepted) {
      Serve(std::move(fd), peer);
    } else if (status != AcceptStatus::kRetry) {
      if (WaitReady(wake_.fd(), POLLIN, DeadlineAfter(backoff.Next()), nullptr) ==
          IoStatus::kDone) {
        return;
      }
    }
  }
}

void RemoteObjectServer::Serve(UniqueFd fd, const sockaddr_in& peer) {
  // A host that is not served is closed before it takes a slot, a thread
  // or a byte of memory.
  const std::string address = AddressText(peer);
  // An unset admit refuses everyone, as does a peer whose address has no IPv4 text. Returning
  // destroys fd, which closes the connection.
  if (address.empty() || !config_.admit || !config_.admit(address)) return;
  // Only the accepting thread adds connections, so the room found here cannot be taken by another
  // before Add.
  if (!connections_.HasRoom()) return;
  const int on = 1;
  ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  SetTimeouts(fd.get(), config_.idle_timeout_ms);
  ConnectionPolicy policy;
  // The address was already judged above, so the connection's own admission check accepts
  // everything.
  policy.admit = [](int, std::string*) { return S_OK; };
  policy.max_frame_bytes = config_.max_frame_bytes;
  policy.serial_calls = true;
  policy.shared_arrays = false;  // another host's memory cannot be shared
  policy.hello_timeout_ms = config_.idle_timeout_ms;
  policy.reply_timeout_ms = config_.idle_timeout_ms;
  // The factory callback keeps its own copy of address, which outlives this call, but a bare this;
  // the connections therefore have to end before the server does, which the destructor's Stop sees
  // to.
  connections_.Add(std::make_shared<ServerConnection>(
      fd.release(), module_, *pool_,
      [this, address](const std::string& prog_id, std::shared_ptr<DispatchObject>* object) {
        return Create(address, prog_id, object);
      },
      std::move(policy)));
}

HRESULT RemoteObjectServer::Create(const std::string& address, const std::string& prog_id,
                                   std::shared_ptr<DispatchObject>* object) const {
  // The first match in list order wins, under either name. An empty version-independent name is
  // skipped, or a request for an empty ProgID would match it. A missing factory and one that
  // returns null both end as E_OUTOFMEMORY.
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
