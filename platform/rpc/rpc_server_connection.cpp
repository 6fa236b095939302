#include "platform/rpc/rpc_server_connection.h"

#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <exception>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/after_reply.h"
#include "platform/byte_io.h"
#include "platform/heap.h"
#include "platform/mutex.h"
#include "platform/rpc/rpc_socket.h"
#include "platform/rpc/shared_arrays.h"
#include "platform/socket_io.h"

namespace mv {

namespace {

// The reply to a call whose handling threw: the server goes on serving.
RpcMessage Fault(uint32_t id, std::string text) {
  RpcMessage reply;
  reply.kind = RpcKind::kReply;
  reply.id = id;
  reply.hr = RPC_E_SERVERFAULT;
  reply.text = std::move(text);
  return reply;
}

// The largest hello a client sends: its kind and version, with room to spare.
constexpr uint32_t kMaxHelloBytes = 64;
// Above this a connection's read or send buffer is given back after its frame.
constexpr size_t kKeptFrameBytes = 1u << 20;

timeval TimevalOf(uint32_t ms) {
  return timeval{static_cast<time_t>(ms / 1000), static_cast<suseconds_t>((ms % 1000) * 1000)};
}

}  // namespace

// The server's proxy of one advised client sink.
class RemoteEventSink final : public EventSink {
 public:
  RemoteEventSink(std::weak_ptr<ServerConnection> connection, uint32_t sink)
      : connection_(std::move(connection)), sink_(sink) {}

  HRESULT Invoke(DispId dispid, const ArgumentList& args) override {
    std::shared_ptr<ServerConnection> connection = connection_.lock();
    if (!connection) return RPC_E_DISCONNECTED;
    return connection->RaiseEvent(sink_, dispid, args);
  }

  void Post(DispId dispid, ArgumentList args, EventDone done) override {
    std::shared_ptr<ServerConnection> connection = connection_.lock();
    if (!connection) {
      if (done) done(RPC_E_DISCONNECTED);
      return;
    }
    connection->PostEvent(sink_, dispid, &args, std::move(done), false);
  }

  void PostKeeping(DispId dispid, ArgumentList* args, EventDone done) override {
    PostFrom(dispid, args, std::move(done), false);
  }

  void PostKeepingHeld(DispId dispid, ArgumentList* args, EventDone done) override {
    PostFrom(dispid, args, std::move(done), true);
  }

  void PostWrittenHeld(DispId dispid, const ArgumentBytes& args, EventDone done) override {
    std::shared_ptr<ServerConnection> connection = connection_.lock();
    if (!connection) {
      if (done) done(RPC_E_DISCONNECTED);
      return;
    }
    connection->PostWrittenEvent(sink_, dispid, args, std::move(done), true);
  }

  void FlushPosted() override {
    std::shared_ptr<ServerConnection> connection = connection_.lock();
    if (connection) connection->FlushEvents();
  }

 private:
  void PostFrom(DispId dispid, ArgumentList* args, EventDone done, bool hold) {
    std::shared_ptr<ServerConnection> connection = connection_.lock();
    if (!connection) {
      if (done) done(RPC_E_DISCONNECTED);
      return;
    }
    connection->PostEvent(sink_, dispid, args, std::move(done), hold);
  }

  const std::weak_ptr<ServerConnection> connection_;
  const uint32_t sink_;
};

// A created object with its module lock: the lock goes when the object does,
// which may be after the client released it while a call still runs.
struct ServerConnection::LiveObject {
  LiveObject(std::shared_ptr<DispatchObject> o, LocalServerModule& m) : object(std::move(o)), module(m) {}
  ~LiveObject() {
    object.reset();
    module.Unlock();
  }
  std::shared_ptr<DispatchObject> object;
  LocalServerModule& module;
};

ServerConnection::ServerConnection(int fd, LocalServerModule& module, CallPool& pool,
                                   ObjectFactory factory, ConnectionPolicy policy)
    : fd_(fd),
      module_(module),
      pool_(pool),
      factory_(std::move(factory)),
      policy_(std::move(policy)) {}

ServerConnection::~ServerConnection() {
  if (reader_.joinable()) {
    if (reader_.get_id() == std::this_thread::get_id()) {
      reader_.detach();
    } else {
      ::shutdown(fd_.get(), SHUT_RDWR);
      reader_.join();
    }
  }
}

void ServerConnection::Start() {
  reader_ = std::thread([self = shared_from_this()] { self->ReadLoop(); });
}

void ServerConnection::Shutdown() { Break(); }

void ServerConnection::Join() {
  if (reader_.joinable() && reader_.get_id() != std::this_thread::get_id()) reader_.join();
}

bool ServerConnection::finished() const {
  MutexLock lock(mutex_);
  return finished_;
}

int ServerConnection::WriteTimeoutMs() const {
  return policy_.reply_timeout_ms == 0 ? -1 : static_cast<int>(policy_.reply_timeout_ms);
}

bool ServerConnection::WriteFrames(std::span<const uint8_t> bytes) {
  return SendAll(fd_.get(), bytes.data(), bytes.size(),
                 DeadlineAfter(std::chrono::milliseconds(WriteTimeoutMs())))
             .status == IoStatus::kDone;
}

bool ServerConnection::WriteHeldLocked() {
  if (held_frames_.empty()) return true;
  const bool written = write_failed_ || WriteFrames(held_frames_);
  held_frames_.clear();
  if (held_frames_.capacity() > kKeptFrameBytes) std::vector<uint8_t>().swap(held_frames_);
  return written;
}

void ServerConnection::FlushEvents() {
  {
    MutexLock lock(write_mutex_);
    if (WriteHeldLocked()) return;
    write_failed_ = true;
  }
  Break();
}

HRESULT ServerConnection::Send(const RpcMessage& message, bool hold) {
  {
    MutexLock lock(write_mutex_);
    // A frame that goes behind the frames kept back is encoded right there.
    const bool behind = (hold || !held_frames_.empty()) && !write_failed_;
    const auto encode = [&](const RpcMessage& m, std::string* why) REQUIRES(write_mutex_) {
      return behind ? AppendRpcFrame(m, policy_.max_frame_bytes, &held_frames_, why)
                    : EncodeRpcMessage(m, policy_.max_frame_bytes, &send_buffer_, why);
    };
    std::string why;
    const HRESULT encoded = encode(message, &why);
    if (FAILED(encoded)) {
      if (message.kind != RpcKind::kReply) return encoded;
      // A result the client could not read: the call fails with the reason.
      RpcMessage failed;
      failed.kind = RpcKind::kReply;
      failed.id = message.id;
      failed.hr = encoded;
      failed.text = why;
      if (encode(failed, nullptr) != S_OK) return encoded;
    }
    if (write_failed_) {
      held_frames_.clear();
      return S_OK;
    }
    bool written;
    if (behind) {
      // Written with the frames kept back unless it may wait for more.
      written = (hold && held_frames_.size() < kMaxHeldEventBytes) || WriteHeldLocked();
    } else {
      written = WriteFrame(fd_.get(), send_buffer_, WriteTimeoutMs());
    }
    // A buffer grown for one large frame is not kept for the small ones.
    if (send_buffer_.capacity() > kKeptFrameBytes) std::vector<uint8_t>().swap(send_buffer_);
    if (written) return S_OK;
    // A client that cannot be written to in time is dropped; the reader then
    // ends and releases its objects. Later frames are not even tried, so no
    // other call waits here long.
    write_failed_ = true;
  }
  Break();
  return S_OK;
}

void ServerConnection::Break() {
  ::shutdown(fd_.get(), SHUT_RDWR);
  MutexLock lock(mutex_);
  broken_ = true;
  room_.NotifyAll();
  window_.NotifyAll();
}

bool ServerConnection::Greet() {
  std::string refusal;
  const HRESULT peer =
      policy_.admit ? policy_.admit(fd_.get(), &refusal) : CheckPeer(fd_.get(), &refusal);
  std::vector<uint8_t> payload;
  RpcMessage hello;
  // A client that connects and stays silent holds a thread: it gets the
  // hello time only. The socket's own timeout comes back afterwards.
  timeval before{};
  socklen_t before_len = sizeof before;
  const bool timed = policy_.hello_timeout_ms != 0 &&
                     ::getsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &before, &before_len) == 0;
  if (timed) {
    const timeval hello_time = TimevalOf(policy_.hello_timeout_ms);
    ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &hello_time, sizeof hello_time);
  }
  const bool greeted =
      ReadFrame(fd_.get(), &payload, std::min(policy_.max_frame_bytes, kMaxHelloBytes)) ==
          FrameStatus::kOk &&
      DecodeRpcMessage(payload.data(), payload.size(), &hello) && hello.kind == RpcKind::kHello;
  if (timed) ::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &before, sizeof before);
  if (!greeted) return false;
  RpcMessage reply;
  reply.kind = RpcKind::kHelloReply;
  if (FAILED(peer)) {
    reply.hr = peer;
    reply.text = refusal;
  } else if (hello.version != kRpcProtocolVersion) {
    reply.hr = E_NOTIMPL;
    reply.text = "Unsupported transport version " + std::to_string(hello.version);
  } else if (module_.suspended()) {
    reply.hr = kRpcServerStopping;
    reply.text = "The server is shutting down";
  } else if (policy_.shared_arrays) {
    reply.text = kSharedArraysOffer;  // clients that know no such word ignore it
  }
  (void)Send(reply);  // a hello reply is small enough to go out
  return SUCCEEDED(reply.hr);
}

void ServerConnection::ReadLoop() {
  if (Greet()) {
    std::vector<uint8_t> payload;
    // The client's area of shared arrays, and where a shared invoke's lie.
    std::unique_ptr<MappedArrayArea> area;
    std::vector<ByteWriter::Piece> pieces;
    // Each frame is decoded into the message before: a call run here leaves
    // its arguments' arrays for the next call's to be read into.
    RpcMessage m;
    FrameReader frames(fd_.get(), policy_.max_frame_bytes, policy_.shared_arrays);
    // What a call run here puts off (waking the threads that deliver its
    // values) is done once its reply has gone; when the client's next call
    // has come whole meanwhile and runs here too, once that call's reply has
    // gone as well. Back to back one wake-up then serves two calls, and a
    // call does not wait behind the wake-ups of the one before. Nothing put
    // off waits for a frame still coming, for any other message, or for more
    // than one further call.
    std::optional<AfterReply> after_reply;
    bool held_over = false;
    const auto run_put_off = [&] {
      after_reply.reset();
      held_over = false;
    };
    const auto next = [&] {
      if (after_reply && !frames.HasFrame()) run_put_off();
      return frames.Next(&payload) == FrameStatus::kOk;
    };
    while (next()) {
      const bool shared = policy_.shared_arrays && !payload.empty() &&
                          payload[0] == static_cast<uint8_t>(RpcKind::kSharedInvoke);
      if (shared) {
        // The arrays are copied out of the area as they are decoded, before
        // the call runs: the client writes the next call's there once this
        // one's reply has come.
        std::span<const uint8_t> rest;
        if (!area ||
            !SplitSharedInvoke(payload, area->bytes(), policy_.max_frame_bytes, &rest, &pieces) ||
            !DecodeRpcMessage(rest, pieces, &m) || m.kind != RpcKind::kInvoke) {
          break;  // protocol error
        }
      } else if (!DecodeRpcMessage(payload.data(), payload.size(), &m)) {
        break;  // protocol error
      }
      // A buffer grown for one large call is not kept for the small ones,
      // nor are its arrays.
      const bool large = payload.capacity() > kKeptFrameBytes;
      if (large) std::vector<uint8_t>().swap(payload);
      const bool where_read = RunsWhereRead(m);
      if (after_reply && !where_read) run_put_off();
      if (m.kind == RpcKind::kShareArrays) {
        TakeSharedArrays(m, frames.TakeDescriptor(), &area);
        continue;
      }
      if (m.kind == RpcKind::kEventAck) {
        Answers answers;
        {
          MutexLock lock(mutex_);
          auto it = events_.find(m.id);
          if (it != events_.end() && it->second.posted) {
            AnswerPosted(it, m.hr, &answers);
          } else if (it != events_.end()) {
            it->second.done = true;
            it->second.hr = m.hr;
            event_done_.NotifyAll();
          }
        }
        Give(answers);
        continue;
      }
      if (policy_.serial_calls || where_read) {
        if (!after_reply) after_reply.emplace();
        Handle(m);
        if (!where_read || held_over || !frames.FrameArrived()) {
          run_put_off();
        } else {
          held_over = true;
        }
        if (large) m = RpcMessage{};
        continue;
      }
      Schedule(std::exchange(m, RpcMessage{}));
    }
    run_put_off();
  }
  Break();
  ReleaseEverything();
  ReturnFreeMemory();
  MutexLock lock(mutex_);
  finished_ = true;
}

void ServerConnection::TakeSharedArrays(const RpcMessage& m, UniqueFd fd,
                                        std::unique_ptr<MappedArrayArea>* area) {
  RpcMessage reply;
  reply.kind = RpcKind::kReply;
  reply.id = m.id;
  if (!policy_.shared_arrays) {
    reply.hr = E_NOTIMPL;
    reply.text = "This server takes no shared arrays";
  } else {
    // A new area takes the place of the one before, whose calls are read.
    std::unique_ptr<MappedArrayArea> mapped;
    reply.hr = MappedArrayArea::Map(std::move(fd), m.bytes, policy_.max_frame_bytes, &mapped,
                                    &reply.text);
    if (SUCCEEDED(reply.hr)) *area = std::move(mapped);
  }
  (void)Send(reply);
}

bool ServerConnection::RunsWhereRead(const RpcMessage& m) {
  if (m.kind != RpcKind::kInvoke) return false;
  const std::shared_ptr<LiveObject> live = FindObject(m.handle);
  return live != nullptr && live->object->RunsWhereRead(m.dispid);
}

void ServerConnection::Schedule(RpcMessage m) {
  {
    MutexLock lock(mutex_);
    // Beyond the share and its waiting room the reader pauses: the client
    // then cannot send more than the server holds for it.
    room_.Wait(mutex_,
               [this]() REQUIRES(mutex_) { return broken_ || waiting_.size() < kMaxWaitingCalls; });
    if (broken_) return;
    if (running_ >= std::max<size_t>(policy_.max_running_calls, 1)) {
      waiting_.push_back(std::move(m));
      return;
    }
    ++running_;
  }
  pool_.Submit([self = shared_from_this(), m = std::move(m)]() mutable {
    self->RunCalls(std::move(m));
  });
}

void ServerConnection::RunCalls(RpcMessage m) {
  for (;;) {
    Handle(m);
    MutexLock lock(mutex_);
    if (broken_) waiting_.clear();  // nobody would read their replies
    if (waiting_.empty()) {
      --running_;
      room_.NotifyAll();
      return;
    }
    m = std::move(waiting_.front());
    waiting_.pop_front();
    room_.NotifyAll();
  }
}

void ServerConnection::ReleaseEverything() {
  std::map<uint32_t, std::shared_ptr<LiveObject>> objects;
  std::map<uint32_t, SinkEntry> sinks;
  std::deque<RpcMessage> waiting;
  Answers answers;
  {
    MutexLock lock(mutex_);
    closed_ = true;
    waiting.swap(waiting_);
    FailEvents(0, RPC_E_DISCONNECTED, &answers);
    objects.swap(objects_);
    sinks.swap(sinks_);
    window_.NotifyAll();
  }
  Give(answers);
  // Objects die outside the lock: their destructors may raise or unadvise.
  for (auto& [sink, entry] : sinks) {
    auto it = objects.find(entry.handle);
    if (it != objects.end() && entry.cookie != 0) it->second->object->Unadvise(entry.cookie);
  }
  sinks.clear();
  objects.clear();
}

void ServerConnection::FailEvents(uint32_t sink, HRESULT hr, Answers* answers) {
  for (auto it = events_.begin(); it != events_.end();) {
    PendingEvent& e = (it++)->second;
    if (e.done || (sink != 0 && e.sink != sink)) continue;
    if (e.posted) {
      AnswerPosted(std::prev(it), hr, answers);
    } else {
      e.done = true;
      e.hr = hr;
    }
  }
  event_done_.NotifyAll();
}

void ServerConnection::AnswerPosted(std::map<uint32_t, PendingEvent>::iterator it, HRESULT hr,
                                    Answers* answers) {
  auto sink = sinks_.find(it->second.sink);
  if (sink != sinks_.end() && sink->second.posted > 0) --sink->second.posted;
  if (it->second.on_done) answers->emplace_back(std::move(it->second.on_done), hr);
  events_.erase(it);
  window_.NotifyAll();
}

void ServerConnection::Give(Answers& answers) {
  for (auto& [done, hr] : answers) done(hr);
  answers.clear();
}

void ServerConnection::PostEvent(uint32_t sink, DispId dispid, ArgumentList* args,
                                 EventDone done, bool hold) {
  RpcMessage m;
  m.kind = RpcKind::kPostedEvent;
  m.sink = sink;
  m.dispid = dispid;
  m.args = std::move(*args);
  // The frame is written before PostEvent returns: the arguments go back.
  struct GiveBack {
    ArgumentList* to;
    RpcMessage& from;
    ~GiveBack() { *to = std::move(from.args); }
  } give_back{args, m};
  if (!EnterWindow(sink, std::move(done), &m.id)) return;
  const HRESULT sent = Send(m, hold);
  // A write that timed out broke the connection, which answers.
  if (FAILED(sent)) AnswerUnsent(m.id, sent);
}

void ServerConnection::PostWrittenEvent(uint32_t sink, DispId dispid, const ArgumentBytes& args,
                                        EventDone done, bool hold) {
  uint32_t id;
  if (!EnterWindow(sink, std::move(done), &id)) return;
  const HRESULT sent = SendPostedEvent(id, sink, dispid, args, hold);
  if (FAILED(sent)) AnswerUnsent(id, sent);
}

bool ServerConnection::EnterWindow(uint32_t sink, EventDone done, uint32_t* id) {
  HRESULT refused = S_OK;
  {
    MutexLock lock(mutex_);
    // The window bounds what one sink's client holds; a client that reads
    // no more ends with the frames that then cannot be written in time.
    const auto has_room = [&]() REQUIRES(mutex_) {
      auto it = sinks_.find(sink);
      return closed_ || broken_ || it == sinks_.end() || it->second.posted < kEventWindow;
    };
    if (!has_room()) {
      // The events kept back go before waiting: their acknowledgements make
      // the room.
      lock.Unlock();
      FlushEvents();
      lock.Lock();
      window_.Wait(mutex_, has_room);
    }
    auto it = sinks_.find(sink);
    if (closed_ || broken_) {
      refused = RPC_E_DISCONNECTED;
    } else if (it == sinks_.end()) {
      refused = CONNECT_E_NOCONNECTION;
    } else {
      ++it->second.posted;
      *id = next_event_++;
      PendingEvent& e = events_[*id];
      e.sink = sink;
      e.posted = true;
      e.on_done = std::move(done);
    }
  }
  if (SUCCEEDED(refused)) return true;
  if (done) done(refused);
  return false;
}

void ServerConnection::AnswerUnsent(uint32_t id, HRESULT hr) {
  Answers answers;
  {
    MutexLock lock(mutex_);
    auto it = events_.find(id);
    if (it != events_.end()) AnswerPosted(it, hr, &answers);
  }
  Give(answers);
}

HRESULT ServerConnection::SendPostedEvent(uint32_t id, uint32_t sink, DispId dispid,
                                          const ArgumentBytes& args, bool hold) {
  {
    MutexLock lock(write_mutex_);
    if (write_failed_) return S_OK;  // the break answers
    // Written behind the frames kept back, as Send writes a held frame.
    const HRESULT encoded = AppendPostedEventFrame(id, sink, dispid, args,
                                                   policy_.max_frame_bytes, &held_frames_, nullptr);
    if (FAILED(encoded)) return encoded;
    if ((hold && held_frames_.size() < kMaxHeldEventBytes) || WriteHeldLocked()) return S_OK;
    write_failed_ = true;
  }
  Break();
  return S_OK;
}

HRESULT ServerConnection::RaiseEvent(uint32_t sink, DispId dispid, const ArgumentList& args) {
  RpcMessage m;
  m.kind = RpcKind::kEvent;
  m.sink = sink;
  m.dispid = dispid;
  m.args = args;
  {
    MutexLock lock(mutex_);
    if (closed_) return RPC_E_DISCONNECTED;
    if (!sinks_.count(sink)) return CONNECT_E_NOCONNECTION;
    m.id = next_event_++;
    events_[m.id] = PendingEvent{sink, false, S_OK};
  }
  const HRESULT sent = Send(m);
  MutexLock lock(mutex_);
  if (FAILED(sent)) {
    events_.erase(m.id);
    return sent;
  }
  event_done_.Wait(mutex_, [&]() REQUIRES(mutex_) { return events_[m.id].done; });
  const HRESULT hr = events_[m.id].hr;
  events_.erase(m.id);
  return hr;
}

std::shared_ptr<ServerConnection::LiveObject> ServerConnection::FindObject(uint32_t handle) {
  MutexLock lock(mutex_);
  auto it = objects_.find(handle);
  return it == objects_.end() ? nullptr : it->second;
}

void ServerConnection::Handle(RpcMessage& m) {
  RpcMessage reply;
  reply.kind = RpcKind::kReply;
  reply.id = m.id;
  try {
    switch (m.kind) {
      case RpcKind::kCreateObject: HandleCreate(m, &reply); break;
      case RpcKind::kInvoke: HandleInvoke(m, &reply); break;
      case RpcKind::kRelease: HandleRelease(m, &reply); break;
      case RpcKind::kAdvise: HandleAdvise(m, &reply); break;
      case RpcKind::kUnadvise: HandleUnadvise(m, &reply); break;
      default:
        reply.hr = E_UNEXPECTED;
        reply.text = "Unexpected message";
        break;
    }
  } catch (const std::exception& e) {
    reply = Fault(m.id, e.what());
  } catch (...) {
    reply = Fault(m.id, HResultText(RPC_E_SERVERFAULT));
  }
  (void)Send(reply);  // a reply always goes out, if only as the reason it could not
}

void ServerConnection::HandleCreate(const RpcMessage& m, RpcMessage* reply) {
  if (!module_.LockForNewObject()) {
    reply->hr = kRpcServerStopping;
    reply->text = "The server is shutting down";
    return;
  }
  std::shared_ptr<DispatchObject> object;
  HRESULT hr = E_FAIL;
  try {
    hr = factory_(m.text, &object);
  } catch (...) {
    hr = E_OUTOFMEMORY;
  }
  if (FAILED(hr) || !object) {
    module_.Unlock();
    reply->hr = FAILED(hr) ? hr : E_FAIL;
    reply->text = "Cannot create " + m.text + ": " + HResultText(reply->hr);
    return;
  }
  auto live = std::make_shared<LiveObject>(std::move(object), module_);
  MutexLock lock(mutex_);
  if (closed_) {
    reply->hr = RPC_E_DISCONNECTED;
    return;  // `live` unlocks the module as it goes
  }
  const uint32_t handle = next_handle_++;
  objects_[handle] = std::move(live);
  reply->result = Variant(handle);
}

void ServerConnection::HandleInvoke(RpcMessage& m, RpcMessage* reply) {
  std::shared_ptr<LiveObject> live = FindObject(m.handle);
  if (!live) {
    reply->hr = RPC_E_DISCONNECTED;
    reply->text = HResultText(RPC_E_DISCONNECTED);
    return;
  }
  InvokeResult r = live->object->Invoke(m.dispid, m.args);
  reply->hr = r.hr;
  reply->text = std::move(r.error_text);
  reply->result = std::move(r.value);
  if (r.arguments_unchanged) return;
  for (uint32_t i = 0; i < m.args.size(); ++i) {
    if (m.args[i].by_ref) reply->outs.push_back(OutValue{i, std::move(m.args[i].value)});
  }
}

void ServerConnection::HandleRelease(const RpcMessage& m, RpcMessage* reply) {
  std::shared_ptr<LiveObject> live;
  std::vector<uint32_t> cookies;
  Answers answers;
  {
    MutexLock lock(mutex_);
    auto it = objects_.find(m.handle);
    if (it == objects_.end()) {
      reply->hr = RPC_E_DISCONNECTED;
      return;
    }
    live = std::move(it->second);
    objects_.erase(it);
    for (auto s = sinks_.begin(); s != sinks_.end();) {
      if (s->second.handle == m.handle) {
        if (s->second.cookie != 0) cookies.push_back(s->second.cookie);
        FailEvents(s->first, CONNECT_E_NOCONNECTION, &answers);
        s = sinks_.erase(s);
      } else {
        ++s;
      }
    }
  }
  Give(answers);
  for (uint32_t cookie : cookies) live->object->Unadvise(cookie);
}

void ServerConnection::HandleAdvise(const RpcMessage& m, RpcMessage* reply) {
  std::shared_ptr<LiveObject> live = FindObject(m.handle);
  if (!live) {
    reply->hr = RPC_E_DISCONNECTED;
    return;
  }
  // The proxy raises under the client's own sink number, which the client
  // chose and maps to its handler; it is known here before the object can
  // raise on it.
  auto proxy = std::make_shared<RemoteEventSink>(weak_from_this(), m.sink);
  {
    MutexLock lock(mutex_);
    if (m.sink == 0 || sinks_.count(m.sink)) {
      reply->hr = E_INVALIDARG;
      return;
    }
    sinks_[m.sink] = SinkEntry{m.handle, 0, proxy};
  }
  uint32_t cookie = 0;
  const HRESULT hr = live->object->Advise(proxy, &cookie);
  if (FAILED(hr)) {
    MutexLock lock(mutex_);
    sinks_.erase(m.sink);
    reply->hr = hr;
    return;
  }
  // Room in the socket for the events held back and written together, so
  // that such a write reaches the client in one piece rather than in parts
  // as it reads, each part answered with acks of its own.
  const int send_bytes = static_cast<int>(2 * kMaxHeldEventBytes);
  (void)::setsockopt(fd_.get(), SOL_SOCKET, SO_SNDBUF, &send_bytes, sizeof send_bytes);
  MutexLock lock(mutex_);
  auto it = sinks_.find(m.sink);
  if (it != sinks_.end()) it->second.cookie = cookie;
  reply->result = Variant(cookie);
}

void ServerConnection::HandleUnadvise(const RpcMessage& m, RpcMessage* reply) {
  std::shared_ptr<LiveObject> live = FindObject(m.handle);
  Answers answers;
  {
    MutexLock lock(mutex_);
    // An event outstanding on this sink is released first: the client may
    // be unadvising from inside that very event's handler.
    FailEvents(m.sink, CONNECT_E_NOCONNECTION, &answers);
    sinks_.erase(m.sink);
    window_.NotifyAll();
  }
  Give(answers);
  if (!live) {
    reply->hr = RPC_E_DISCONNECTED;
    return;
  }
  reply->hr = live->object->Unadvise(m.cookie);
}

}  // namespace mv
