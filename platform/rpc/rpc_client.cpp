#include "platform/rpc/rpc_client.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <bit>
#include <chrono>
#include <optional>
#include <vector>

#include "platform/byte_io.h"
#include "platform/mutex.h"
#include "platform/rpc/rpc_calling_thread.h"
#include "platform/rpc/rpc_server_connection.h"
#include "platform/rpc/rpc_sink_dispatcher.h"
#include "platform/rpc/rpc_socket.h"
#include "platform/safe_array.h"
#include "platform/socket_io.h"

namespace mv {
namespace {

// How long a call waits for its reply before its thread's sinks
// acknowledge the events they hold (see SinkDispatcher). A reply that comes
// at once leaves the server's window of posted events in force.
constexpr auto kPatience = std::chrono::milliseconds(20);

// Above this a connection's send buffer is given back after its frame.
constexpr size_t kKeptSendBytes = 1u << 20;

// Messages of handled events a connection keeps for the reader to decode
// into (see ClientConnection::Recycle).
constexpr size_t kKeptSpareMessages = 8;

// How long a client waits for a server's greeting. A server answers it at
// once; a longer silence means the server is stuck.
constexpr int kHelloTimeoutSeconds = 10;

void SetReceiveTimeout(int fd, int seconds) {
  timeval tv{seconds, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
}

// The connection whose reader runs on this thread, if any.
thread_local const ClientConnection* t_reading = nullptr;

RpcMessage FailedReply(HRESULT hr, std::string text) {
  RpcMessage reply;
  reply.kind = RpcKind::kReply;
  reply.hr = hr;
  reply.text = std::move(text);
  return reply;
}

}  // namespace

HRESULT ClientConnection::Open(const std::string& socket_path,
                               std::shared_ptr<ClientConnection>* out, std::string* error) {
  int raw_fd = -1;
  HRESULT hr = ConnectTo(socket_path, &raw_fd, error);
  if (hr != S_OK) return hr;
  UniqueFd fd(raw_fd);
  RpcMessage hello;
  hello.kind = RpcKind::kHello;
  hello.version = kRpcProtocolVersion;
  SetReceiveTimeout(fd.get(), kHelloTimeoutSeconds);
  std::vector<uint8_t> payload;
  RpcMessage reply;
  std::vector<uint8_t> greeting;
  if (EncodeRpcMessage(hello, kMaxFrameBytes, &greeting, nullptr) != S_OK ||
      !WriteFrame(fd.get(), greeting) ||
      ReadFrame(fd.get(), &payload) != FrameStatus::kOk ||
      !DecodeRpcMessage(payload.data(), payload.size(), &reply) ||
      reply.kind != RpcKind::kHelloReply) {
    // A server that closes on a greeting is going away: start afresh.
    if (error) *error = "The server closed the connection";
    return kRpcServerStopping;
  }
  if (FAILED(reply.hr)) {
    if (error) *error = reply.text;
    return reply.hr;
  }
  SetReceiveTimeout(fd.get(), 0);
  *out = std::shared_ptr<ClientConnection>(
      new ClientConnection(fd.release(), OffersSharedArrays(reply.text)),
      &ClientConnection::Destroy);
  return S_OK;
}

ClientConnection::ClientConnection(int fd, bool server_shares_arrays)
    : fd_(fd), frames_(fd_.get(), kMaxFrameBytes), server_shares_arrays_(server_shares_arrays) {}

void ClientConnection::Destroy(ClientConnection* connection) {
  if (!connection->OnReaderThread()) {
    delete connection;
    return;
  }
  // A handler run inline by an executor dropped the last reference; the
  // reader loop that called it is still on this stack. Close now so the
  // loop ends and nothing waits on this connection, and let ReaderMain free
  // it. Calls are failed before the sinks are stopped: a handler on another
  // thread may be waiting for a reply that this thread would have read.
  connection->orphaned_ = true;
  ::shutdown(connection->fd_.get(), SHUT_RDWR);
  {
    MutexLock lock(connection->mutex_);
    connection->FailCallsLocked();
  }
  connection->StopSinks();
}

ClientConnection::~ClientConnection() {
  StopSinks();
  ::shutdown(fd_.get(), SHUT_RDWR);
  if (reader_.joinable()) {
    // Deleted by ReaderMain on the reader thread itself: nothing to wait for.
    if (reader_.get_id() == std::this_thread::get_id()) {
      reader_.detach();
    } else {
      reader_.join();
    }
  }
}

void ClientConnection::ReaderMain() {
  // AddSink stores reader_ under mutex_; taking it once orders that store
  // before the destructor may read reader_ on this thread.
  { MutexLock lock(mutex_); }
  t_reading = this;
  ReadLoop();
  t_reading = nullptr;
  if (orphaned_) delete this;
}

bool ClientConnection::OnReaderThread() const { return t_reading == this; }

void ClientConnection::StopSinks() {
  std::map<uint32_t, std::shared_ptr<SinkDispatcher>> sinks;
  {
    MutexLock lock(mutex_);
    sinks.swap(sinks_);
  }
  for (auto& [id, sink] : sinks) sink->Stop();
}

void ClientConnection::FailCallsLocked() {
  alive_ = false;
  for (auto& [id, call] : calls_) {
    call->reply = FailedReply(RPC_E_DISCONNECTED, HResultText(RPC_E_DISCONNECTED));
    call->done = true;
  }
  replied_.NotifyAll();
}

bool ClientConnection::alive() {
  MutexLock lock(mutex_);
  if (alive_ && !reading_ && !reader_started_ && calls_.empty()) {
    // Nobody reads the socket, nor waits to (a waiting call reads what came
    // for it before it finds the end): a server that has gone has left the
    // end of the stream there (or an error) for a look ahead.
    uint8_t next;
    const ssize_t n = ::recv(fd_.get(), &next, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      ::shutdown(fd_.get(), SHUT_RDWR);
      FailCallsLocked();
    }
  }
  return alive_;
}

size_t ClientConnection::shared_area_bytes() const {
  MutexLock lock(area_mutex_);
  return area_ ? area_->size() : 0;
}

HRESULT ClientConnection::Send(const RpcMessage& message, std::string* why,
                               SharedArrayArea* area, int passed) {
  MutexLock lock(write_mutex_);
  // A call's large arrays are sent from the caller's memory, not copied
  // into the frame first.
  const HRESULT encoded =
      EncodeRpcMessage(message, kMaxFrameBytes, &send_buffer_, &send_pieces_, why);
  if (FAILED(encoded)) return encoded;
  bool written;
  if (area != nullptr && !send_pieces_.empty() &&
      PutSharedInvoke(send_pieces_, area, &shared_head_)) {
    // The head, then the rest of the invoke's payload as one piece behind it.
    const ByteWriter::Piece rest{shared_head_.size(), send_buffer_};
    written = WriteFrame(fd_.get(), shared_head_, {&rest, 1}, -1);
  } else if (passed >= 0) {
    written = WriteFrameWithDescriptor(fd_.get(), send_buffer_, passed);
  } else {
    written = WriteFrame(fd_.get(), send_buffer_, send_pieces_, -1);
  }
  send_pieces_.clear();
  // A buffer grown for one large call is not kept for the small ones.
  if (send_buffer_.capacity() > kKeptSendBytes) std::vector<uint8_t>().swap(send_buffer_);
  // The reader ends and fails every waiting call.
  if (!written) ::shutdown(fd_.get(), SHUT_RDWR);
  return S_OK;
}

void ClientConnection::SendAcks(std::span<const EventAck> acks) {
  if (acks.empty()) return;
  MutexLock lock(write_mutex_);
  // The frames lie one after another in the send buffer, each its length
  // word and its payload, and leave in one write.
  send_buffer_.clear();
  RpcMessage ack;
  ack.kind = RpcKind::kEventAck;
  std::vector<uint8_t> payload;
  for (const EventAck& a : acks) {
    ack.id = a.id;
    ack.hr = a.hr;
    if (EncodeRpcMessage(ack, kMaxFrameBytes, &payload, nullptr) != S_OK) continue;  // cannot fail
    uint8_t length[4];
    PutU32(length, static_cast<uint32_t>(payload.size()));
    send_buffer_.insert(send_buffer_.end(), length, length + sizeof length);
    send_buffer_.insert(send_buffer_.end(), payload.begin(), payload.end());
  }
  if (SendAll(fd_.get(), send_buffer_.data(), send_buffer_.size(), kNoDeadline).status !=
      IoStatus::kDone) {
    ::shutdown(fd_.get(), SHUT_RDWR);  // the reader ends and fails every waiting call
  }
}

void ClientConnection::Recycle(RpcMessage message) {
  MutexLock lock(spare_mutex_);
  if (spares_.size() < kKeptSpareMessages) spares_.push_back(std::move(message));
}

RpcMessage ClientConnection::SpareMessage() {
  MutexLock lock(spare_mutex_);
  if (spares_.empty()) return RpcMessage{};
  RpcMessage m = std::move(spares_.back());
  spares_.pop_back();
  return m;
}

namespace {

// The bytes of the arrays of numbers among `args` that the encoder leaves
// out of the frame (see EncodeRpcMessage): what a shared area must hold.
size_t LargeArrayBytes(const ArgumentList& args) {
  size_t bytes = 0;
  for (const Argument& a : args) {
    if (!a.value.IsArray()) continue;
    const SafeArray& array = a.value.Array();
    if (array.ElementType() == VT_BSTR || array.ElementType() == VT_VARIANT) continue;
    const size_t size = array.ElementCount() * array.ElementSize();
    if (size >= kMinReferredBytes) bytes += size;
  }
  return bytes;
}

// An area for arrays of `bytes`, with room for larger calls to come.
size_t AreaBytesFor(size_t bytes) {
  constexpr size_t kMinAreaBytes = 1u << 20;
  return std::min<size_t>(std::max(kMinAreaBytes, std::bit_ceil(bytes)), kMaxFrameBytes);
}

}  // namespace

SharedArrayArea* ClientConnection::ClaimArea(const RpcMessage& request) {
  if (!server_shares_arrays_ || request.kind != RpcKind::kInvoke) return nullptr;
  const size_t bytes = LargeArrayBytes(request.args);
  if (bytes < kMinSharedArrayBytes || bytes > kMaxFrameBytes) return nullptr;
  {
    MutexLock lock(area_mutex_);
    if (area_busy_ || area_refused_) return nullptr;
    area_busy_ = true;
    if (area_ && area_->size() >= bytes) return area_.get();
  }
  // The server maps a new area before it reads the call's frame; the one
  // before goes (no call is writing it: this call holds the claim).
  std::unique_ptr<SharedArrayArea> fresh = SharedArrayArea::Create(AreaBytesFor(bytes), nullptr);
  HRESULT offered = E_FAIL;
  if (fresh) {
    RpcMessage offer;
    offer.kind = RpcKind::kShareArrays;
    offer.bytes = static_cast<uint32_t>(fresh->size());
    offered = Exchange(offer, nullptr, fresh->fd()).hr;
  }
  MutexLock lock(area_mutex_);
  if (FAILED(offered)) {
    area_refused_ = true;
    area_busy_ = false;
    return nullptr;
  }
  area_ = std::move(fresh);
  return area_.get();
}

void ClientConnection::ReleaseArea(SharedArrayArea* area) {
  if (area == nullptr) return;
  MutexLock lock(area_mutex_);
  area_busy_ = false;
}

RpcMessage ClientConnection::Call(RpcMessage& request) {
  SharedArrayArea* area = OnReaderThread() ? nullptr : ClaimArea(request);
  RpcMessage reply = Exchange(request, area, -1);
  ReleaseArea(area);
  return reply;
}

RpcMessage ClientConnection::Exchange(RpcMessage& request, SharedArrayArea* area, int passed) {
  const bool on_reader = OnReaderThread();
  const bool one_way =
      on_reader && (request.kind == RpcKind::kRelease || request.kind == RpcKind::kUnadvise);
  if (on_reader && !one_way) {
    return FailedReply(kRpcCallOnReaderThread,
                       "A call cannot be made from an event handler that runs on the "
                       "connection's reader thread");
  }
  PendingCall pending;
  {
    MutexLock lock(mutex_);
    if (!alive_) return FailedReply(RPC_E_DISCONNECTED, HResultText(RPC_E_DISCONNECTED));
    request.id = next_call_++;
    if (!one_way) calls_[request.id] = &pending;
  }
  // A call the server could not read is refused here: the connection and
  // the caller's objects stay. A failed write breaks the connection, which
  // answers the waiting call; a one-way message's object goes with the
  // connection all the same.
  std::string why;
  const HRESULT encoded = Send(request, &why, area, passed);
  if (FAILED(encoded)) {
    MutexLock lock(mutex_);
    calls_.erase(request.id);
    return FailedReply(encoded, std::move(why));
  }
  if (one_way) {
    // Its reply finds no waiting call and is dropped.
    return FailedReply(S_OK, std::string());
  }
  // A thread that runs handlers waits for its reply as below, so that its
  // sinks can answer their events once it has waited a while.
  const bool runs_handlers = CallingThread::Current()->HomesSinks();
  MutexLock lock(mutex_);
  if (runs_handlers) StartReaderLocked();
  // Nobody reads the socket before the first sink is advised, nor while
  // another caller reads for a while: the call then reads its reply itself.
  const auto may_read = [&]() REQUIRES(mutex_) { return !reading_ && !reader_started_; };
  const auto go_on = [&]() REQUIRES(mutex_) { return pending.done || may_read(); };
  const auto patience_ends = std::chrono::steady_clock::now() + kPatience;
  std::optional<ReplyWait> waiting;
  while (!pending.done) {
    if (may_read()) {
      reading_ = true;
      lock.Unlock();
      ReadForCall(pending);
      lock.Lock();
      reading_ = false;
      replied_.NotifyAll();  // another caller, or the reader thread, reads on
      continue;
    }
    if (waiting) {
      replied_.Wait(mutex_, go_on);
      continue;
    }
    const auto left = patience_ends - std::chrono::steady_clock::now();
    if (left > left.zero() && replied_.WaitFor(mutex_, left, go_on)) continue;
    // The server may be waiting for room to post events that this very
    // thread holds: from now on the posted events of the sinks whose
    // handlers it runs are acknowledged as they come (they run once the
    // call has returned).
    lock.Unlock();
    waiting.emplace();
    lock.Lock();
  }
  calls_.erase(request.id);
  return std::move(pending.reply);
}

void ClientConnection::ReadForCall(const PendingCall& pending) {
  for (;;) {
    RpcMessage m;
    if (frames_.Next(&frame_) != FrameStatus::kOk ||
        !DecodeRpcMessage(frame_.data(), frame_.size(), &m)) {
      break;
    }
    if (m.kind == RpcKind::kReply) {
      MutexLock lock(mutex_);
      DeliverLocked(m);
      if (pending.done) return;
      continue;
    }
    if (m.kind != RpcKind::kEvent && m.kind != RpcKind::kPostedEvent) break;  // a server sends nothing else
    {
      // A handler must not run on a waiting caller: the reader thread,
      // started with the sink, takes the event and the reading over.
      MutexLock lock(mutex_);
      if (sinks_.count(m.sink) != 0) {
        handed_.emplace_back(std::move(m), frame_.size());
        return;
      }
    }
    const EventAck ack{m.id, CONNECT_E_NOCONNECTION};
    SendAcks({&ack, 1});
  }
  ::shutdown(fd_.get(), SHUT_RDWR);
  MutexLock lock(mutex_);
  FailCallsLocked();
}

void ClientConnection::DeliverLocked(RpcMessage& reply) {
  auto it = calls_.find(reply.id);
  if (it == calls_.end()) return;
  it->second->reply = std::move(reply);
  it->second->done = true;
  replied_.NotifyAll();
}

bool ClientConnection::Dispatch(RpcMessage& m, size_t bytes,
                                std::vector<std::shared_ptr<SinkDispatcher>>* unwoken) {
  if (m.kind == RpcKind::kReply) {
    MutexLock lock(mutex_);
    DeliverLocked(m);
    return true;
  }
  if (m.kind != RpcKind::kEvent && m.kind != RpcKind::kPostedEvent) return false;  // a server sends nothing else
  std::shared_ptr<SinkDispatcher> sink;
  {
    MutexLock lock(mutex_);
    auto it = sinks_.find(m.sink);
    if (it != sinks_.end()) sink = it->second;
  }
  if (sink) {
    sink->Post(std::move(m), bytes, /*wake=*/false);
    if (std::find(unwoken->begin(), unwoken->end(), sink) == unwoken->end()) {
      unwoken->push_back(std::move(sink));
    }
  } else {
    const EventAck ack{m.id, CONNECT_E_NOCONNECTION};
    SendAcks({&ack, 1});
  }
  return true;
}

void ClientConnection::ReadLoop() {
  std::vector<std::pair<RpcMessage, size_t>> handed;
  {
    MutexLock lock(mutex_);
    replied_.Wait(mutex_, [this]() REQUIRES(mutex_) { return !reading_; });
    reading_ = true;  // for good: callers wait for their replies from now on
    handed.swap(handed_);
  }
  // Sinks given events whose thread has not been woken for them yet: it is
  // once nothing more has arrived on the socket (or kMaxHeldAcks events
  // came meanwhile), so the events the server wrote together cost their
  // sink's thread one wake-up, and the server one write of their acks.
  std::vector<std::shared_ptr<SinkDispatcher>> unwoken;
  size_t unwoken_events = 0;
  const auto wake = [&unwoken, &unwoken_events] {
    for (const std::shared_ptr<SinkDispatcher>& sink : unwoken) sink->Wake();
    unwoken.clear();
    unwoken_events = 0;
  };
  bool ok = true;
  for (auto& [m, bytes] : handed) ok = ok && Dispatch(m, bytes, &unwoken);
  handed.clear();
  wake();
  while (ok && frames_.Next(&frame_) == FrameStatus::kOk) {
    // An event is decoded into the arrays of one handled before.
    RpcMessage m = SpareMessage();
    ok = DecodeRpcMessage(frame_.data(), frame_.size(), &m) &&
         Dispatch(m, frame_.size(), &unwoken);
    if (++unwoken_events >= kMaxHeldAcks || !frames_.MoreArrived()) wake();
  }
  wake();
  ::shutdown(fd_.get(), SHUT_RDWR);
  MutexLock lock(mutex_);
  FailCallsLocked();
}

uint32_t ClientConnection::AddSink(std::shared_ptr<SinkDispatcher> sink) {
  MutexLock lock(mutex_);
  const uint32_t id = next_sink_++;
  sinks_[id] = std::move(sink);
  // Events may come from now on: a thread of the connection reads them.
  StartReaderLocked();
  return id;
}

void ClientConnection::StartReaderLocked() {
  if (reader_started_) return;
  reader_started_ = true;
  reader_ = std::thread([this] { ReaderMain(); });
}

void ClientConnection::RemoveSink(uint32_t sink) {
  MutexLock lock(mutex_);
  sinks_.erase(sink);
}

HRESULT ClientConnection::CreateObject(const std::string& prog_id,
                                       std::shared_ptr<RemoteObject>* object, std::string* error) {
  RpcMessage request;
  request.kind = RpcKind::kCreateObject;
  request.text = prog_id;
  RpcMessage reply = Call(request);
  if (FAILED(reply.hr)) {
    if (error) *error = reply.text;
    return reply.hr;
  }
  *object = std::make_shared<RemoteObject>(shared_from_this(), reply.result.Ui4());
  return S_OK;
}

RemoteObject::~RemoteObject() { Release(); }

void RemoteObject::Release() {
  std::map<uint32_t, Advised> advised;
  std::map<SinkDispatcher*, std::shared_ptr<SinkDispatcher>> retired;
  {
    MutexLock lock(mutex_);
    if (released_) return;
    released_ = true;
    // An Advise whose reply is outstanding undoes itself before the release
    // is sent, so the server never subscribes a released object. On the
    // reader thread no reply could arrive meanwhile.
    if (!connection_->OnReaderThread()) {
      advise_done_.Wait(mutex_, [this]() REQUIRES(mutex_) { return advising_ == 0; });
    }
    advised.swap(advised_);
    retired.swap(retired_);
  }
  for (auto& [raw, dispatcher] : retired) dispatcher->Stop();
  for (auto& [cookie, a] : advised) a.dispatcher->MarkStopped();
  RpcMessage request;
  request.kind = RpcKind::kRelease;
  request.handle = handle_;
  connection_->Call(request);
  for (auto& [cookie, a] : advised) {
    connection_->RemoveSink(a.sink);
    a.dispatcher->Stop();
  }
}

InvokeResult RemoteObject::Invoke(DispId dispid, ArgumentList& args) {
  InvokeResult result;
  {
    MutexLock lock(mutex_);
    if (released_) {
      result.hr = RPC_E_DISCONNECTED;
      result.error_text = HResultText(RPC_E_DISCONNECTED);
      return result;
    }
  }
  RpcMessage request;
  request.kind = RpcKind::kInvoke;
  request.handle = handle_;
  request.dispid = dispid;
  // The arguments travel from the caller's list itself, not from a copy: a
  // batch of values is encoded straight from its arrays.
  request.args = std::move(args);
  struct GiveBack {
    ArgumentList& to;
    ArgumentList& from;
    ~GiveBack() { to = std::move(from); }
  };
  RpcMessage reply;
  {
    GiveBack give_back{args, request.args};
    reply = connection_->Call(request);
  }
  result.hr = reply.hr;
  result.error_text = std::move(reply.text);
  result.value = std::move(reply.result);
  for (OutValue& out : reply.outs) {
    if (out.index < args.size() && args[out.index].by_ref) args[out.index].value = std::move(out.value);
  }
  return result;
}

HRESULT RemoteObject::Advise(EventHandler handler, uint32_t* cookie, EventExecutor executor) {
  if (!handler || !cookie) return E_POINTER;
  {
    MutexLock lock(mutex_);
    if (released_) return RPC_E_DISCONNECTED;
    ++advising_;
  }
  // However Advise ends, a Release waiting for it may go on afterwards.
  struct InFlight {
    RemoteObject* object;
    ~InFlight() {
      MutexLock lock(object->mutex_);
      --object->advising_;
      object->advise_done_.NotifyAll();
    }
  } in_flight{this};
  auto dispatcher = std::make_shared<SinkDispatcher>(connection_, std::move(handler),
                                                     std::move(executor));
  dispatcher->Start();
  // The sink is known before the server can raise its first event.
  const uint32_t sink = connection_->AddSink(dispatcher);
  RpcMessage request;
  request.kind = RpcKind::kAdvise;
  request.handle = handle_;
  request.sink = sink;
  RpcMessage reply = connection_->Call(request);
  HRESULT hr = reply.hr;
  const uint32_t new_cookie = SUCCEEDED(hr) ? reply.result.Ui4() : 0;
  if (SUCCEEDED(hr)) {
    MutexLock lock(mutex_);
    if (!released_) {
      advised_[new_cookie] = Advised{sink, std::move(dispatcher)};
      *cookie = new_cookie;
      return S_OK;
    }
  }
  if (SUCCEEDED(hr)) {
    // Release began meanwhile and waits until the server has dropped this
    // subscription again.
    dispatcher->MarkStopped();
    RpcMessage undo;
    undo.kind = RpcKind::kUnadvise;
    undo.handle = handle_;
    undo.sink = sink;
    undo.cookie = new_cookie;
    connection_->Call(undo);
    hr = RPC_E_DISCONNECTED;
  }
  connection_->RemoveSink(sink);
  dispatcher->Stop();
  return hr;
}

HRESULT RemoteObject::Unadvise(uint32_t cookie) {
  Advised a;
  {
    MutexLock lock(mutex_);
    auto it = advised_.find(cookie);
    if (it == advised_.end()) return CONNECT_E_NOCONNECTION;
    a = std::move(it->second);
    advised_.erase(it);
    retired_[a.dispatcher.get()] = a.dispatcher;
  }
  a.dispatcher->MarkStopped();
  RpcMessage request;
  request.kind = RpcKind::kUnadvise;
  request.handle = handle_;
  request.sink = a.sink;
  request.cookie = cookie;
  const RpcMessage reply = connection_->Call(request);
  connection_->RemoveSink(a.sink);
  if (a.dispatcher->Stop()) {
    MutexLock lock(mutex_);
    retired_.erase(a.dispatcher.get());
  }
  return reply.hr == RPC_E_DISCONNECTED ? S_OK : reply.hr;
}

}  // namespace mv
