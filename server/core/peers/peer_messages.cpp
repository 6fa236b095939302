/*
 * Translates between the server's mailbox items and the messages peers exchange. Inbound,
 * DecodePeerMessage() picks a decoder by the kind in the first two bytes and fills the matching
 * member of the result; SpeaksOnlyFor() then tells whether what the message names belongs to one
 * given PC. Outbound, WireMessageFor() turns an item into a message or drops it, and
 * SplitForWire() cuts a message over the limit into several that can each be decoded alone. The
 * functions keep no state between calls.
 */
#include "server/core/peers/peer_messages.h"

#include <algorithm>
#include <cstring>

#include "server/core/base/item_bytes.h"

namespace mv {
namespace {

// The fixed part (header) of each array kind.
constexpr size_t kRemovedHeader = 8;
constexpr size_t kDefinitionsHeader = kChannelDefinitionsLayout.HeaderSize();
constexpr size_t kValuesHeader = kValuesLayout.HeaderSize();
constexpr size_t kAnswerHeader = kPeerArchiveAnswerLayout.HeaderSize();
constexpr size_t kTripDefinitionsHeader = kTripDefinitionsLayout.HeaderSize();
constexpr size_t kTripEventsHeader = kTripEventsLayout.HeaderSize();

// Reads the entry count at offset 4 and refuses negative or excessive ones.
bool CountOk(const ItemReader& r) {
  // Read as unsigned, a count of -1 becomes 4294967295, so the one comparison refuses negative
  // counts too.
  uint32_t n = 0;
  return r.U32(4, &n) && n <= kMaxPeerEntries;
}

bool DecodeConfig(PayloadView m, PeerConfig* c) {
  // Even an empty text has its terminator, hence one byte more than the fixed part. The size is
  // checked once here; the results of the reads below are not looked at.
  if (m.size() < kPeerConfigFixedBytes + 1) return false;
  ItemReader r(m);
  r.U16(2, &c->sender_id);
  r.U16(4, &c->receiver_number);
  r.U32(8, &c->config_date);
  r.U32(12, &c->config_time);
  r.U32(16, &c->network_timeout_ms);
  r.U32(20, &c->reconnect_delay_ms);
  r.U16(24, &c->tcp_port);
  r.U8(26, &c->full_var_names);
  const uint8_t* text = m.data() + kPeerConfigFixedBytes;
  const size_t room = m.size() - kPeerConfigFixedBytes;
  // The search covers only the bytes left in the message, so an unterminated text fails instead of
  // being read past the end. Bytes after the terminator are ignored.
  const void* end = std::memchr(text, 0, room);
  if (end == nullptr) return false;
  c->network_text.assign(reinterpret_cast<const char*>(text),
                         static_cast<const uint8_t*>(end) - text);
  return true;
}

bool DecodeRemoved(PayloadView m, std::vector<ChannelID>* ids) {
  ItemReader r(m);
  if (m.size() < kRemovedHeader || !CountOk(r)) return false;
  uint32_t n = 0;
  r.U32(4, &n);
  // Checked before the vector is sized, so a count the message cannot hold causes no allocation.
  // Three identifiers, for example, need 8 + 3 * 4 = 20 bytes.
  if (!r.Fits(kRemovedHeader, n, 4)) return false;
  ids->assign(n, 0);
  for (uint32_t i = 0; i < n; ++i) r.U32(kRemovedHeader + 4ull * i, &(*ids)[i]);
  return true;
}

// True for an empty list, as is EntriesOf() below; a caller to whom an empty list means something
// must test for it first.
bool AllOf(std::span<const ChannelID> ids, uint32_t pc) {
  return std::all_of(ids.begin(), ids.end(), [pc](ChannelID id) { return ComputerIdOf(id) == pc; });
}

template <typename Entry, typename IdOf>
bool EntriesOf(const std::vector<Entry>& entries, uint32_t pc, IdOf id_of) {
  return std::all_of(entries.begin(), entries.end(),
                     [&](const Entry& e) { return ComputerIdOf(id_of(e)) == pc; });
}

// Overwrites the first four bytes, lowest byte first, so kind 4 becomes 04 00 00 00. The payload
// must hold at least four bytes, which WireMessageFor() checks.
void SetWireKind(Payload* payload, uint32_t kind) {
  for (int i = 0; i < 4; ++i) (*payload)[i] = static_cast<uint8_t>(kind >> (8 * i));
}

// Counts up to the first zero byte and adds the terminator, so "abc" takes 4 and an empty string
// 1.
size_t StringBytes(const std::string& s) { return std::strlen(s.c_str()) + 1; }

// Groups `entries` greedily into runs whose encoded size (header plus the
// entries' sizes) stays within `limit`. An entry too large on its own is
// left out: no frame could carry it.
template <typename Entry, typename SizeOf>
std::vector<std::vector<Entry>> Chunk(const std::vector<Entry>& entries, size_t header,
                                      size_t limit, SizeOf size_of) {
  std::vector<std::vector<Entry>> chunks;
  std::vector<Entry> current;
  // Example with a header of 8, a limit of 20 and entries of 4 bytes: three entries fill the first
  // run exactly (8 + 12 = 20), and the fourth starts a new run at 8 + 4 = 12.
  size_t used = header;
  for (const Entry& e : entries) {
    const size_t s = size_of(e);
    if (header + s > limit) continue;
    if (used + s > limit) {
      // `current` is never empty here: with no entry in it `used` equals `header`, and an entry
      // too large for that was skipped above.
      chunks.push_back(std::move(current));
      // A moved-from vector has no guaranteed content, so it is cleared before it is filled again.
      current.clear();
      used = header;
    }
    current.push_back(e);
    used += s;
  }
  // An empty input, or one whose entries were all too large, gives no runs at all.
  if (!current.empty()) chunks.push_back(std::move(current));
  return chunks;
}

}  // namespace

Payload EncodePeerConfig(const PeerConfig& c) {
  // The fields before the text add up to 27 bytes, at the offsets DecodeConfig() reads; the last 1
  // is for the terminator.
  ItemWriter w(kPeerConfigFixedBytes + c.network_text.size() + 1);
  w.U16(static_cast<uint16_t>(PeerKind::kConfig));
  w.U16(c.sender_id);
  w.U16(c.receiver_number);
  w.U16(0);
  w.U32(c.config_date);
  w.U32(c.config_time);
  w.U32(c.network_timeout_ms);
  w.U32(c.reconnect_delay_ms);
  w.U16(c.tcp_port);
  w.U8(c.full_var_names);
  w.CString(c.network_text);
  return w.Take();
}

Payload EncodeChannelsRemovedMessage(std::span<const ChannelID> ids) {
  ItemWriter w(kRemovedHeader + 4 * ids.size());
  w.U16(static_cast<uint16_t>(PeerKind::kChannelsRemoved));
  w.U16(0);
  w.U32(static_cast<uint32_t>(ids.size()));
  for (ChannelID id : ids) w.U32(id);
  return w.Take();
}

bool DecodePeerMessage(PayloadView m, PeerMessage* out) {
  ItemReader r(m);
  uint16_t kind = 0;
  if (!r.U16(0, &kind)) return false;
  // A number without a matching case leaves the switch and is refused. `out` is written before the
  // decoders run, so its content counts only when the result is true.
  out->kind = static_cast<PeerKind>(kind);
  switch (out->kind) {
    case PeerKind::kConfig:
      return DecodeConfig(m, &out->config);
    case PeerKind::kChannelsRemoved:
      return DecodeRemoved(m, &out->ids);
    case PeerKind::kChannelDefinitions:
    case PeerKind::kChannelList:
      // The count is bounded before the decoder runs, so an excessive one never reaches it. The
      // other array kinds follow the same pattern.
      return m.size() >= kDefinitionsHeader && CountOk(r) &&
             DecodeChannelDefinitions(m, &out->definitions);
    case PeerKind::kValues:
      return m.size() >= kValuesHeader && CountOk(r) && DecodeValues(m, &out->values);
    case PeerKind::kArchiveRequest:
      return DecodeArchiveRequest(m, &out->archive_request);
    case PeerKind::kArchiveAnswer:
      return m.size() >= kAnswerHeader && CountOk(r) &&
             DecodePeerArchiveAnswer(m, &out->archive_answer);
    case PeerKind::kTripDefinitions:
    case PeerKind::kTripList:
      return m.size() >= kTripDefinitionsHeader && CountOk(r) &&
             DecodeTripDefinitions(m, &out->trip_definitions);
    case PeerKind::kTripEvents:
      return m.size() >= kTripEventsHeader && CountOk(r) &&
             DecodeTripEvents(m, &out->trip_events);
  }
  return false;
}

bool SpeaksOnlyFor(const PeerMessage& m, uint32_t pc) {
  switch (m.kind) {
    case PeerKind::kConfig:
      return m.config.sender_id == pc;
    case PeerKind::kChannelsRemoved:
      return AllOf(m.ids, pc);
    case PeerKind::kChannelList:
      // An empty list has no entries to compare and would pass for every PC. Its prefix is then
      // the only sign of whose channels it describes, so that is compared instead.
      if (m.definitions.definitions.empty()) {
        return ComputerIdOf(m.definitions.empty_list_prefix) == pc;
      }
      [[fallthrough]];
    case PeerKind::kChannelDefinitions:
      return EntriesOf(m.definitions.definitions, pc, [](const auto& d) { return d.id; });
    case PeerKind::kValues:
      return EntriesOf(m.values.entries, pc, [](const auto& e) { return e.id; });
    case PeerKind::kArchiveRequest:
      return ComputerIdOf(m.archive_request.asking_prefix) == pc;
    case PeerKind::kArchiveAnswer:
      return ComputerIdOf(m.archive_answer.run.id) == pc;
    case PeerKind::kTripDefinitions:
    case PeerKind::kTripList:
      return EntriesOf(m.trip_definitions.entries, pc, [](const auto& e) { return e.id; });
    case PeerKind::kTripEvents:
      return EntriesOf(m.trip_events.events, pc, [](const auto& e) { return e.id; });
  }
  // Reached only by a kind outside the enumeration, which speaks for no PC.
  return false;
}

std::optional<Payload> WireMessageFor(ItemKind kind, Payload payload) {
  uint32_t wire = 0;
  switch (kind) {
    case ItemKind::kStop:
    case ItemKind::kChannelsChanged:
    case ItemKind::kComputerIdChanged:
    case ItemKind::kChannelValues:
      return std::nullopt;
    case ItemKind::kChannelsRemoved: {
      std::vector<ChannelID> ids;
      // This item is decoded and built anew, unlike those below, which keep their bytes apart from
      // the kind. A removal of nothing is not sent.
      if (!DecodeChannelIdList(payload, &ids) || ids.empty()) return std::nullopt;
      return EncodeChannelsRemovedMessage(ids);
    }
    case ItemKind::kChannelDefinitions: wire = 3; break;
    case ItemKind::kValues: wire = 4; break;
    case ItemKind::kArchiveAnswer: wire = 7; break;
    case ItemKind::kArchiveRequest: wire = 6; break;
    case ItemKind::kTripDefinitions: wire = 8; break;
    default:
      // Kinds not named above go out byte for byte, so a new item kind that must stay on this
      // server needs a case of its own above.
      return payload;
  }
  if (payload.size() < 4) return std::nullopt;
  SetWireKind(&payload, wire);
  return payload;
}

std::vector<Payload> SplitForWire(Payload message, size_t limit) {
  std::vector<Payload> parts;
  // The usual case: a message within the limit is passed on whole, without being decoded.
  if (message.size() <= limit) {
    parts.push_back(std::move(message));
    return parts;
  }
  PeerMessage m;
  // A message over the limit that cannot be decoded cannot be divided either; the empty result
  // means that nothing is sent.
  if (!DecodePeerMessage(message, &m)) return parts;
  switch (m.kind) {
    case PeerKind::kChannelsRemoved:
      for (const auto& c : Chunk(m.ids, kRemovedHeader, limit, [](ChannelID) { return 4; })) {
        parts.push_back(EncodeChannelsRemovedMessage(c));
      }
      break;
    case PeerKind::kValues:
      for (auto& c : Chunk(m.values.entries, kValuesHeader, limit,
                           [](const ValueEntry&) { return kValuesLayout.FixedEntryBytes(); })) {
        // Each part repeats the original header, since batches of values have the same meaning
        // whether they come together or one by one.
        parts.push_back(EncodeValues(ValuesItem{m.values.header, std::move(c)}));
      }
      break;
    case PeerKind::kChannelDefinitions:
    case PeerKind::kChannelList: {
      auto size_of = [](const ChannelDefinition& d) {
        return kChannelDefinitionsLayout.FixedEntryBytes() + StringBytes(d.name) +
               StringBytes(d.description) + StringBytes(d.units);
      };
      // Only the first part keeps the original kind. A channel list stands for the full set of a
      // PC, so if a second part were a list too, it would remove the channels the first one had
      // just brought.
      uint32_t header = m.definitions.header;
      for (auto& c : Chunk(m.definitions.definitions, kDefinitionsHeader, limit, size_of)) {
        ChannelDefinitionsItem item;
        item.header = header;
        item.definitions = std::move(c);
        parts.push_back(EncodeChannelDefinitions(item));
        header = static_cast<uint32_t>(PeerKind::kChannelDefinitions);  // the rest adds
      }
      break;
    }
    case PeerKind::kArchiveAnswer:
      for (auto& c : Chunk(m.archive_answer.run.records, kAnswerHeader, limit,
                           [](const ValueRecord&) { return kPeerArchiveAnswerLayout.FixedEntryBytes(); })) {
        // The copy repeats the fields around the records in each part, so every part names the
        // channel it answers for; only the records differ.
        PeerArchiveAnswerItem item = m.archive_answer;
        item.run.records = std::move(c);
        parts.push_back(EncodePeerArchiveAnswer(item));
      }
      break;
    case PeerKind::kTripDefinitions:
    case PeerKind::kTripList: {
      // As with channels, a trip list is followed by plain trip definitions: a list cut in three
      // goes out as one list and two definition messages.
      uint32_t header = m.trip_definitions.header;
      for (auto& c : Chunk(m.trip_definitions.entries, kTripDefinitionsHeader, limit,
                           [](const TripDefinitionEntry& e) {
                             return kTripDefinitionsLayout.FixedEntryBytes() + StringBytes(e.name);
                           })) {
        parts.push_back(EncodeTripDefinitions(TripDefinitionsItem{header, std::move(c)}));
        header = static_cast<uint32_t>(PeerKind::kTripDefinitions);
      }
      break;
    }
    case PeerKind::kTripEvents:
      for (auto& c : Chunk(m.trip_events.events, kTripEventsHeader, limit,
                           [](const TripEvent&) { return kTripEventsLayout.FixedEntryBytes(); })) {
        parts.push_back(EncodeTripEvents(TripEventsItem{m.trip_events.header, std::move(c)}));
      }
      break;
    case PeerKind::kConfig:
    case PeerKind::kArchiveRequest:
      break;  // fixed size, never over the limit in practice
  }
  return parts;
}

}  // namespace mv
