#ifndef MV_PLATFORM_RPC_RPC_TCP_CLIENT_H_
#define MV_PLATFORM_RPC_RPC_TCP_CLIENT_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/hresult.h"
#include "platform/mutex.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/rpc/rpc_message.h"
#include "platform/socket_io.h"
#include "platform/unique_fd.h"

namespace mv {

// HRESULT of a call that got no reply within the client's timeout.
inline constexpr HRESULT RPC_E_TIMEOUT = static_cast<HRESULT>(0x8001011Fu);

// A client of a RemoteObjectServer on another host, for one thread: it
// connects, creates objects, calls their methods and releases them, one
// call at a time, each step waiting at most the timeout. It takes no
// events. Any failure of the connection (refused, broken, timed out, a
// reply that does not fit) closes it; the caller connects again.
//
// Interrupt() may be called from any other thread: it ends a wait in
// progress at once and refuses every later Connect, so a thread that is
// stopping is never held up by an unreachable host.
class RemoteObjectClient {
 public:
  RemoteObjectClient();
  // Closes the connection (objects die with it on the server's side).
  ~RemoteObjectClient();
  RemoteObjectClient(const RemoteObjectClient&) = delete;
  RemoteObjectClient& operator=(const RemoteObjectClient&) = delete;

  // How long each connect or call may take (default 20 s), and the largest
  // reply frame taken (default 1 MiB).
  void SetTimeout(std::chrono::milliseconds timeout) { timeout_ = timeout; }
  void SetMaxFrameBytes(uint32_t bytes) { max_frame_bytes_ = bytes; }

  // Connects to `host` (dotted IPv4 address or host name) on `port`, from
  // `bind_address` (empty: any), and greets the server. S_OK, or a failure
  // with `error` telling why (E_ACCESSDENIED when the server refuses this
  // host, RPC_E_TIMEOUT, RPC_E_DISCONNECTED after Interrupt or when the
  // connection breaks, E_FAIL when it cannot be made).
  [[nodiscard]] HRESULT Connect(const std::string& host, uint16_t port,
                                const std::string& bind_address, std::string* error);
  // Creates an object of `prog_id`; its handle in `handle`.
  [[nodiscard]] HRESULT CreateObject(const std::string& prog_id, uint32_t* handle,
                                     std::string* error);
  // Calls method `dispid` of object `handle`; by-reference arguments are
  // replaced by the values returned. RPC_E_DISCONNECTED without a
  // connection.
  InvokeResult Invoke(uint32_t handle, DispId dispid, ArgumentList& args);
  // Releases object `handle`.
  [[nodiscard]] HRESULT Release(uint32_t handle);
  void Close();

  bool connected() const { return fd_.valid(); }
  // Whether the server has closed the connection (or sent what nobody
  // asked for); looks without waiting and closes a dead connection.
  bool CheckClosed();
  // Thread-safe; see the class comment.
  void Interrupt();

 private:
  // Sends `request` with the next call id and reads its reply. Closes the
  // connection on any failure and returns the failure in the reply's hr.
  RpcMessage Call(RpcMessage request);
  // Move `size` bytes within `deadline`; false on a failure, a timeout
  // (`timed_out_` set) or an interrupt.
  [[nodiscard]] bool SendAll(const uint8_t* data, size_t size, IoDeadline deadline);
  bool RecvAll(uint8_t* data, size_t size, IoDeadline deadline);
  [[nodiscard]] HRESULT Fail(HRESULT hr, const std::string& text, std::string* error);

  std::chrono::milliseconds timeout_{20000};
  uint32_t max_frame_bytes_ = 1u << 20;
  uint32_t next_call_ = 1;
  bool timed_out_ = false;
  WakeUp wake_;  // raised by Interrupt

  Mutex mutex_;         // guards fd_'s closing against Interrupt
  UniqueFd fd_;              // written under mutex_, read by the owning thread
  bool interrupted_ GUARDED_BY(mutex_) = false;
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_TCP_CLIENT_H_
