#ifndef MV_PLATFORM_RPC_RPC_CLIENT_H_
#define MV_PLATFORM_RPC_RPC_CLIENT_H_

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <span>
#include <thread>
#include <utility>
#include <vector>

#include "platform/mutex.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/unique_fd.h"
#include "platform/rpc/rpc_message.h"
#include "platform/rpc/rpc_socket.h"
#include "platform/rpc/shared_arrays.h"

namespace mv {

// A client's handler of one advised sink: gets each event's DISPID and
// arguments and returns its HRESULT, which the server's raising thread
// receives.
using EventHandler = std::function<HRESULT(DispId dispid, ArgumentList& args)>;
// Runs a task on a thread of the client's choosing (a window program posts
// it to its UI thread). The task must be run exactly once, or destroyed
// without running when the executor shuts down.
using EventExecutor = std::function<void(std::function<void()> task)>;

// The answer to a call made on a connection's reader thread (from a handler
// that an executor ran inline there): that thread is the one that would have
// to read the reply, so waiting would never end.
inline constexpr HRESULT kRpcCallOnReaderThread = static_cast<HRESULT>(0x8001010Du);

class SinkDispatcher;
class RemoteObject;

// The acknowledgement of one event: its id and its handler's outcome.
struct EventAck {
  uint32_t id = 0;
  HRESULT hr = S_OK;
};

// One connection of a client process to a local server, shared by every
// object the process created there. Calls from several threads travel at
// once, each waiting for its own reply. Until the first sink is advised, a
// waiting caller reads the replies off the socket itself, so that a reply
// wakes only its caller (not so a thread that runs handlers of sinks: its
// sinks must answer their events while it waits). From then on a reader
// thread takes replies and events off the socket and never runs a handler
// itself, so a handler may call the server. An executor may still run a handler inline on the reader;
// such a handler can release objects and unadvise (sent without waiting),
// and may drop the last reference: the reader then frees the connection
// itself once its loop has ended. Thread-safe.
class ClientConnection : public std::enable_shared_from_this<ClientConnection> {
 public:
  // Connects to the endpoint at `socket_path` and greets the server. S_FALSE
  // when no server listens there; kRpcServerStopping when the server is
  // shutting down; E_ACCESSDENIED when it refuses this user.
  [[nodiscard]] static HRESULT Open(const std::string& socket_path,
                                    std::shared_ptr<ClientConnection>* out, std::string* error);
  ~ClientConnection();

  // Creates an object of `prog_id` in the server.
  [[nodiscard]] HRESULT CreateObject(const std::string& prog_id,
                                     std::shared_ptr<RemoteObject>* object, std::string* error);
  // False once the server has gone or the socket broke.
  [[nodiscard]] bool alive();
  // The size of the area the server has taken for this connection's large
  // arrays (see shared_arrays.h); 0 while their calls go through the socket.
  size_t shared_area_bytes() const;

 private:
  friend class RemoteObject;
  friend class SinkDispatcher;
  struct PendingCall {
    bool done = false;
    RpcMessage reply;
  };

  ClientConnection(int fd, bool server_shares_arrays);
  // The deleter of every shared_ptr to a connection. On the reader thread it
  // only closes the connection and leaves freeing it to ReaderMain, whose
  // loop is still on the stack; elsewhere it deletes at once (joining the
  // reader).
  static void Destroy(ClientConnection* connection);
  // The reader thread's body: ReadLoop, then the deferred delete.
  void ReaderMain();
  // Takes the reading over from a caller, runs the frames it handed over,
  // then reads every frame until the connection ends.
  void ReadLoop();
  // Runs one frame read by the reader thread: a reply goes to its call, an
  // event to its sink, which is added to `unwoken` for the reader to wake
  // (SinkDispatcher::Wake). False for a frame a server never sends.
  bool Dispatch(RpcMessage& message, size_t bytes,
                std::vector<std::shared_ptr<SinkDispatcher>>* unwoken);
  // Starts the reader thread unless it runs already.
  void StartReaderLocked() REQUIRES(mutex_);
  // Hands a reply to its waiting call, if any still waits.
  void DeliverLocked(RpcMessage& reply) REQUIRES(mutex_);
  // Reads frames as the connection's reader for a caller waiting for
  // `pending`: replies go to their calls. Returns once `pending` is
  // answered, when the connection breaks (every call is then failed) or at
  // an event, which is left in handed_ for the reader thread.
  void ReadForCall(const PendingCall& pending);
  // True on this connection's reader thread.
  bool OnReaderThread() const;
  // Sends `request` (its id is assigned here) and waits for the reply.
  // A broken connection gives a reply with RPC_E_DISCONNECTED. On the
  // reader thread a release or unadvise is sent without waiting and
  // answered S_OK; any other call fails with kRpcCallOnReaderThread.
  // A request the server could not read (see EncodeRpcMessage) is not sent
  // and gets that failure as its reply.
  // The request's arguments are left as they were.
  // An invoke whose large arrays come to kMinSharedArrayBytes or more lends
  // them to the server through the shared area when it can have it.
  RpcMessage Call(RpcMessage& request);
  // Call's exchange: sends `request`, its large arrays through `area` when
  // given and `passed` (a file descriptor, -1: none) with its frame.
  RpcMessage Exchange(RpcMessage& request, SharedArrayArea* area, int passed);
  // The shared area claimed for `request`'s large arrays (a first or a
  // larger one is offered to the server here), or nullptr: they go through
  // the socket. ReleaseArea gives it back once the call's reply has come.
  SharedArrayArea* ClaimArea(const RpcMessage& request);
  void ReleaseArea(SharedArrayArea* area);
  // Encodes `message` and writes it, as Exchange says. The encoder's failure
  // (and `why`) when the message cannot be carried, nothing sent; otherwise
  // S_OK, also when the write failed: that breaks the connection, which
  // fails every call.
  HRESULT Send(const RpcMessage& message, std::string* why = nullptr,
               SharedArrayArea* area = nullptr, int passed = -1);
  // Sends an acknowledgement frame for each of `acks`, all in one write.
  void SendAcks(std::span<const EventAck> acks);
  // Takes back the message of an event whose handler has run, so the reader
  // decodes a later event into its arrays (a few are kept).
  void Recycle(RpcMessage message);
  // A message given back by Recycle, or a new one.
  RpcMessage SpareMessage();
  // Answers every waiting call with RPC_E_DISCONNECTED and refuses new ones.
  void FailCallsLocked() REQUIRES(mutex_);
  // Stops and forgets every sink. Waits for their handlers on other threads.
  void StopSinks();
  uint32_t AddSink(std::shared_ptr<SinkDispatcher> sink);
  void RemoveSink(uint32_t sink);

  const UniqueFd fd_;
  std::thread reader_;   // set by the first AddSink under mutex_ before the reader reads it
  bool orphaned_ = false;  // the last reference went on the reader; reader thread only
  // The socket's frames and the last one read; used only by the thread that
  // holds the reading (reading_).
  FrameReader frames_;
  std::vector<uint8_t> frame_;
  Mutex write_mutex_;
  // Each frame is encoded here and written from here: its memory is kept
  // from frame to frame.
  std::vector<uint8_t> send_buffer_ GUARDED_BY(write_mutex_);
  // The large arrays of the message being sent, which leave from where they
  // lie (see EncodeRpcMessage).
  std::vector<ByteWriter::Piece> send_pieces_ GUARDED_BY(write_mutex_);
  // The head of a shared invoke: where its arrays lie in the area.
  std::vector<uint8_t> shared_head_ GUARDED_BY(write_mutex_);
  // The server said in its hello that it takes shared arrays.
  const bool server_shares_arrays_;
  mutable Mutex area_mutex_;
  std::unique_ptr<SharedArrayArea> area_ GUARDED_BY(area_mutex_);
  // A call writes its arrays into area_ and waits for its reply.
  bool area_busy_ GUARDED_BY(area_mutex_) = false;
  // The server refused an area: this connection offers none again.
  bool area_refused_ GUARDED_BY(area_mutex_) = false;
  Mutex spare_mutex_;
  std::vector<RpcMessage> spares_ GUARDED_BY(spare_mutex_);
  mutable Mutex mutex_;
  CondVar replied_;
  bool alive_ GUARDED_BY(mutex_) = true;
  // A thread reads the socket: a waiting caller for a while, or the reader
  // thread for good once it has taken over.
  bool reading_ GUARDED_BY(mutex_) = false;
  bool reader_started_ GUARDED_BY(mutex_) = false;
  // Events a caller read, with their frame sizes, for the reader thread.
  std::vector<std::pair<RpcMessage, size_t>> handed_ GUARDED_BY(mutex_);
  uint32_t next_call_ GUARDED_BY(mutex_) = 1;
  uint32_t next_sink_ GUARDED_BY(mutex_) = 1;
  std::map<uint32_t, PendingCall*> calls_ GUARDED_BY(mutex_);
  std::map<uint32_t, std::shared_ptr<SinkDispatcher>> sinks_ GUARDED_BY(mutex_);
};

// A client's reference to one server object. Destroying it releases the
// object in the server (and stops its sinks). Thread-safe.
class RemoteObject {
 public:
  RemoteObject(std::shared_ptr<ClientConnection> connection, uint32_t handle)
      : connection_(std::move(connection)), handle_(handle) {}
  ~RemoteObject();
  RemoteObject(const RemoteObject&) = delete;
  RemoteObject& operator=(const RemoteObject&) = delete;

  // Calls method `dispid`. By-reference arguments are replaced by the values
  // the server returned. RPC_E_DISCONNECTED when the server has gone;
  // E_INVALIDARG, sending nothing, for more than kMaxRpcArguments arguments.
  InvokeResult Invoke(DispId dispid, ArgumentList& args);

  // Connects `handler` to the object's events. Each event runs on a thread
  // of this sink (one event at a time, in order) or, with an `executor`, as
  // a task handed to it. Each is acknowledged with the handler's result once
  // it returns; a server that posts its events sends the next few meanwhile.
  // RPC_E_DISCONNECTED once Release has begun.
  [[nodiscard]] HRESULT Advise(EventHandler handler, uint32_t* cookie, EventExecutor executor = {});
  // Disconnects the sink of `cookie`. No event of it runs after this
  // returns, except one whose handler is calling Unadvise itself. Never
  // waits for an event that is queued behind the caller.
  [[nodiscard]] HRESULT Unadvise(uint32_t cookie);

  // Releases the server object now (the destructor does it otherwise). An
  // Advise still waiting for its reply is finished first and fails with
  // RPC_E_DISCONNECTED, so the server never keeps a subscription of a
  // released object (on the reader thread it is not waited for).
  void Release();

  uint32_t handle() const { return handle_; }
  // False once the connection to the server has gone (the server ended or
  // died, the socket broke); calls then fail with RPC_E_DISCONNECTED.
  [[nodiscard]] bool connected() const { return connection_->alive(); }

 private:
  const std::shared_ptr<ClientConnection> connection_;
  const uint32_t handle_;
  Mutex mutex_;
  CondVar advise_done_;  // signalled when advising_ drops
  bool released_ GUARDED_BY(mutex_) = false;
  int advising_ GUARDED_BY(mutex_) = 0;  // Advise calls in flight
  struct Advised {
    uint32_t sink;
    std::shared_ptr<SinkDispatcher> dispatcher;
  };
  std::map<uint32_t, Advised> advised_ GUARDED_BY(mutex_);  // by cookie
  // Sinks being unadvised, or unadvised from inside their own handler: the
  // object must not go away under a handler still running.
  std::map<SinkDispatcher*, std::shared_ptr<SinkDispatcher>> retired_ GUARDED_BY(mutex_);
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_CLIENT_H_
