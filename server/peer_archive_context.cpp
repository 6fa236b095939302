#include "server/peer_archive_context.h"

#include <algorithm>

#include "server/core/peers/peer_messages.h"

namespace mv {
namespace {

constexpr int kArchiveAnswerPriority = 1;

}  // namespace

void AnswerPeerArchiveRequest(const PeerArchiveContext& context,
                              const ArchiveRequestItem& request) {
  if (context.module == nullptr || context.history == nullptr || context.network == nullptr) return;
  ChannelDefinition info;
  if (ComputerIdOf(request.id) != context.module->settings().computer_id ||
      !context.module->GetChannelDefinition(request.id, &info)) {
    return;
  }
  // A peer may ask for any count; more than one message series may carry
  // is not read.
  const int count = static_cast<int>(std::min<uint32_t>(request.max_count, kMaxPeerEntries));
  PeerArchiveAnswerItem answer;
  answer.requester = request.requester;
  answer.run.id = request.id;
  answer.run.records = context.history->ReadRange(request.id, info.data_type, count, request.start,
                                                  request.end, request.end != 0);
  // No link or no room: the asking PC has no way to learn it, as when the
  // answer is lost on the wire; its mailbox counts the drop.
  (void)context.network->PostToLink(ComputerIdOf(request.asking_prefix),
                                    ItemKind::kArchiveAnswer, EncodePeerArchiveAnswer(answer),
                                    kArchiveAnswerPriority);
}

void DeliverPeerArchiveAnswer(const PeerArchiveContext& context,
                              const PeerArchiveAnswerItem& answer) {
  if (context.module == nullptr || context.directory == nullptr) return;
  CSink* sink = context.directory->Find(answer.requester);
  ChannelDefinition info;
  if (sink == nullptr || !context.module->GetChannelDefinition(answer.run.id, &info) ||
      !sink->registered() || !sink->WantsChannel(dsskArchiveRequests, answer.run.id)) {
    return;
  }
  ChannelValuesItem item;
  item.run = answer.run;
  sink->PostToSink(ItemKind::kArchiveAnswer, EncodeChannelValues(item), /*high=*/false);
}

PeerServices ArchivePeerServices(const PeerArchiveContext* context) {
  PeerServices services;
  services.archive_request = [context](const ArchiveRequestItem& request) {
    AnswerPeerArchiveRequest(*context, request);
  };
  services.archive_answer = [context](const PeerArchiveAnswerItem& answer) {
    DeliverPeerArchiveAnswer(*context, answer);
  };
  return services;
}

}  // namespace mv
