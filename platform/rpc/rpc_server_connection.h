#ifndef MV_PLATFORM_RPC_RPC_SERVER_CONNECTION_H_
#define MV_PLATFORM_RPC_RPC_SERVER_CONNECTION_H_

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/mutex.h"
#include "platform/rpc/rpc_call_pool.h"
#include "platform/rpc/rpc_dispatch.h"
#include "platform/unique_fd.h"
#include "platform/rpc/rpc_message.h"
#include "platform/rpc/rpc_module.h"
#include "platform/rpc/rpc_socket.h"

namespace mv {

// HRESULT of a server that is shutting down and creates no more objects.
inline constexpr HRESULT kRpcServerStopping = static_cast<HRESULT>(0x80080006u);

// Creates the object of a ProgID; nullptr when the ProgID is not served here.
using ObjectFactory =
    std::function<HRESULT(const std::string& prog_id, std::shared_ptr<DispatchObject>* object)>;

class RemoteEventSink;
class MappedArrayArea;

// How a connection admits its client and bounds what it reads. The default
// is the local server's rule: only this user (SO_PEERCRED), frames up to
// kMaxFrameBytes, calls run concurrently on the shared pool.
struct ConnectionPolicy {
  // Decides at the greeting whether the client at the other end of `fd` is
  // served: S_OK, or a failure (with a text for the client) that is sent
  // in the hello reply before the connection closes.
  std::function<HRESULT(int fd, std::string* error)> admit = CheckPeer;
  uint32_t max_frame_bytes = kMaxFrameBytes;
  // Runs each call on the reader thread, one after another in arrival
  // order, so a client has at most one call in progress and the server
  // reads nothing more from it meanwhile. Only for objects without events
  // (an event would wait for an acknowledgement nobody reads).
  bool serial_calls = false;
  // A client that has not greeted within this time is dropped (0: no limit).
  uint32_t hello_timeout_ms = 10000;
  // A frame the client does not take within this time ends its connection
  // (0: no limit), so a client that stops reading holds no call for long.
  uint32_t reply_timeout_ms = 10000;
  // The client's share of the call pool: at most this many of its calls run
  // at once; further ones wait in the connection (up to kMaxWaitingCalls,
  // then the reader stops reading until one has finished).
  size_t max_running_calls = 64;
  // Offers the client to take its calls' large arrays through memory it
  // shares with the server (see shared_arrays.h). Only where the client is
  // a process of this machine.
  bool shared_arrays = true;
};

// Calls a connection keeps waiting for its share of the pool before it
// stops reading from its client.
inline constexpr size_t kMaxWaitingCalls = 256;

// Events posted to one client sink that may await their acknowledgement at
// once; a further event waits until the oldest is answered. The client
// runs them one after another, so this bounds what it holds queued, while
// the next events are already on their way as a handler runs.
inline constexpr size_t kEventWindow = 32;

// Bytes of posted-event frames a connection keeps back while their raiser
// has more ready (ServerConnection::PostEvent with `hold`): beyond them the
// frames kept go out at once.
inline constexpr size_t kMaxHeldEventBytes = 256u << 10;

// One client connection of the server: reads the client's messages on its
// own thread, runs calls on the shared CallPool (so calls of one client run
// concurrently), and owns the objects the client created. Each object holds
// one lock of the module; when the connection ends, every object it still
// holds is released at once and every event waiting for this client fails.
class ServerConnection : public std::enable_shared_from_this<ServerConnection> {
 public:
  // Takes ownership of the connected socket `fd`. `module`, `pool` and
  // `factory` must outlive the connection's thread.
  ServerConnection(int fd, LocalServerModule& module, CallPool& pool, ObjectFactory factory,
                   ConnectionPolicy policy = {});
  ~ServerConnection();

  // Starts the reader thread.
  void Start();
  // Shuts the socket down so the reader ends; does not wait.
  void Shutdown();
  // Waits for the reader thread to end. Not from the reader thread.
  void Join();
  bool finished() const;

  // Raises one event on the client's sink `sink` and waits for its
  // acknowledgement. Used by RemoteEventSink.
  [[nodiscard]] HRESULT RaiseEvent(uint32_t sink, DispId dispid, const ArgumentList& args);
  // Sends one event to `sink` without waiting for its acknowledgement, once
  // fewer than kEventWindow of the sink's posted events are outstanding;
  // `done` hears the acknowledgement's HRESULT, or RPC_E_DISCONNECTED /
  // CONNECT_E_NOCONNECTION / the reason it could not be sent. A client that
  // stops reading is cut off by the reply timeout of the frames that then
  // cannot be written. The arguments are taken from `*args` and put back
  // once the frame is written. With `hold` the frame may be kept back, to
  // be written together with the frames that follow, until FlushEvents, any
  // frame posted or sent without `hold`, kMaxHeldEventBytes kept, or a wait
  // for room in the window. Used by RemoteEventSink.
  void PostEvent(uint32_t sink, DispId dispid, ArgumentList* args, EventDone done, bool hold);
  // PostEvent of an event whose arguments come as their bytes, written
  // straight into the frame. Used by RemoteEventSink.
  void PostWrittenEvent(uint32_t sink, DispId dispid, const ArgumentBytes& args, EventDone done,
                        bool hold);
  // Writes the frames of posted events kept back.
  void FlushEvents();

 private:
  struct LiveObject;
  struct PendingEvent {
    uint32_t sink = 0;
    bool done = false;
    HRESULT hr = S_OK;
    // Posted events are answered through `on_done` and forgotten at once;
    // raised ones are collected by their waiting raiser.
    bool posted = false;
    EventDone on_done{};
  };
  // Answers of posted events, to be given outside the lock.
  using Answers = std::vector<std::pair<EventDone, HRESULT>>;

  // Waits for room in `sink`'s window of posted events and takes a place
  // there for an event answered through `done`: true with its id in `*id`;
  // false once `done` has heard why it cannot go.
  bool EnterWindow(uint32_t sink, EventDone done, uint32_t* id);
  // Answers the posted event `id` that could not be sent with `hr`.
  void AnswerUnsent(uint32_t id, HRESULT hr);
  // Send for the frame of the posted event `id` written from `args`.
  [[nodiscard]] HRESULT SendPostedEvent(uint32_t id, uint32_t sink, DispId dispid,
                                        const ArgumentBytes& args, bool hold);
  void ReadLoop();
  bool Greet();
  // Answers a client's offer of shared arrays, mapping the area `fd` that
  // came with it into `area` in place of the one before.
  void TakeSharedArrays(const RpcMessage& m, UniqueFd fd, std::unique_ptr<MappedArrayArea>* area);
  // Runs `message` on the pool, or keeps it waiting while the client's
  // share of the pool is taken. Reader thread only.
  void Schedule(RpcMessage message);
  // Whether `message` calls a method its object runs where read.
  bool RunsWhereRead(const RpcMessage& message);
  // Runs `message`, then the waiting calls of this connection. Pool thread.
  void RunCalls(RpcMessage message);
  // Runs the call `message` and sends its reply; by-reference arguments
  // that go back to the client are moved out of `message`.
  void Handle(RpcMessage& message);
  void HandleCreate(const RpcMessage& m, RpcMessage* reply);
  void HandleInvoke(RpcMessage& m, RpcMessage* reply);
  void HandleRelease(const RpcMessage& m, RpcMessage* reply);
  void HandleAdvise(const RpcMessage& m, RpcMessage* reply);
  void HandleUnadvise(const RpcMessage& m, RpcMessage* reply);
  // Writes one frame within the reply timeout; a client that does not take
  // it is disconnected (S_OK all the same: the break answers what waits).
  // A message the client could not read is not sent: a reply goes out as a
  // failed reply with the reason, anything else returns the reason. The
  // frames kept back go first; with `hold` this one may be kept back too.
  [[nodiscard]] HRESULT Send(const RpcMessage& message, bool hold = false);
  // Writes `bytes` (whole frames) within the reply timeout; false when the
  // client did not take them.
  bool WriteFrames(std::span<const uint8_t> bytes) REQUIRES(write_mutex_);
  // How long a write may wait for room in the socket (-1: no limit).
  int WriteTimeoutMs() const;
  // Writes the frames kept back, if any; false when the client did not
  // take them (the connection then has to break).
  bool WriteHeldLocked() REQUIRES(write_mutex_);
  // Ends the connection from any thread: the reader stops, waiting calls
  // are dropped.
  void Break();
  // Completes the events waiting on `sink` (every sink when 0) with `hr`;
  // the answers of posted ones are added to `answers`.
  void FailEvents(uint32_t sink, HRESULT hr, Answers* answers) REQUIRES(mutex_);
  // Forgets the posted event at `it`, freeing its place in the window, and
  // adds its answer `hr` to `answers`.
  void AnswerPosted(std::map<uint32_t, PendingEvent>::iterator it, HRESULT hr, Answers* answers)
      REQUIRES(mutex_);
  static void Give(Answers& answers);
  void ReleaseEverything();
  std::shared_ptr<LiveObject> FindObject(uint32_t handle);

  const UniqueFd fd_;
  LocalServerModule& module_;
  CallPool& pool_;
  const ObjectFactory factory_;
  const ConnectionPolicy policy_;
  std::thread reader_;
  Mutex write_mutex_;  // serialises frames on fd_
  bool write_failed_ GUARDED_BY(write_mutex_) = false;
  // Each frame written alone is encoded here and written from here: its
  // memory is kept from frame to frame.
  std::vector<uint8_t> send_buffer_ GUARDED_BY(write_mutex_);
  // Frames of posted events kept back, each its length word and payload,
  // encoded here where they are written from.
  std::vector<uint8_t> held_frames_ GUARDED_BY(write_mutex_);

  mutable Mutex mutex_;
  CondVar event_done_;
  bool closed_ GUARDED_BY(mutex_) = false;
  bool finished_ GUARDED_BY(mutex_) = false;
  uint32_t next_handle_ GUARDED_BY(mutex_) = 1;
  uint32_t next_event_ GUARDED_BY(mutex_) = 1;
  std::map<uint32_t, std::shared_ptr<LiveObject>> objects_ GUARDED_BY(mutex_);
  struct SinkEntry {
    uint32_t handle;
    uint32_t cookie;  // the object's cookie; 0 while Advise runs
    std::shared_ptr<RemoteEventSink> proxy;
    size_t posted = 0;  // posted events not yet answered
  };
  std::map<uint32_t, SinkEntry> sinks_ GUARDED_BY(mutex_);  // by the client's sink number
  std::map<uint32_t, PendingEvent> events_ GUARDED_BY(mutex_);
  CondVar window_;     // a posted event was answered, a sink went or the connection broke
  CondVar room_;       // a running call ended or the connection broke
  bool broken_ GUARDED_BY(mutex_) = false;
  size_t running_ GUARDED_BY(mutex_) = 0;  // calls on the pool
  std::deque<RpcMessage> waiting_ GUARDED_BY(mutex_);  // calls beyond the share
};

}  // namespace mv

#endif  // MV_PLATFORM_RPC_RPC_SERVER_CONNECTION_H_
