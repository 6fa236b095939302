#ifndef MV_PLATFORM_RPC_RPC_TCP_SERVER_H_
#define MV_PLATFORM_RPC_RPC_TCP_SERVER_H_

#include <netinet/in.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/mutex.h"
#include "platform/rpc/connection_set.h"
#include "platform/rpc/rpc_call_pool.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/rpc/rpc_module.h"
#include "platform/socket_io.h"
#include "platform/unique_fd.h"

namespace mv {

class ServerConnection;

// A class that other hosts may create: its ProgIDs and a factory that gets
// the dotted IPv4 address of the connecting host (null when it cannot make
// the object).
struct RemoteServedClass {
  std::string prog_id;
  std::string version_independent_prog_id;
  std::function<std::shared_ptr<DispatchObject>(const std::string& peer_address)> factory;
};

struct RemoteObjectServerConfig {
  std::string bind_address;  // dotted IPv4 address to listen on; empty: every address
  uint16_t port = 0;         // 0: a free port of the system's choosing
  std::vector<RemoteServedClass> classes;
  // Whether a connection from this dotted address is served; asked once per
  // connection as it is accepted (a refused one is closed at once, before
  // its hello). Required: without it nobody is served.
  std::function<bool(const std::string& address)> admit;
  // Connections beyond this are closed as soon as they are accepted.
  size_t max_connections = 64;
  // Largest frame read from a client; a larger one ends its connection.
  uint32_t max_frame_bytes = 1u << 20;
  // A connection that sends nothing for this long, or does not take a
  // reply for this long, is closed (0: never).
  uint32_t idle_timeout_ms = 20000;
};

// The endpoint through which servers on other hosts create objects here:
// the frames and messages of the local server transport
// (doc/local_server_protocol.md) over TCP. Unlike the local endpoint it
// checks no user id: a connection is kept only when `admit` accepts its
// address, only the listed classes can be created, calls of one connection
// run one at a time on its reader thread, and frames are capped at
// `max_frame_bytes`. Objects created here hold no lock of the local server:
// other hosts do not keep a server alive.
//
// A listener that cannot be opened is tried again every 500 ms. Thread-safe.
class RemoteObjectServer {
 public:
  static constexpr std::chrono::milliseconds kListenRetry{500};
  // The wait after an accept() that failed for want of descriptors or memory.
  static constexpr std::chrono::milliseconds kAcceptRetry{50};

  explicit RemoteObjectServer(RemoteObjectServerConfig config);
  // Stops serving and releases every object.
  ~RemoteObjectServer();
  RemoteObjectServer(const RemoteObjectServer&) = delete;
  RemoteObjectServer& operator=(const RemoteObjectServer&) = delete;

  // Tries to listen at once, then starts the accepting thread.
  void Start();
  // Closes the listener and every connection (releasing their objects)
  // and joins every thread. Idempotent.
  void Stop();

  // Waits up to `deadline` until the listener is open; its port, or 0.
  uint16_t WaitListening(std::chrono::milliseconds deadline);
  // Connections being served now.
  size_t connection_count();

 private:
  bool OpenListener();
  void AcceptLoop();
  // Serves the accepted connection `fd` (a sockaddr_in peer) or closes it.
  void Serve(UniqueFd fd, const sockaddr_in& peer);
  [[nodiscard]] HRESULT Create(const std::string& address, const std::string& prog_id,
                 std::shared_ptr<DispatchObject>* object) const;

  const RemoteObjectServerConfig config_;
  LocalServerModule module_;
  std::unique_ptr<CallPool> pool_;
  WakeUp wake_;          // raised to end the accepting thread's wait
  UniqueFd listen_fd_;   // accepting thread only, once started
  std::thread acceptor_;

  Mutex mutex_;
  CondVar listening_changed_;
  bool stopped_ GUARDED_BY(mutex_) = false;
  uint16_t listening_port_ GUARDED_BY(mutex_) = 0;
  ConnectionSet connections_;
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_TCP_SERVER_H_
