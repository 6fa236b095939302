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
  // Any outcome is fine for fuzzed bytes; only a crash counts.
  (void)DecodeChannelIdList(p, &ids);
  (void)DecodeComputerId(p, &word);
  (void)DecodeValues(p, &values);
  (void)DecodeChannelValues(p, &run);
  (void)DecodePeerArchiveAnswer(p, &answer);
  (void)DecodeArchiveRequest(p, &request);
  (void)DecodeTripEvents(p, &trips);
  (void)DecodeLogStatus(p, &log);
  (void)DecodeAlarmStatus(p, &alarm);
  (void)DecodeTripDefinitions(p, &trip_defs);
  (void)DecodeNetworkStatus(p, &net);
  (void)DecodeChannelDefinitions(p, &defs);
  (void)DecodePeerInbox(p, &inbox);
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
