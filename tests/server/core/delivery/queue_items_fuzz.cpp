// Feeds arbitrary bytes to every queue-item reader and to the mailbox merge:
// these payloads also arrive from other PCs as peer messages, so no input may
// read outside the buffer or crash.
#include <cstddef>
#include <cstdint>

#include "server/core/delivery/item_merge.h"
#include "server/core/base/queue_items.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mv;
  const PayloadView p(data, size);
  std::vector<ChannelID> ids;
  uint32_t word = 0;
  ValuesItem values;
  ChannelValuesItem run;
  PeerArchiveAnswerItem answer;
  ArchiveRequestItem request;
  TripEventsItem trips;
  LogStatusItem log;
  AlarmStatusItem alarm;
  TripDefinitionsItem trip_defs;
  NetworkStatusItem net;
  ChannelDefinitionsItem defs;
  PeerInboxItem inbox;
  DecodeChannelIdList(p, &ids);
  DecodeComputerId(p, &word);
  DecodeValues(p, &values);
  DecodeChannelValues(p, &run);
  DecodePeerArchiveAnswer(p, &answer);
  DecodeArchiveRequest(p, &request);
  DecodeTripEvents(p, &trips);
  DecodeLogStatus(p, &log);
  DecodeAlarmStatus(p, &alarm);
  DecodeTripDefinitions(p, &trip_defs);
  DecodeNetworkStatus(p, &net);
  DecodeChannelDefinitions(p, &defs);
  DecodePeerInbox(p, &inbox);
  HeaderWordOf(p);

  // Merging the input with a copy of itself, for every mergeable kind.
  const Payload copy(data, data + size);
  const Payload chain[] = {copy, copy};
  for (ItemKind kind : {ItemKind::kChannelsChanged, ItemKind::kChannelDefinitions, ItemKind::kValues,
                        ItemKind::kChannelValues, ItemKind::kTripEvents, ItemKind::kTripDefinitions}) {
    ItemKind result = kind;
    Payload merged;
    size_t skipped = 0;
    MergePayloads(kind, chain, &result, &merged, &skipped);
  }
  return 0;
}
