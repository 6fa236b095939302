/*
 * Queues the messages of remote peers and hands them to the dispatcher on a single thread.
 * Message() checks the sender, reserves the bytes in queued_bytes_ and posts the item; Loop()
 * reads it, and Take() gives the bytes back, wakes waiting senders and dispatches. Unregister()
 * only marks an entry released, and the inbox thread erases it later. Messages are refused before
 * Start(), and after Stop() the inbox cannot be started again.
 */
#include "server/core/peers/network_share_inbox.h"

#include <algorithm>

#include "platform/mutex.h"
#include "server/core/peers/peer_messages.h"

namespace mv {
namespace {

// Messages of peers queue behind nothing else in this mailbox.
constexpr int kMessagePriority = 1;
constexpr int kStopPriority = 16;

}  // namespace

NetworkShareInbox::NetworkShareInbox(Dispatcher dispatcher, std::function<void()> round_hook)
    : dispatch_(std::move(dispatcher)), round_hook_(std::move(round_hook)) {}

NetworkShareInbox::~NetworkShareInbox() { Stop(); }

void NetworkShareInbox::Start() {
  MutexLock lock(mutex_);
  if (running_ || stopped_) return;
  running_ = true;
  thread_ = std::thread([this] { Loop(); });
}

void NetworkShareInbox::Stop() {
  {
    MutexLock lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    running_ = false;
  }
  // Senders waiting for room now see running_ false and return E_FAIL instead of waiting out
  // kRoomWait. The lock is already released, because the thread joined below needs it in Take().
  room_.NotifyAll();
  (void)mailbox_.Post(ItemKind::kStop, {}, kStopPriority);  // control: never dropped
  if (thread_.joinable()) thread_.join();
}

uint32_t NetworkShareInbox::Register(const std::string& address) {
  MutexLock lock(mutex_);
  if (objects_.size() >= kMaxObjects) return 0;
  // After 4294967295 the counter wraps to 0, which callers read as failure, so the loop steps on
  // to 1 and past identities still in use.
  uint32_t identity = next_identity_;
  while (identity == 0 || objects_.count(identity) != 0) ++identity;
  next_identity_ = identity + 1;
  objects_[identity].origin.address = address;
  return identity;
}

void NetworkShareInbox::Unregister(uint32_t identity) {
  {
    MutexLock lock(mutex_);
    auto it = objects_.find(identity);
    if (it == objects_.end()) return;
    it->second.released = true;
  }
  // Queued behind the object's last messages; should it be dropped for lack
  // of room, the entry goes at the next quiet moment instead.
  (void)mailbox_.Post(ItemKind::kPeerMessage, EncodePeerInbox(PeerInboxItem{identity, {}}),
                      kMessagePriority);
}

HRESULT NetworkShareInbox::Message(uint32_t identity, int32_t length, std::string_view data) {
  if (length < 0 || static_cast<size_t>(length) > data.size() ||
      static_cast<size_t>(length) > kMaxPeerMessageBytes) {
    return E_INVALIDARG;
  }
  const size_t size = static_cast<size_t>(length);
  {
    MutexLock lock(mutex_);
    auto it = objects_.find(identity);
    if (!running_ || it == objects_.end() || it->second.released) return E_FAIL;
    if (size == 0) return S_OK;  // keep-alive
    // With 33,554,000 bytes queued, a message of 1,000 would exceed the 33,554,432 allowed, so its
    // sender waits until Take() frees at least 568.
    if (!room_.WaitFor(mutex_, kRoomWait, [&]() REQUIRES(mutex_) {
          return !running_ || queued_bytes_ + size <= kMaxQueuedBytes;
        })) {
      return E_OUTOFMEMORY;
    }
    if (!running_) return E_FAIL;
    // Reserved before the post, since the inbox thread may take the item and subtract its size
    // before Post() has even returned.
    queued_bytes_ += size;
  }
  PeerInboxItem item{identity, Payload(data.begin(), data.begin() + length)};
  if (mailbox_.Post(ItemKind::kPeerMessage, EncodePeerInbox(item), kMessagePriority)) return S_OK;
  MutexLock lock(mutex_);
  queued_bytes_ -= size;
  return E_OUTOFMEMORY;
}

size_t NetworkShareInbox::object_count() const {
  MutexLock lock(mutex_);
  return objects_.size();
}

void NetworkShareInbox::Loop() {
  for (;;) {
    MailboxItem item;
    const MailboxStatus status = mailbox_.Read(&item, kRound);
    if (status == MailboxStatus::kOk) {
      if (item.kind == ItemKind::kStop) break;
      Take(item);
    } else {
      Sweep();
    }
    if (round_hook_) round_hook_();
  }
}

void NetworkShareInbox::Take(MailboxItem& item) {
  PeerInboxItem in;
  if (item.kind != ItemKind::kPeerMessage || !DecodePeerInbox(item.payload, &in)) return;
  Inbound* object = nullptr;
  {
    MutexLock lock(mutex_);
    auto it = objects_.find(in.identity);
    // An empty message is the marker from Unregister(). It cannot be confused with a peer's
    // message, as Message() returns early for length 0.
    if (in.message.empty()) {
      if (it != objects_.end() && it->second.released) objects_.erase(it);
      return;
    }
    // Given back even when the entry is gone and nothing is dispatched, or the room would shrink
    // for good.
    queued_bytes_ -= std::min(queued_bytes_, in.message.size());
    if (it != objects_.end()) object = &it->second;
  }
  room_.NotifyAll();
  if (object != nullptr) dispatch_(in.message, &object->origin);
}

void NetworkShareInbox::Sweep() {
  MutexLock lock(mutex_);
  std::erase_if(objects_, [](const auto& entry) { return entry.second.released; });
}

}  // namespace mv
