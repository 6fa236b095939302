#ifndef MV_SERVER_CORE_DELIVERY_ITEM_MERGE_H_
#define MV_SERVER_CORE_DELIVERY_ITEM_MERGE_H_

#include <span>
#include <vector>

#include "server/core/base/queue_items.h"
#include "server/core/delivery/value_columns.h"

namespace mv {

// True for the kinds whose directly following items of the same kind a
// mailbox reader takes together as one item: 2, 5, 6, 8, 9, 14 and 17.
bool IsMergeableKind(ItemKind kind);

// Builds one payload from a chain of payloads of one mergeable kind, in
// queue order. The result keeps the first payload's header word:
//   2, 5  the identifier lists joined;
//   6, 17 the entries of all lists in order;
//   8     all entries, sorted by identifier and time;
//   9     one channel: one kind-9 run sorted by time; several channels: one
//         kind-8 item sorted by identifier and time (*result_kind becomes 8);
//   14    all events, sorted by SortTripEvents.
// A payload that does not decode is left out (it could not be delivered
// either); *skipped counts them. Returns false, touching nothing, when no
// payload of the chain decodes or the kind does not merge.
[[nodiscard]] bool MergePayloads(ItemKind kind, std::span<const PayloadView> chain, ItemKind* result_kind,
                   Payload* merged, size_t* skipped);
// The same for a chain of owned payloads.
bool MergePayloads(ItemKind kind, std::span<const Payload> chain, ItemKind* result_kind,
                   Payload* merged, size_t* skipped);

// The entries of a chain of value payloads of `kind` (8, or 9 of one or
// several channels) in `*columns` (emptied first, its memory kept), sorted by
// identifier and time: what MergePayloads encodes for these kinds, without
// the payload. *result_kind becomes 9 when every run was of one channel
// (`*channel`, when given, receives it), else 8. A payload that does not
// decode is left out; *skipped counts them. False when none decodes or the
// kind is another.
[[nodiscard]] bool MergeValuePayloads(ItemKind kind, std::span<const PayloadView> chain,
                                      ValueColumns* columns, ItemKind* result_kind,
                                      ChannelID* channel, size_t* skipped);

// Sorts by identifier (unsigned) and then by time; entries with equal keys
// keep their order. Leaves an already ordered list as it is.
void SortValueEntries(std::vector<ValueEntry>* entries);

// The trip-event order of the server: a Shell sort whose first gap is n / 2,
// each next gap gap * 5 / 11 (but 1 after 2), ending with the pass of gap 1.
// Key: the identifier as a signed 32-bit number, then the time (unsigned);
// without identifiers only the time. Entries move as a whole.
void SortTripEvents(std::vector<TripEvent>* events, bool by_identifier = true);

}  // namespace mv

#endif  // MV_SERVER_CORE_DELIVERY_ITEM_MERGE_H_
