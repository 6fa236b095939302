/*
 * Runs the connection to one peer on a thread of its own. Each round of ThreadLoop() applies
 * pending settings, reports a changed connection state, sends the configuration after a new
 * connection and moves mailbox items through held_ to the transport. Other threads only leave
 * requests, in the mailbox or in the fields under mutex_, and wake the loop.
 */
#include "server/core/peers/peer_link.h"

#include "platform/mutex.h"
#include "server/core/diagnostics/diagnostic_log.h"
#include "server/core/peers/peer_messages.h"

namespace mv {
namespace {

constexpr int kStopPriority = 16;

}  // namespace

CNetworkCommunicationThread::CNetworkCommunicationThread(PeerLinkHost& host,
                                                         std::unique_ptr<PeerTransport> transport,
                                                         uint32_t own_id, uint32_t pc)
    : host_(host), transport_(std::move(transport)), pc_(pc), own_id_(own_id) {
  thread_ = std::thread([this] { ThreadLoop(); });
}

CNetworkCommunicationThread::~CNetworkCommunicationThread() {
  Stop();
  Join();
}

void CNetworkCommunicationThread::Stop() {
  {
    MutexLock lock(mutex_);
    // The flag and the stop item are both needed: the item ends DrainMailbox() on a connected
    // link, while the flag ends the loop when the peer is down and the mailbox is not being read.
    stop_ = true;
  }
  (void)mailbox_.Post(ItemKind::kStop, {}, kStopPriority);  // control: never dropped
  mailbox_.Wake();
  wake_.NotifyAll();
  transport_->Interrupt();
}

void CNetworkCommunicationThread::Join() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void CNetworkCommunicationThread::ApplySettings(uint16_t port, uint32_t timeout_ms,
                                                uint32_t delay_ms) {
  MutexLock lock(mutex_);
  pending_ = Settings{port, timeout_ms, delay_ms};
}

void CNetworkCommunicationThread::ResetReconnect() {
  {
    MutexLock lock(mutex_);
    reset_reconnect_ = true;
  }
  wake_.NotifyAll();
}

void CNetworkCommunicationThread::ApplyPending() {
  std::optional<Settings> settings;
  bool reset = false;
  {
    MutexLock lock(mutex_);
    // Requests are taken out under the lock but applied after it, so a slow transport call does
    // not block Stop() or the setters.
    settings.swap(pending_);
    std::swap(reset, reset_reconnect_);
  }
  if (settings) transport_->ApplySettings(settings->port, settings->timeout_ms, settings->delay_ms);
  if (reset) transport_->ResetReconnect();
}

void CNetworkCommunicationThread::ReportConnected(bool connected) {
  // reported_ starts empty and equals neither value, so the first report goes out even when it is
  // false.
  if (reported_ == connected) return;
  reported_ = connected;
  host_.SetPeerConnected(*this, connected);
}

void CNetworkCommunicationThread::SendConfig() {
  // The exchange goes before anything still held from the last connection,
  // so the peer knows the channels before their values.
  std::vector<Payload> exchange = host_.ConfigExchange(own_id_, pc_);
  // Pushing to the front reverses the order, so both loops run backwards: A, split into A1 and A2,
  // and then B are pushed as B, A2, A1 and leave as A1, A2, B.
  for (auto it = exchange.rbegin(); it != exchange.rend(); ++it) {
    std::vector<Payload> parts = SplitForWire(std::move(*it));
    for (auto p = parts.rbegin(); p != parts.rend(); ++p) held_.push_front(std::move(*p));
  }
  if (!exchange.empty()) LogLine("Sent config %u to %u", own_id_, pc_);
  FlushHeld();
}

bool CNetworkCommunicationThread::FlushHeld() {
  while (!held_.empty()) {
    // A refused message stays at the front, so the order holds when sending resumes.
    if (!transport_->Send(held_.front())) return false;
    held_.pop_front();
  }
  return true;
}

bool CNetworkCommunicationThread::DrainMailbox() {
  // No new item is read until held_ is empty, so a backlog waits in the mailbox instead of growing
  // here.
  while (transport_->Connected() && FlushHeld()) {
    MailboxItem item;
    if (mailbox_.Read(&item, Mailbox::kPoll) != MailboxStatus::kOk) return true;
    switch (item.kind) {
      case ItemKind::kStop:
        return false;
      case ItemKind::kComputerIdChanged: {
        uint32_t id = 0;
        if (DecodeComputerId(item.payload, &id)) {
          own_id_ = id;
          SendConfig();
        }
        break;
      }
      default:
        if (std::optional<Payload> wire = WireMessageFor(item.kind, std::move(item.payload))) {
          for (Payload& part : SplitForWire(std::move(*wire))) held_.push_back(std::move(part));
        }
        break;
    }
  }
  return true;
}

void CNetworkCommunicationThread::ThreadLoop() {
  transport_->Connect();
  for (;;) {
    {
      MutexLock lock(mutex_);
      if (stop_) break;
    }
    ApplyPending();
    if (transport_->TakeJustConnected()) {
      ReportConnected(true);
      SendConfig();
    }
    const bool connected = transport_->Connected();
    // Asks the transport again, as the connection may have been lost while the configuration was
    // sent.
    ReportConnected(connected);
    if (connected && !DrainMailbox()) break;
    transport_->Pump();
    // Waiting on the mailbox makes sense only when new mail could be sent. Otherwise mail already
    // waiting would end each wait at once and the loop would spin, so it waits on wake_ instead.
    if (transport_->Connected() && held_.empty()) {
      ItemKind head;
      mailbox_.PeekHead(&head, kRound);
    } else {
      MutexLock lock(mutex_);
      wake_.WaitFor(mutex_, kRound,
                    [this]() REQUIRES(mutex_) { return stop_ || reset_reconnect_; });
    }
  }
}

}  // namespace mv
