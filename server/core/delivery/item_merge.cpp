/*
 * Turns a chain of queued payloads of one kind into a single payload. MergePayloads picks a helper
 * by kind; the helper drops and counts payloads it cannot use, joins the rest in chain order and,
 * for values and trip events, puts them in sorted order. Results are built in locals, and the
 * caller's outputs are assigned only on success. Value kinds pass through MergeValuePayloads,
 * which fills the caller's columns directly and can be used alone when no encoded payload is
 * needed.
 */
#include "server/core/delivery/item_merge.h"

#include <algorithm>

#include "server/core/delivery/value_columns.h"

namespace mv {
namespace {

// Survivors keep chain order, so front() is the first payload that decodes, not necessarily the
// first of the chain. *skipped is added to, never reset, so it must start at a set value.
template <typename Item, typename Decode>
std::vector<Item> DecodeAll(std::span<const PayloadView> chain, Decode decode, size_t* skipped) {
  std::vector<Item> items;
  items.reserve(chain.size());
  for (PayloadView p : chain) {
    // A fresh item for each payload keeps a failed decode from leaving data in the next one.
    Item item;
    if (decode(p, &item)) {
      items.push_back(std::move(item));
    } else {
      ++*skipped;
    }
  }
  return items;
}

bool MergeIdLists(std::span<const PayloadView> chain, Payload* merged, size_t* skipped) {
  Payload out;
  bool any = false;
  for (PayloadView p : chain) {
    // Lists are joined as raw bytes, so one odd length would shift every identifier after it.
    // Lengths 8, 6 and 4 give 12 bytes and one skip.
    if (p.size() % 4 != 0) {
      ++*skipped;
      continue;
    }
    out.insert(out.end(), p.begin(), p.end());
    // Tracked apart from out.empty(): an empty payload is a valid list, and a chain of such lists
    // still succeeds with an empty result.
    any = true;
  }
  if (any) *merged = std::move(out);
  return any;
}

bool MergeValueItems(ItemKind kind, std::span<const PayloadView> chain, ItemKind* result_kind,
                     Payload* merged, size_t* skipped) {
  ValueColumns columns;
  ChannelID channel = 0;
  if (!MergeValuePayloads(kind, chain, &columns, result_kind, &channel, skipped)) return false;
  *merged = *result_kind == ItemKind::kChannelValues ? EncodeChannelColumns(columns, channel)
                                                     : EncodeValueColumns(columns);
  return true;
}

bool MergeTripEvents(std::span<const PayloadView> chain, Payload* merged, size_t* skipped) {
  auto items = DecodeAll<TripEventsItem>(
      chain, [](PayloadView p, TripEventsItem* i) { return DecodeTripEvents(p, i); }, skipped);
  if (items.empty()) return false;
  TripEventsItem out;
  out.header = items.front().header;
  for (const auto& i : items) out.events.insert(out.events.end(), i.events.begin(), i.events.end());
  // Joining lists that are each in order does not give an ordered whole.
  SortTripEvents(&out.events);
  *merged = EncodeTripEvents(out);
  return true;
}

bool MergeTripDefinitions(std::span<const PayloadView> chain, Payload* merged, size_t* skipped) {
  auto items = DecodeAll<TripDefinitionsItem>(
      chain, [](PayloadView p, TripDefinitionsItem* i) { return DecodeTripDefinitions(p, i); },
      skipped);
  if (items.empty()) return false;
  TripDefinitionsItem out;
  out.header = items.front().header;
  // Repeated entries are kept, later ones behind earlier ones.
  for (const auto& i : items) out.entries.insert(out.entries.end(), i.entries.begin(), i.entries.end());
  *merged = EncodeTripDefinitions(out);
  return true;
}

bool MergeChannelDefinitions(std::span<const PayloadView> chain, Payload* merged, size_t* skipped) {
  auto items = DecodeAll<ChannelDefinitionsItem>(
      chain,
      [](PayloadView p, ChannelDefinitionsItem* i) { return DecodeChannelDefinitions(p, i); },
      skipped);
  if (items.empty()) return false;
  ChannelDefinitionsItem out;
  out.header = items.front().header;
  out.empty_list_prefix = items.front().empty_list_prefix;
  for (const auto& i : items) {
    out.definitions.insert(out.definitions.end(), i.definitions.begin(), i.definitions.end());
  }
  *merged = EncodeChannelDefinitions(out);
  return true;
}

}  // namespace

// Keep this list in step with the switch in MergePayloads, which returns false for a kind it does
// not handle.
bool IsMergeableKind(ItemKind kind) {
  switch (kind) {
    case ItemKind::kChannelsChanged:
    case ItemKind::kChannelsRemoved:
    case ItemKind::kChannelDefinitions:
    case ItemKind::kValues:
    case ItemKind::kChannelValues:
    case ItemKind::kTripEvents:
    case ItemKind::kTripDefinitions:
      return true;
    default:
      return false;
  }
}

bool MergeValuePayloads(ItemKind kind, std::span<const PayloadView> chain, ValueColumns* columns,
                        ItemKind* result_kind, ChannelID* channel, size_t* skipped) {
  if (kind != ItemKind::kValues && kind != ItemKind::kChannelValues) return false;
  // Reading appends, so old rows must go first. The columns are therefore emptied even when
  // nothing decodes, but left alone for a wrong kind.
  columns->Clear();
  const ValueChainRead read = AppendValuePayloads(kind, chain, columns);
  *skipped = read.skipped;
  if (read.read == 0) return false;
  // Runs of one batch come ordered by channel, each in time order: then
  // nothing moves.
  if (!read.ordered) SortByChannelAndTime(columns);
  *result_kind = kind == ItemKind::kChannelValues && read.one_channel ? ItemKind::kChannelValues
                                                                      : ItemKind::kValues;
  // Written whichever kind results, so check *result_kind before relying on it.
  if (channel != nullptr) *channel = read.channel;
  return true;
}

bool MergePayloads(ItemKind kind, std::span<const PayloadView> chain, ItemKind* result_kind,
                   Payload* merged, size_t* skipped) {
  size_t bad = 0;
  ItemKind out_kind = kind;
  Payload out;
  bool ok = false;
  switch (kind) {
    case ItemKind::kChannelsChanged:
    case ItemKind::kChannelsRemoved: ok = MergeIdLists(chain, &out, &bad); break;
    case ItemKind::kChannelDefinitions: ok = MergeChannelDefinitions(chain, &out, &bad); break;
    case ItemKind::kValues:
    case ItemKind::kChannelValues: ok = MergeValueItems(kind, chain, &out_kind, &out, &bad); break;
    case ItemKind::kTripEvents: ok = MergeTripEvents(chain, &out, &bad); break;
    case ItemKind::kTripDefinitions: ok = MergeTripDefinitions(chain, &out, &bad); break;
    default: return false;
  }
  if (!ok) return false;
  *result_kind = out_kind;
  *merged = std::move(out);
  *skipped = bad;
  return true;
}

bool MergePayloads(ItemKind kind, std::span<const Payload> chain, ItemKind* result_kind,
                   Payload* merged, size_t* skipped) {
  // The views borrow the bytes of the chain; passing a span of views selects the other overload.
  const std::vector<PayloadView> views(chain.begin(), chain.end());
  return MergePayloads(kind, std::span<const PayloadView>(views), result_kind, merged, skipped);
}

void SortValueEntries(std::vector<ValueEntry>* entries) {
  auto less = [](const ValueEntry& a, const ValueEntry& b) {
    return a.id != b.id ? a.id < b.id : a.record.time < b.record.time;
  };
  // Spares ordered input the stable sort's work.
  if (std::is_sorted(entries->begin(), entries->end(), less)) return;
  std::stable_sort(entries->begin(), entries->end(), less);
}

void SortTripEvents(std::vector<TripEvent>* events, bool by_identifier) {
  auto greater = [by_identifier](const TripEvent& a, const TripEvent& b) {
    if (by_identifier) {
      // Signed comparison puts 0xFFFFFFFF (-1) before 0.
      const int32_t ia = static_cast<int32_t>(a.id);
      const int32_t ib = static_cast<int32_t>(b.id);
      if (ia != ib) return ia > ib;
    }
    return a.time > b.time;
  };
  std::vector<TripEvent>& v = *events;
  const size_t n = v.size();
  // With fewer than two events the gap is 0 and no pass runs.
  size_t gap = n / 2;
  while (gap > 0) {
    for (size_t i = gap; i < n; ++i) {
      TripEvent moving = v[i];
      size_t j = i;
      // The j >= gap test keeps the unsigned j - gap from wrapping. Equal keys can still change
      // order through wide gaps: times 2a, 2b, 1, 3 become 1, 2b, 2a, 3 at gap 2.
      while (j >= gap && greater(v[j - gap], moving)) {
        v[j] = v[j - gap];
        j -= gap;
      }
      v[j] = moving;
    }
    // Without this exit the lower bound of 1 below would repeat the last pass forever.
    if (gap == 1) break;
    // For 20 events the gaps are 10, 4, 1.
    gap = gap == 2 ? 1 : std::max<size_t>(gap * 5 / 11, 1);
  }
}

}  // namespace mv
