// The receiving half of PeerNetwork: checking where a message comes from,
// handing it to the core, and adopting a peer's configuration.

#include <cctype>

#include "platform/ascii.h"
#include "platform/mutex.h"
#include "server/core/peers/peer_network.h"
#include "server/core/peers/tcp_peer_server.h"

namespace mv {
namespace {

ValueBatch BatchOf(const ValuesItem& item) {
  ValueBatch b;
  b.ids.reserve(item.entries.size());
  b.records.reserve(item.entries.size());
  for (const ValueEntry& e : item.entries) {
    b.ids.push_back(e.id);
    b.records.push_back(e.record);
  }
  b.to_peers = false;  // every PC sends its own values to every other
  b.to_vchannels = true;
  return b;
}

}  // namespace

bool PeerNetwork::DispatchPeerMessage(PayloadView message, PeerOrigin* origin) {
  if (core_ == nullptr) return false;
  PeerMessage m;
  if (!DecodePeerMessage(message, &m)) return false;
  uint32_t own = 0;
  {
    MutexLock lock(mutex_);
    own = settings_.computer_id;
  }
  uint32_t pc = origin->pc;
  if (pc == 0) {
    // Until a connection has introduced itself, only its configuration is
    // heard, and only from the address of the PC it claims to be.
    if (m.kind != PeerKind::kConfig) return false;
    pc = m.config.sender_id;
    if (pc < 1 || pc > kPeerCount || pc == own || !AddressBelongsTo(pc, origin->address)) {
      return false;
    }
    origin->pc = pc;
  }
  if (pc == own || !SpeaksOnlyFor(m, pc)) return false;

  MutexLock global(core_->global_lock());
  switch (m.kind) {
    case PeerKind::kConfig:
      AdoptPeerConfig(pc, m.config);
      break;
    case PeerKind::kChannelsRemoved:
      core_->RemoveChannels(m.ids, /*forward=*/false);
      break;
    case PeerKind::kChannelDefinitions:
    case PeerKind::kChannelList: {
      const bool full = m.kind == PeerKind::kChannelList;
      if (!full && m.definitions.definitions.empty()) break;
      core_->AddPeerChannels(m.definitions.definitions, full, pc << kComputerIdShift);
      break;
    }
    case PeerKind::kValues:
      if (!m.values.entries.empty()) {
        ValueBatch batch = BatchOf(m.values);
        core_->AddValuesCore(batch);
      }
      break;
    case PeerKind::kArchiveRequest:
      if (services_.archive_request) services_.archive_request(m.archive_request);
      break;
    case PeerKind::kArchiveAnswer:
      if (services_.archive_answer) services_.archive_answer(m.archive_answer);
      break;
    case PeerKind::kTripDefinitions:
    case PeerKind::kTripList:
      core_->SetTripInformation(m.trip_definitions.entries, /*to_peers=*/false);
      break;
    case PeerKind::kTripEvents:
      core_->NewTrips(std::move(m.trip_events.events), /*to_peers=*/false);
      break;
  }
  return true;
}

// Requires the global lock.
void PeerNetwork::AdoptPeerConfig(uint32_t sender, const PeerConfig& config) {
  std::vector<uint32_t> changed;
  bool timing_changed = false;
  ServerSettings s;
  {
    MutexLock lock(mutex_);
    // A message from the PC means it is up: a waiting link retries now.
    if (pcs_[sender].link) pcs_[sender].link->ResetReconnect();
    const bool newer = config.config_date != settings_.config_date
                           ? config.config_date > settings_.config_date
                           : config.config_time > settings_.config_time;
    // Port 0 names no port to listen on: not a sound configuration.
    if (!options_.accept_peer_config || !newer || config.tcp_port == 0) return;

    settings_.full_var_names = config.full_var_names != 0;
    timing_changed = config.network_timeout_ms != settings_.network_timeout_ms ||
                     config.reconnect_delay_ms != settings_.reconnect_delay_ms ||
                     config.tcp_port != settings_.tcp_port;
    settings_.network_timeout_ms = config.network_timeout_ms;
    settings_.reconnect_delay_ms = config.reconnect_delay_ms;
    settings_.tcp_port = config.tcp_port;
    if (registry_ != nullptr) {
      registry_->WriteSettingDword("FullVarNames", settings_.full_var_names ? 1 : 0);
      registry_->WriteSettingDword("NetworkTimeout", settings_.network_timeout_ms);
      registry_->WriteSettingDword("ReconnectDelay", settings_.reconnect_delay_ms);
      registry_->WriteSettingDword("TCPPort", settings_.tcp_port);
    }

    size_t begin = 0;
    for (uint32_t pc = 1; pc <= kPeerCount && begin < config.network_text.size(); ++pc) {
      size_t end = config.network_text.find('\n', begin);
      if (end == std::string::npos) end = config.network_text.size();
      const std::string line = config.network_text.substr(begin, end - begin);
      begin = end + 1;
      if (line.empty() || EqualsNoCase(line, pcs_[pc].name)) continue;
      pcs_[pc].name = line.substr(0, kMaxServerNameChars);
      settings_.remote_server_names[pc] = pcs_[pc].name;
      if (registry_ != nullptr) {
        registry_->WriteSettingString(NumberedSettingName("RemoteServerName", pc), pcs_[pc].name);
      }
      if (DropLinkLocked(pc)) changed.push_back(pc);
    }
    // This server's own ComputerID is never taken from a peer: the number
    // the sender lists us under is its business.
    for (uint32_t pc = 1; pc <= kPeerCount; ++pc) {
      Pc& p = pcs_[pc];
      if (timing_changed && p.link) {
        p.link->ApplySettings(LinkPortLocked(), settings_.network_timeout_ms,
                              settings_.reconnect_delay_ms);
      }
      CreateLinkLocked(pc);
    }
    if (timing_changed && tcp_server_) {
      tcp_server_->SetParameters(static_cast<uint16_t>(settings_.tcp_port),
                                 settings_.network_timeout_ms, settings_.reconnect_delay_ms);
    }
    s = settings_;
  }
  ServerSettings core = core_->settings();
  core.full_var_names = s.full_var_names;
  core.network_timeout_ms = s.network_timeout_ms;
  core.reconnect_delay_ms = s.reconnect_delay_ms;
  core.tcp_port = s.tcp_port;
  core.remote_server_names = s.remote_server_names;
  core_->SetSettings(core);
  for (uint32_t pc : changed) PostStatus(pc);
}

}  // namespace mv
