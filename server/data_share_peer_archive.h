#ifndef MV_SERVER_DATA_SHARE_PEER_ARCHIVE_H_
#define MV_SERVER_DATA_SHARE_PEER_ARCHIVE_H_

#include <cstdint>
#include <unordered_map>

#include "server/core/archive/disk_history.h"
#include "server/core/exe_module.h"
#include "server/core/peers/peer_network.h"
#include "server/core/delivery/sink.h"

namespace mv {

// The requester numbers of the DataShare objects: an archive request for
// another PC's channel carries the asking object's number there, and the
// answer carries it back, so the values reach the sink that asked. A number
// is never 0 and is not reused while its object exists.
//
// Requires the server's global lock for every call: objects come and go
// under it, and answers are delivered under it.
class DataShareDirectory {
 public:
  // A number for `sink` (which must stay valid until Remove).
  uint32_t Add(CSink* sink);
  void Remove(uint32_t requester);
  // The sink of `requester`; null when that object is gone.
  CSink* Find(uint32_t requester) const;

 private:
  uint32_t next_ = 1;
  std::unordered_map<uint32_t, CSink*> sinks_;
};

// What the archive hooks of the peer links work on. Filled in as the
// server starts; each member must outlive the peer network.
struct PeerArchiveContext {
  CExeModule* module = nullptr;
  CDiskHistory* history = nullptr;  // null: requests of peers are not answered
  PeerNetwork* network = nullptr;
  DataShareDirectory* directory = nullptr;
};

// Peer archive requests (RequestArchiveTimeSpan of another PC): for a
// channel of this PC that exists, its archive is read (at most
// kMaxPeerEntries values, thinned when the request has an end) and the
// answer goes to the asking PC's link. Requests for other channels are
// ignored. Requires the global lock.
void AnswerPeerArchiveRequest(const PeerArchiveContext& context, const ArchiveRequestItem& request);
// Peer archive answers (ReceiveArchiveValues): delivered as an archive
// answer to the asking object's sink when the channel is known here and
// that sink still takes archive answers for it; dropped otherwise.
// Requires the global lock.
void DeliverPeerArchiveAnswer(const PeerArchiveContext& context,
                              const PeerArchiveAnswerItem& answer);

// The two hooks above for the peer network; `context` must outlive it.
PeerServices ArchivePeerServices(const PeerArchiveContext* context);

}  // namespace mv

#endif  // MV_SERVER_DATA_SHARE_PEER_ARCHIVE_H_
