#ifndef MV_SERVER_CORE_PEERS_PEER_CORE_H_
#define MV_SERVER_CORE_PEERS_PEER_CORE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "platform/hresult.h"
#include "platform/mutex.h"
#include "server/core/base/queue_items.h"
#include "server/core/base/server_settings.h"
#include "server/core/base/trip_table.h"
#include "server/core/base/value_batch.h"

namespace mv {

// What the peer network needs of the server core it shares (the server
// module implements it): the channel store, values, trips and settings, in
// the terms peers exchange. Every method but global_lock() is called with
// the global lock held. Must outlive the peer network's Stop().
class PeerCore {
 public:
  virtual ~PeerCore() = default;

  // The server's global lock; taken before the peer network's own mutex.
  virtual RecursiveMutex& global_lock() const = 0;

  virtual ServerSettings settings() const = 0;
  // Replaces the settings (a newer configuration adopted from a peer).
  virtual void SetSettings(const ServerSettings& settings) = 0;
  // Announces the connection state of PC `pc` to the sinks.
  virtual void PostNetworkStatus(uint32_t pc, const std::string& name, int32_t pc_info,
                                 FileTime change_time) = 0;

  // The first min(n, count) channel identifiers in ascending order.
  virtual std::vector<ChannelID> GetChannelIDs(size_t n) const = 0;
  // The definition of channel `id` as peers send it; false when there is no
  // such channel.
  virtual bool GetPeerChannelDefinition(ChannelID id, ChannelDefinition* out) const = 0;
  // `count` entries: the channel's trips first (at most four), undefined
  // ones after; false (all undefined) when the channel does not exist.
  virtual bool GetTripInformation(ChannelID id, size_t count,
                                  std::vector<TripInfo>* out) const = 0;

  // Definitions received from a peer. With `full_set` they are every
  // channel of the PC with prefix `full_set_prefix`: its channels missing
  // from the list go. E_INVALIDARG (nothing changes) for an unknown type.
  virtual HRESULT AddPeerChannels(const std::vector<ChannelDefinition>& definitions,
                                  bool full_set, ChannelID full_set_prefix) = 0;
  // Removes channels a peer removed; `forward`: tell the other peers.
  virtual void RemoveChannels(std::span<const ChannelID> ids, bool forward) = 0;
  // Takes one batch of values (as a client's AddValues); the batch's
  // records are stored where they lie, their qualities marked there.
  virtual HRESULT AddValuesCore(ValueBatch& batch) = 0;
  // Trip definitions and activations; `to_peers`: pass them on.
  virtual void SetTripInformation(std::span<const TripDefinitionEntry> entries,
                                  bool to_peers) = 0;
  virtual void NewTrips(std::vector<TripEvent> events, bool to_peers) = 0;
};

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_PEER_CORE_H_
