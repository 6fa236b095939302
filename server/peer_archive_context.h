#ifndef MV_SERVER_PEER_ARCHIVE_CONTEXT_H_
#define MV_SERVER_PEER_ARCHIVE_CONTEXT_H_

#include <cstdint>

#include "server/core/archive/disk_history.h"
#include "server/core/exe_module.h"
#include "server/core/peers/peer_network.h"
#include "server/core/delivery/sink.h"
#include "server/requester_directory.h"

namespace mv {

// What the archive hooks of the peer links work on. Filled in as the
// server starts; each member must outlive the peer network.
struct PeerArchiveContext {
  CExeModule* module = nullptr;
  CDiskHistory* history = nullptr;  // null: requests of peers are not answered
  PeerNetwork* network = nullptr;
  RequesterDirectory* directory = nullptr;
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

#endif  // MV_SERVER_PEER_ARCHIVE_CONTEXT_H_
