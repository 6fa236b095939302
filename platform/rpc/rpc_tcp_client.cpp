/*
 * Makes blocking calls to a server over one non-blocking TCP socket: a request leaves as a length
 * word and its payload, and the reply is read before Call returns. Connect opens the socket and
 * exchanges hellos; CreateObject, Invoke and Release then go through Call, which closes the
 * connection when an exchange breaks. Calls use fd_, timed_out_ and next_call_ without a lock, so
 * they must not overlap; mutex_ guards the replacing of fd_ against Interrupt on another thread.
 */
#include "platform/rpc/rpc_tcp_client.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/byte_io.h"
#include "platform/ipv4_address.h"
#include "platform/listener.h"
#include "platform/mutex.h"

namespace mv {
RemoteObjectClient::RemoteObjectClient() = default;

RemoteObjectClient::~RemoteObjectClient() { Close(); }

void RemoteObjectClient::Close() {
  MutexLock lock(mutex_);
  fd_.reset();
}

// Signals wake_, which the waits of Connect and Call are given, and shuts the socket down instead
// of closing it: a thread still using the descriptor number must not find it reused for another
// file. The flag outlives Close, so a later Connect is refused too.
void RemoteObjectClient::Interrupt() {
  MutexLock lock(mutex_);
  if (interrupted_) return;
  interrupted_ = true;
  wake_.Signal();
  if (fd_.valid()) ::shutdown(fd_.get(), SHUT_RDWR);
}

// Takes mutex_ through Close, so it is called without that lock; Connect's interrupted branch,
// which holds it, sets the error itself.
HRESULT RemoteObjectClient::Fail(HRESULT hr, const std::string& text, std::string* error) {
  Close();
  if (error != nullptr) *error = text;
  return hr;
}

bool RemoteObjectClient::SendAll(const uint8_t* data, size_t size, IoDeadline deadline) {
  const IoResult r = mv::SendAll(fd_.get(), data, size, deadline, &wake_);
  timed_out_ = r.status == IoStatus::kTimedOut;
  return r.status == IoStatus::kDone;
}

bool RemoteObjectClient::RecvAll(uint8_t* data, size_t size, IoDeadline deadline) {
  const IoResult r = ReceiveExactly(fd_.get(), data, size, deadline, &wake_);
  timed_out_ = r.status == IoStatus::kTimedOut;
  return r.status == IoStatus::kDone;
}

HRESULT RemoteObjectClient::Connect(const std::string& host, uint16_t port,
                                    const std::string& bind_address, std::string* error) {
  Close();
  // Bounds the wait for the connection only. The hello gets a fresh deadline in Call, so with a
  // timeout of 5 s the two waits can add up to 10 s.
  const IoDeadline deadline = DeadlineAfter(timeout_);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(port);
  if (!ResolveIPv4(host, &remote.sin_addr)) return Fail(E_FAIL, "Unknown host '" + host + "'", error);
  in_addr local{};
  if (!bind_address.empty() && ::inet_pton(AF_INET, bind_address.c_str(), &local) != 1) {
    return Fail(E_FAIL, "Invalid local address '" + bind_address + "'", error);
  }
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket.valid()) return Fail(E_FAIL, std::string("socket: ") + std::strerror(errno), error);
  const int fd = socket.get();
  {
    // Checking the flag and publishing the socket under one lock leaves no gap: Interrupt either
    // finds fd_ to shut down or has set the flag seen here.
    MutexLock lock(mutex_);
    if (interrupted_) {
      if (error != nullptr) *error = "Interrupted";
      return RPC_E_DISCONNECTED;
    }
    fd_ = std::move(socket);
  }
  const int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  if (!bind_address.empty() && !BindIPv4(fd, bind_address, 0)) {
    return Fail(E_FAIL, "Cannot bind to " + bind_address + ": " + std::strerror(errno), error);
  }
  if (::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    if (errno != EINPROGRESS) {
      return Fail(E_FAIL, "Cannot connect to " + host + ": " + std::strerror(errno), error);
    }
    const IoStatus ready = WaitReady(fd, POLLOUT, deadline, &wake_);
    timed_out_ = ready == IoStatus::kTimedOut;
    if (ready != IoStatus::kDone) {
      return Fail(timed_out_ ? RPC_E_TIMEOUT : RPC_E_DISCONNECTED,
                  "No connection to " + host + (timed_out_ ? ": timed out" : ""), error);
    }
    // The socket also turns writable when the connect has failed; SO_ERROR tells the two outcomes
    // apart.
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) return Fail(E_FAIL, "Cannot connect to " + host + ": " + std::strerror(err), error);
  }
  RpcMessage hello;
  hello.kind = RpcKind::kHello;
  hello.version = kRpcProtocolVersion;
  const RpcMessage reply = Call(std::move(hello));
  // A refusal by the server is a valid reply, after which Call leaves the socket open; it is
  // closed here so that a failed Connect keeps no connection.
  if (FAILED(reply.hr)) {
    Close();
    if (error != nullptr) *error = reply.text.empty() ? HResultText(reply.hr) : reply.text;
    return reply.hr;
  }
  return S_OK;
}

RpcMessage RemoteObjectClient::Call(RpcMessage request) {
  RpcMessage reply;
  reply.kind = RpcKind::kReply;
  reply.hr = RPC_E_DISCONNECTED;
  reply.text = HResultText(RPC_E_DISCONNECTED);
  if (!fd_.valid()) return reply;
  const IoDeadline deadline = DeadlineAfter(timeout_);
  const bool hello = request.kind == RpcKind::kHello;
  if (!hello) request.id = next_call_++;
  std::vector<uint8_t> payload;
  std::string why;
  // A call the server could not read would end the connection: refused here.
  const HRESULT encoded = EncodeRpcMessage(request, max_frame_bytes_, &payload, &why);
  if (FAILED(encoded)) {
    reply.hr = encoded;
    reply.text = std::move(why);
    return reply;
  }
  const uint32_t size = static_cast<uint32_t>(payload.size());
  uint8_t header[4];
  PutU32(header, size);
  uint8_t length[4];
  std::vector<uint8_t> body;
  bool ok = SendAll(header, sizeof header, deadline) &&
            SendAll(payload.data(), payload.size(), deadline) &&
            RecvAll(length, sizeof length, deadline);
  if (ok) {
    const uint32_t n = GetU32(length);
    ok = n <= max_frame_bytes_;
    if (ok) {
      body.resize(n);
      ok = RecvAll(body.data(), body.size(), deadline);
    }
  }
  RpcMessage answer;
  const RpcKind expected = hello ? RpcKind::kHelloReply : RpcKind::kReply;
  // An answer carrying a failed hr is returned like any other and the connection stays usable;
  // only a wrong kind or id, or undecodable bytes, count as a broken exchange.
  if (ok && DecodeRpcMessage(body.data(), body.size(), &answer) && answer.kind == expected &&
      (hello || answer.id == request.id)) {
    return answer;
  }
  // The chain above stops at its first failure, so timed_out_ describes the last transfer tried.
  // An oversized or mismatched reply leaves it false and reports RPC_E_DISCONNECTED.
  if (timed_out_) {
    reply.hr = RPC_E_TIMEOUT;
    reply.text = "No answer in time";
  }
  // After a broken exchange a late reply could still arrive and be read as the next call's, so the
  // stream is given up.
  Close();
  return reply;
}

HRESULT RemoteObjectClient::CreateObject(const std::string& prog_id, uint32_t* handle,
                                         std::string* error) {
  RpcMessage request;
  request.kind = RpcKind::kCreateObject;
  request.text = prog_id;
  const RpcMessage reply = Call(std::move(request));
  if (FAILED(reply.hr)) {
    if (error != nullptr) *error = reply.text.empty() ? HResultText(reply.hr) : reply.text;
    return reply.hr;
  }
  if (reply.result.vt() != VT_UI4) return Fail(RPC_E_DISCONNECTED, "No object handle", error);
  *handle = reply.result.Ui4();
  return S_OK;
}

InvokeResult RemoteObjectClient::Invoke(uint32_t handle, DispId dispid, ArgumentList& args) {
  RpcMessage request;
  request.kind = RpcKind::kInvoke;
  request.handle = handle;
  request.dispid = dispid;
  request.args = args;
  RpcMessage reply = Call(std::move(request));
  InvokeResult result;
  result.hr = reply.hr;
  result.error_text = std::move(reply.text);
  result.value = std::move(reply.result);
  // Indexes come from the server: with two arguments, an out value for index 2 is dropped, as is
  // one for an argument not passed by reference.
  for (OutValue& out : reply.outs) {
    if (out.index < args.size() && args[out.index].by_ref) {
      args[out.index].value = std::move(out.value);
    }
  }
  return result;
}

HRESULT RemoteObjectClient::Release(uint32_t handle) {
  RpcMessage request;
  request.kind = RpcKind::kRelease;
  request.handle = handle;
  return Call(std::move(request)).hr;
}

bool RemoteObjectClient::CheckClosed() {
  if (!fd_.valid()) return true;
  // Asks without waiting. This holds only between calls, since during one the readable bytes could
  // be its reply.
  pollfd p{fd_.get(), POLLIN | POLLRDHUP, 0};
  if (::poll(&p, 1, 0) == 0) return false;
  // The server sends only replies: anything readable now is its end.
  Close();
  return true;
}

}  // namespace mv
