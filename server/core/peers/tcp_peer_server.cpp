#include "server/core/peers/tcp_peer_server.h"

#include <algorithm>
#include <cctype>

#include "platform/mutex.h"
#include "server/core/diagnostics/diagnostic_log.h"

namespace mv {
namespace {

bool IsTestCommand(const std::array<char, 4>& command) {
  static constexpr char kTest[] = "test";
  for (int i = 0; i < 4; ++i) {
    if (std::tolower(static_cast<unsigned char>(command[i])) != kTest[i]) return false;
  }
  return true;
}

}  // namespace

TcpPeerServer::TcpPeerServer(const Clock& clock, Config config, Dispatcher dispatcher,
                             std::function<void()> round_hook)
    : clock_(clock),
      config_(std::move(config)),
      dispatch_(std::move(dispatcher)),
      round_hook_(std::move(round_hook)) {}

TcpPeerServer::~TcpPeerServer() { Stop(); }

void TcpPeerServer::Start() {
  if (thread_.joinable()) return;
  {
    MutexLock lock(mutex_);
    stop_ = false;
  }
  // The first attempt is made at once, so the server listens before its
  // own links start knocking at the other PCs.
  thread_ = std::thread([this, listener = OpenListener()]() mutable {
    ServerLoop(std::move(listener));
  });
}

void TcpPeerServer::Stop() {
  {
    MutexLock lock(mutex_);
    stop_ = true;
  }
  changed_.NotifyAll();
  if (thread_.joinable()) thread_.join();
}

void TcpPeerServer::SetParameters(uint16_t port, uint32_t timeout_ms, uint32_t delay_ms) {
  MutexLock lock(mutex_);
  pending_ = std::make_tuple(port, timeout_ms, delay_ms);
}

uint16_t TcpPeerServer::WaitListening(std::chrono::milliseconds deadline) {
  MutexLock lock(mutex_);
  changed_.WaitFor(mutex_, deadline, [this]() REQUIRES(mutex_) { return listening_port_ != 0; });
  return listening_port_;
}

size_t TcpPeerServer::connection_count() const {
  MutexLock lock(mutex_);
  return connection_count_;
}

void TcpPeerServer::ServeConnection(Connection& c) {
  const bool bound_before = c.origin.pc != 0;
  TcpReceived r;
  while (c.socket->Receive(&r)) {
    if (r.is_command) {
      static constexpr uint8_t kOk[] = {'O', 'K', '!', 0};
      if (IsTestCommand(r.command)) c.socket->QueueMessage(kOk);
    } else {
      dispatch_(r.body, &c.origin);
      if (!bound_before && c.origin.pc != 0 && c.bound_order == 0) c.bound_order = ++bound_count_;
    }
  }
}

void TcpPeerServer::DropReplacedConnections(std::vector<Connection>& connections) {
  // Each PC speaks through one connection: the one that introduced itself
  // last. Older ones of the same PC (a link that was replaced, or
  // connections claiming its name to hold the slots) are closed.
  std::map<uint32_t, uint64_t> newest;
  for (const Connection& c : connections) {
    if (c.origin.pc == 0) continue;
    uint64_t& order = newest[c.origin.pc];
    order = std::max(order, c.bound_order);
  }
  std::erase_if(connections, [&](const Connection& c) {
    if (c.origin.pc == 0 || c.bound_order == newest[c.origin.pc]) return false;
    LogLine("%08X S PC %u connected again: older connection from '%s' closed",
            c.socket->identity(), c.origin.pc, c.origin.address.c_str());
    return true;
  });
}

void TcpPeerServer::Take(std::unique_ptr<CVXSocket> accepted, std::vector<Connection>& connections,
                         std::map<std::string, bool>& verdicts) {
  const std::string& address = accepted->peer_address();
  if (config_.admit) {
    auto verdict = verdicts.find(address);
    if (verdict == verdicts.end()) {
      verdict = verdicts.emplace(address, config_.admit(address)).first;
    }
    // Not a configured peer: closed as it goes out of scope, before it
    // holds a slot or sends a byte.
    if (!verdict->second) return;
  }
  if (connections.size() >= config_.max_connections) {
    auto unbound = std::find_if(connections.begin(), connections.end(),
                                [](const Connection& c) { return c.origin.pc == 0; });
    if (unbound == connections.end()) {
      LogLine("%08X S Too many connections: '%s' refused", accepted->identity(), address.c_str());
      return;
    }
    // The oldest connection that never introduced itself makes room: a
    // configured peer's link introduces itself as soon as it connects.
    LogLine("%08X S Too many connections: '%s' dropped", unbound->socket->identity(),
            unbound->origin.address.c_str());
    connections.erase(unbound);
  }
  PeerOrigin origin{address, 0};
  connections.push_back(Connection{std::move(accepted), std::move(origin)});
}

std::unique_ptr<CVXSocket> TcpPeerServer::OpenListener() {
  auto listener = std::make_unique<CVXSocket>(clock_);
  listener->SetParameters(config_.port, config_.timeout_ms, config_.delay_ms);
  listener->SetBindAddress(config_.bind_address);
  listener->SetMaxBufferedBytes(config_.max_buffered_bytes);
  if (!listener->Listen()) return nullptr;
  MutexLock lock(mutex_);
  listening_port_ = listener->local_port();
  changed_.NotifyAll();
  return listener;
}

void TcpPeerServer::ServerLoop(std::unique_ptr<CVXSocket> listener) {
  std::vector<Connection> connections;
  for (;;) {
    std::optional<std::tuple<uint16_t, uint32_t, uint32_t>> pending;
    {
      MutexLock lock(mutex_);
      if (stop_) break;
      pending.swap(pending_);
    }
    if (!listener) listener = OpenListener();
    if (!listener) {
      MutexLock lock(mutex_);
      changed_.WaitFor(mutex_, kListenRetry, [this]() REQUIRES(mutex_) { return stop_; });
      continue;
    }
    if (pending) {
      const auto [port, timeout, delay] = *pending;
      // The listener keeps its port; new connections take the new timing.
      listener->SetParameters(listener->port(), timeout, delay);
      for (Connection& c : connections) c.socket->SetParameters(port, timeout, delay);
    }
    std::map<std::string, bool> verdicts;
    while (std::unique_ptr<CVXSocket> accepted = listener->Accept()) {
      Take(std::move(accepted), connections, verdicts);
    }
    for (size_t i = 0; i < connections.size();) {
      ServeConnection(connections[i]);
      if (!connections[i].socket->Pump()) {
        connections.erase(connections.begin() + static_cast<ptrdiff_t>(i));
      } else {
        ++i;
      }
    }
    // Messages that arrived during the pump are handed on in this round.
    for (Connection& c : connections) ServeConnection(c);
    DropReplacedConnections(connections);
    {
      MutexLock lock(mutex_);
      connection_count_ = connections.size();
    }
    if (round_hook_) round_hook_();
    MutexLock lock(mutex_);
    changed_.WaitFor(mutex_, kRound, [this]() REQUIRES(mutex_) { return stop_; });
  }
  MutexLock lock(mutex_);
  listening_port_ = 0;
  connection_count_ = 0;
}

}  // namespace mv
