/*
 * Holds the state of network sharing between up to kPeerCount PCs: one table entry per PC with its
 * name, link and connection state, indexed by PC number. Starting brings up the receive side for
 * the chosen protocol and then a link per listed PC; the core's items go out through the link
 * mailboxes, and received messages enter through DispatchPeerMessage. Settings, table and parked
 * links share one mutex, which is taken after the core's global lock and released before status is
 * posted, names are looked up or links are joined.
 */
#include "server/core/peers/peer_network.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cstring>

#include "platform/ipv4_address.h"
#include "platform/mutex.h"
#include "server/core/peers/network_share_inbox.h"
#include "server/core/peers/tcp_peer_server.h"
#include "server/core/peers/tcp_peer_transport.h"

namespace mv {
namespace {

// The peer's server name as a link uses it: the stored name up to its
// first '|'.
std::string HostOf(const std::string& name) { return name.substr(0, name.find('|')); }

}  // namespace

PeerNetworkOptions PeerNetworkOptions::Load(const SettingsRegistry& registry) {
  PeerNetworkOptions o;
  o.bind_address = registry.ReadSettingString(kPeerBindAddressValue, 64);
  o.accept_peer_config = registry.ReadSettingDword(kAcceptPeerConfigValue, 0) != 0;
  const uint32_t port = registry.ReadSettingDword(kRemoteObjectPortValue, 0);
  // A value that does not fit 16 bits, such as 70000, becomes 0 rather than being truncated, and 0
  // selects the port derived from TCPPort.
  o.network_share_port = port <= 0xFFFF ? static_cast<uint16_t>(port) : 0;
  return o;
}

PeerNetwork::PeerNetwork(const Clock& clock, SettingsRegistry* registry, ServerSettings settings,
                         PeerNetworkOptions options, PeerServices services)
    : clock_(clock),
      registry_(registry),
      options_(std::move(options)),
      services_(std::move(services)),
      settings_(std::move(settings)) {
  // Entry 0 of the table stays unused, so a PC number is its own index.
  for (uint32_t pc = 1; pc <= kPeerCount; ++pc) pcs_[pc].name = settings_.remote_server_names[pc];
  if (settings_.computer_id >= 1 && settings_.computer_id <= kPeerCount) {
    pcs_[settings_.computer_id].connected = true;  // the own PC counts as connected
  }
}

PeerNetwork::~PeerNetwork() { Stop(); }

ServerSettings PeerNetwork::settings() const {
  MutexLock lock(mutex_);
  return settings_;
}

// Does nothing when the PC already has a link, has no name or is this PC, so it can be run over
// the whole table repeatedly, as Start and AdoptPeerConfig do.
void PeerNetwork::CreateLinkLocked(uint32_t pc) {
  Pc& p = pcs_[pc];
  if (p.link || p.name.empty() || pc == settings_.computer_id) return;
  std::unique_ptr<PeerTransport> transport;
  if (settings_.share_protocol == 1) {
    transport = std::make_unique<TcpPeerTransport>(
        clock_, HostOf(p.name), static_cast<uint16_t>(settings_.tcp_port),
        settings_.network_timeout_ms, settings_.reconnect_delay_ms, options_.bind_address);
  } else if (settings_.share_protocol == 2 && options_.remote_transport) {
    RemoteObjectLinkSetup setup;
    setup.pc = pc;
    setup.host = HostOf(p.name);
    setup.port = RemoteObjectPortLocked();
    setup.timeout_ms = settings_.network_timeout_ms;
    setup.delay_ms = settings_.reconnect_delay_ms;
    setup.bind_address = options_.bind_address;
    transport = options_.remote_transport(setup);
  }
  // No transport means another protocol or no factory for remote objects; the PC then stays
  // without a link, and posts to it are refused or skipped.
  if (!transport) return;
  p.link = std::make_unique<CNetworkCommunicationThread>(*this, std::move(transport),
                                                         settings_.computer_id, pc);
}

void PeerNetwork::Start(PeerCore& core) {
  MutexLock lock(mutex_);
  if (started_ || settings_.share_protocol == 0) return;
  started_ = true;
  // Set before the receive side starts, because DispatchPeerMessage drops everything while this is
  // null.
  core_ = &core;
  if (settings_.share_protocol == 1) {
    TcpPeerServer::Config c;
    c.port = static_cast<uint16_t>(settings_.tcp_port);
    c.bind_address = options_.bind_address;
    c.timeout_ms = settings_.network_timeout_ms;
    c.delay_ms = settings_.reconnect_delay_ms;
    c.max_connections = options_.max_connections;
    c.max_buffered_bytes = options_.max_buffered_bytes;
    // Admits this PC's own address too, unlike IsPeerAddress; a connection from it still cannot
    // bind, as dispatch refuses the own number.
    c.admit = [this](const std::string& address) { return IsListedAddress(address); };
    tcp_server_ = std::make_unique<TcpPeerServer>(
        clock_, c, [this](PayloadView m, PeerOrigin* o) { (void)DispatchPeerMessage(m, o); },
        [this] { JoinParked(); });
    tcp_server_->Start();
  } else if (settings_.share_protocol == 2) {
    inbox_ = std::make_shared<NetworkShareInbox>(
        [this](PayloadView m, PeerOrigin* o) { (void)DispatchPeerMessage(m, o); },
        [this] { JoinParked(); });
    inbox_->Start();
  }
  for (uint32_t pc = 1; pc <= kPeerCount; ++pc) CreateLinkLocked(pc);
}

// Works in stages: detach the receive side under the lock, stop it unlocked, drop the links under
// both locks, and join them with no lock held. A second call, such as the destructor's, returns at
// the started_ check.
void PeerNetwork::Stop() {
  std::vector<std::unique_ptr<CNetworkCommunicationThread>> links;
  std::vector<uint32_t> changed;
  std::unique_ptr<TcpPeerServer> server;
  std::shared_ptr<NetworkShareInbox> inbox;
  {
    MutexLock lock(mutex_);
    if (!started_) return;
    started_ = false;
    server = std::move(tcp_server_);
    inbox = std::move(inbox_);
  }
  // The receive side goes first because a received configuration can create links, and unlocked
  // because its callbacks take the global lock and mutex_ themselves.
  if (server) server->Stop();
  if (inbox) inbox->Stop();
  {
    MutexLock global(core_->global_lock());
    {
      MutexLock lock(mutex_);
      for (uint32_t pc = 1; pc <= kPeerCount; ++pc) {
        // Only PCs that were connected are collected, so a PC already down gets no second status
        // report.
        if (pcs_[pc].link && DropLinkLocked(pc)) changed.push_back(pc);
      }
      // Also picks up links parked earlier by an adopted configuration that the receive side has
      // not joined yet.
      links.swap(parked_);
    }
    for (uint32_t pc : changed) PostStatus(pc);
  }
  // Link threads may be waiting for the global lock in SetPeerConnected or ConfigExchange, so
  // joining them while holding it could deadlock.
  for (auto& link : links) link->Join();
}

bool PeerNetwork::DropLinkLocked(uint32_t pc) {
  Pc& p = pcs_[pc];
  if (p.link) {
    p.link->Stop();
    parked_.push_back(std::move(p.link));
  }
  // The own PC stays marked connected whatever happens to links, and the change time moves only on
  // a real transition.
  if (!p.connected || pc == settings_.computer_id) return false;
  p.connected = false;
  p.change_time = clock_.Now();
  return true;
}

void PeerNetwork::JoinParked() {
  std::vector<std::unique_ptr<CNetworkCommunicationThread>> links;
  {
    MutexLock lock(mutex_);
    // The swap empties the shared list in one step, so each parked link is joined by one caller,
    // outside the lock.
    links.swap(parked_);
  }
  for (auto& link : links) link->Join();
}

bool PeerNetwork::HasLinks() const {
  MutexLock lock(mutex_);
  for (uint32_t pc = 1; pc <= kPeerCount; ++pc) {
    if (pcs_[pc].link) return true;
  }
  return false;
}

void PeerNetwork::PostToLinks(ItemKind kind, const Payload& payload, int priority) {
  MutexLock lock(mutex_);
  for (uint32_t pc = 1; pc <= kPeerCount; ++pc) {
    // A drop for lack of room is counted by the link's mailbox.
    if (pcs_[pc].link) (void)pcs_[pc].link->mailbox().Post(kind, payload, priority);
  }
}

bool PeerNetwork::PostToLink(uint32_t pc, ItemKind kind, const Payload& payload, int priority) {
  MutexLock lock(mutex_);
  // The range test comes first, since it guards the array access that follows it.
  if (pc < 1 || pc > kPeerCount || !pcs_[pc].link) return false;
  // A drop for lack of room is also counted by the link's mailbox.
  return pcs_[pc].link->mailbox().Post(kind, payload, priority);
}

std::shared_ptr<NetworkShareInbox> PeerNetwork::network_share_inbox() const {
  MutexLock lock(mutex_);
  return inbox_;
}

uint16_t PeerNetwork::RemoteObjectPortLocked() const {
  // A configured port wins; otherwise TCPPort 5000 gives 5001, while 65535 stays 65535 instead of
  // wrapping to 0.
  if (options_.network_share_port != 0) return options_.network_share_port;
  // TCPPort + 1, kept inside the 16-bit range.
  return static_cast<uint16_t>(settings_.tcp_port >= 0xFFFF ? 0xFFFF : settings_.tcp_port + 1);
}

uint16_t PeerNetwork::remote_object_port() const {
  MutexLock lock(mutex_);
  return RemoteObjectPortLocked();
}

uint16_t PeerNetwork::LinkPortLocked() const {
  return settings_.share_protocol == 2 ? RemoteObjectPortLocked()
                                       : static_cast<uint16_t>(settings_.tcp_port);
}

bool PeerNetwork::IsPeerAddress(const std::string& address) const {
  uint32_t own = 0;
  {
    MutexLock lock(mutex_);
    // Copied out so that the lock is free for the loop: AddressBelongsTo takes mutex_ itself for
    // each PC.
    own = settings_.computer_id;
  }
  for (uint32_t pc = 1; pc <= kPeerCount; ++pc) {
    if (pc != own && AddressBelongsTo(pc, address)) return true;
  }
  return false;
}

bool PeerNetwork::IsListedAddress(const std::string& address) const {
  for (uint32_t pc = 1; pc <= kPeerCount; ++pc) {
    if (AddressBelongsTo(pc, address)) return true;
  }
  return false;
}

int32_t PeerNetwork::PcInfoLocked(uint32_t pc) const {
  // Tested before the name, so this PC reports itself as own even when its server name is empty.
  if (pc == settings_.computer_id) return kPcOwn;
  if (pc < 1 || pc > kPeerCount || pcs_[pc].name.empty()) return kPcNotConfigured;
  return pcs_[pc].connected ? kPcConnected : kPcDisconnected;
}

// Takes a snapshot under mutex_ and calls the core after releasing it. The callers here hold the
// global lock but not mutex_.
void PeerNetwork::PostStatus(uint32_t pc) {
  std::string name;
  int32_t info = 0;
  FileTime when = 0;
  {
    MutexLock lock(mutex_);
    name = pcs_[pc].name;
    info = PcInfoLocked(pc);
    when = pcs_[pc].change_time;
  }
  core_->PostNetworkStatus(pc, name, info, when);
}

void PeerNetwork::SetPeerConnected(const CNetworkCommunicationThread& link, bool connected) {
  if (core_ == nullptr) return;
  MutexLock global(core_->global_lock());
  const uint32_t pc = link.pc();
  {
    MutexLock lock(mutex_);
    Pc& p = pcs_[pc];
    // A link that was dropped or replaced may still report from its thread; comparing the pointer
    // keeps it from changing the state of its successor. An unchanged state is not posted either.
    if (p.link.get() != &link || p.connected == connected) return;
    p.connected = connected;
    p.change_time = clock_.Now();
  }
  PostStatus(pc);
}

bool PeerNetwork::GetNetworkStatus(int32_t* n, std::vector<PcStatus>* pcs) const {
  MutexLock lock(mutex_);
  const bool sharing = settings_.share_protocol != 0;
  if (*n <= 0) {
    int32_t highest = 0;
    for (uint32_t pc = 1; pc <= kPeerCount; ++pc) {
      // With this PC as 5 and names for 2 and 7, the result is 7; gaps are not counted out.
      if (pc == settings_.computer_id || !pcs_[pc].name.empty()) highest = static_cast<int32_t>(pc);
    }
    *n = highest;
    return sharing;
  }
  if (!sharing) return false;
  // Asking for 40 yields 31 entries while n keeps its value, so the size of pcs is the real count.
  const uint32_t count = std::min<uint32_t>(static_cast<uint32_t>(*n), kPeerCount);
  pcs->assign(count, PcStatus{});
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t pc = i + 1;
    (*pcs)[i] = PcStatus{PcInfoLocked(pc), pcs_[pc].name, pcs_[pc].change_time};
  }
  return true;
}

uint16_t PeerNetwork::WaitListening(std::chrono::milliseconds deadline) const {
  TcpPeerServer* server = nullptr;
  {
    MutexLock lock(mutex_);
    server = tcp_server_.get();
  }
  return server != nullptr ? server->WaitListening(deadline) : 0;
}

std::string PeerNetwork::BuildNetworkConfigText() const {
  std::string text;
  // The receiver takes the line position as the PC number, so an empty name must still add its
  // newline: "A", "" and "C" start the text as "A\n\nC\n".
  for (uint32_t pc = 1; pc <= kPeerCount; ++pc) text += pcs_[pc].name + "\n";
  return text;
}

Payload PeerNetwork::BuildChannelList(uint32_t own_id) const {
  ChannelDefinitionsItem list;
  list.header = static_cast<uint32_t>(PeerKind::kChannelList);
  // The computer number in its shifted position tells the receiver whose list this is even when it
  // has no channels.
  list.empty_list_prefix = own_id << kComputerIdShift;
  for (ChannelID id : core_->GetChannelIDs(SIZE_MAX)) {
    ChannelDefinition d;
    // Channels of other PCs are left out, because a receiver drops a whole message that speaks for
    // a channel not belonging to its sender.
    if (ComputerIdOf(id) != own_id || !core_->GetPeerChannelDefinition(id, &d)) continue;
    list.definitions.push_back(std::move(d));
  }
  return EncodeChannelDefinitions(list);
}

std::optional<Payload> PeerNetwork::BuildTripList(uint32_t own_id) const {
  TripDefinitionsItem list;
  list.header = static_cast<uint32_t>(PeerKind::kTripList);
  for (ChannelID id : core_->GetChannelIDs(SIZE_MAX)) {
    std::vector<TripInfo> trips;
    if (ComputerIdOf(id) != own_id || !core_->GetTripInformation(id, 4, &trips)) continue;
    // Trip numbers are the positions 0 to 3; a channel with fewer trips contributes just those it
    // has.
    for (int16_t n = 0; n < 4 && n < static_cast<int16_t>(trips.size()); ++n) {
      const TripInfo& t = trips[n];
      list.entries.push_back(TripDefinitionEntry{id, n, t.type, static_cast<float>(t.level),
                                                 static_cast<float>(t.hysteresis),
                                                 t.name.value_or("")});
    }
  }
  if (list.entries.empty()) return std::nullopt;
  return EncodeTripDefinitions(list);
}

// Builds what a link sends to introduce this server. The global lock is held throughout, so the
// channel and trip lists come from the same state of the core.
std::vector<Payload> PeerNetwork::ConfigExchange(uint32_t own_id, uint32_t pc) {
  std::vector<Payload> out;
  if (core_ == nullptr) return out;
  MutexLock global(core_->global_lock());
  PeerConfig c;
  {
    MutexLock lock(mutex_);
    c.sender_id = static_cast<uint16_t>(own_id);
    c.receiver_number = static_cast<uint16_t>(pc);
    c.config_date = settings_.config_date;
    c.config_time = settings_.config_time;
    c.network_timeout_ms = settings_.network_timeout_ms;
    c.reconnect_delay_ms = settings_.reconnect_delay_ms;
    c.tcp_port = static_cast<uint16_t>(settings_.tcp_port);
    c.full_var_names = core_->settings().full_var_names ? 1 : 0;
    c.network_text = BuildNetworkConfigText();
  }
  // The configuration must come first: the receiving side binds the connection to a PC by it and
  // drops other kinds until then.
  out.push_back(EncodePeerConfig(c));
  out.push_back(BuildChannelList(own_id));
  if (std::optional<Payload> trips = BuildTripList(own_id)) out.push_back(std::move(*trips));
  return out;
}

bool PeerNetwork::AddressBelongsTo(uint32_t pc, const std::string& address) const {
  std::string host;
  {
    MutexLock lock(mutex_);
    // The host is copied so that the name lookup below, which may be slow, runs without mutex_.
    host = HostOf(pcs_[pc].name);
  }
  // Covers unlisted PCs and names that begin with '|'.
  if (host.empty()) return false;
  in_addr wanted{};
  // Text that is not a dotted IPv4 address matches no PC.
  if (::inet_pton(AF_INET, address.c_str(), &wanted) != 1) return false;
  return HostHasIPv4(host, wanted);
}

}  // namespace mv
