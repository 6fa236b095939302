/*
 * Turns the items that threads and peers exchange into flat byte payloads and back. For items made
 * of columns, the encoder writes the head words, then the offsets that the item's ColumnLayout
 * derives from the entry count, then one column after the other in the layout's order. The decoder
 * reads the head through the same layout, checks that the columns fit the payload, and only then
 * sizes its vectors and gathers entry i from each column. Items carrying the run of one channel
 * share WriteRun and ReadRunArrays, while small fixed items use literal offsets. No state is kept
 * between calls.
 */
#include "server/core/base/queue_items.h"

#include <cstring>

#include "server/core/base/item_bytes.h"

namespace mv {
namespace {

// Checks that `n` strings fit from `offset` and reads them. A string takes at
// least one byte, which bounds n before anything is allocated.
bool ReadStrings(const ItemReader& r, uint64_t offset, uint64_t n, std::vector<std::string>* out) {
  if (!r.Fits(offset, n, 1)) return false;
  return r.CStrings(offset, n, out);
}

// The bytes of the zero-terminated copies of one string member of `entries`.
template <typename Entry>
size_t StringColumnBytes(const std::vector<Entry>& entries, std::string Entry::*member) {
  // Counts with strlen, not size(), because a string is written only up to its first zero byte:
  // "ab\0cd" takes 3 bytes. Counting 6 would shift the offset of every column behind this one.
  size_t total = 0;
  for (const Entry& e : entries) total += std::strlen((e.*member).c_str()) + 1;
  return total;
}

// Reads the run of h.count() values whose values, times and qualities are
// the columns `first`, `first + 1` and `first + 2` of `h`.
bool ReadRunArrays(const ItemReader& r, const ColumnHeader& h, size_t first, ChannelValues* run) {
  // The count comes from the payload, so the columns are checked before `n` records are allocated.
  // The check covers the fixed columns outside the run too, which is why the reads below, and the
  // id reads in DecodeValues, ignore their results.
  if (!h.FixedColumnsFit(r)) return false;
  const uint32_t n = h.count();
  run->records.assign(n, ValueRecord{});
  for (uint32_t i = 0; i < n; ++i) {
    ValueRecord& v = run->records[i];
    r.F32(h.At(first, i), &v.value);
    r.U64(h.At(first + 1, i), &v.time);
    r.U8(h.At(first + 2, i), &v.quality);
  }
  return true;
}

// Holds only for layouts whose columns all have a fixed width, since string bytes are not counted.
// The run columns take 4 + 8 + 1 = 13 bytes per value.
size_t RunBytes(const ColumnLayout& layout, size_t n) {
  return layout.HeaderSize() + layout.FixedEntryBytes() * n;
}

// Writes a run item at `p`, every one of its RunBytes bytes: the layout's
// head words (as many as the layout has), its offsets and the run.
void WriteRun(const ColumnLayout& layout, std::span<const uint32_t> head, const ChannelRun& run,
              uint8_t* p) {
  const size_t n = run.records.size();
  // Each word moves `p` on by 4, so `head` must have exactly the layout's number of head words;
  // otherwise the offsets land in the wrong place and the writes no longer match RunBytes.
  for (uint32_t word : head) {
    PutU32(p, word);
    p += 4;
  }
  // The columns follow each other without padding. With n = 2 and the 24-byte header of
  // kChannelValuesLayout, the values start at 24, the times at 32 and the qualities at 48, and the
  // item ends at 50.
  uint8_t* values = layout.PutOffsets(p, n);
  uint8_t* times = values + 4 * n;
  uint8_t* qualities = times + 8 * n;
  for (size_t i = 0; i < n; ++i) {
    const ValueRecord& v = run.records[i];
    PutU32(values + 4 * i, FloatBits(v.value));
    // With an odd n the times do not start at a multiple of 8 (n = 1 puts them at byte 28), so
    // they are stored through PutU64 and not through a uint64_t pointer.
    PutU64(times + 8 * i, v.time);
    qualities[i] = v.quality;
  }
}

// Writes a run item from byte `at` of `out`, which ends behind it. The
// payload is sized once and every byte written in place, so a reused
// payload keeps its memory and nothing of its former contents survives.
void EncodeRunAt(const ColumnLayout& layout, std::span<const uint32_t> head,
                 const ChannelValues& run, size_t at, Payload* out) {
  out->resize(at + RunBytes(layout, run.records.size()));
  // The address is taken after the resize, which may have moved the payload's memory.
  WriteRun(layout, head, run, out->data() + at);
}

Payload EncodeRun(const ColumnLayout& layout, std::span<const uint32_t> head,
                  const ChannelValues& run) {
  Payload out;
  EncodeRunAt(layout, head, run, 0, &out);
  return out;
}

}  // namespace

uint32_t HeaderWordOf(PayloadView payload) {
  uint32_t word = 0;
  // The result is ignored on purpose: on a payload that is too short, `word` keeps its 0. A caller
  // therefore cannot tell a short payload from a header word of 0.
  ItemReader(payload).U32(0, &word);
  return word;
}

Payload EncodeChannelIdList(std::span<const ChannelID> ids) {
  ItemWriter w(ids.size() * 4);
  for (ChannelID id : ids) w.U32(id);
  return w.Take();
}

bool DecodeChannelIdList(PayloadView payload, std::vector<ChannelID>* ids) {
  // After this test every read below lies within the payload. An empty payload passes and gives an
  // empty list.
  if (payload.size() % 4 != 0) return false;
  ItemReader r(payload);
  ids->assign(payload.size() / 4, 0);
  for (size_t i = 0; i < ids->size(); ++i) r.U32(4 * i, &(*ids)[i]);
  return true;
}

Payload EncodeComputerId(uint32_t computer_id) {
  ItemWriter w(4);
  w.U32(computer_id);
  return w.Take();
}

bool DecodeComputerId(PayloadView payload, uint32_t* computer_id) {
  // The size must match exactly, unlike in the fixed items further down, which accept extra bytes
  // behind their fields.
  if (payload.size() != 4) return false;
  return ItemReader(payload).U32(0, computer_id);
}

Payload EncodeValues(const ValuesItem& item) {
  const size_t n = item.entries.size();
  // The header is 2 head words and 4 offsets, 24 bytes, and an entry takes 4 + 4 + 8 + 1 = 17. Two
  // entries put the columns at 24, 32, 40 and 56 and end at 58.
  ItemWriter w(kValuesLayout.HeaderSize() + kValuesLayout.FixedEntryBytes() * n);
  w.U32(item.header);
  w.U32(static_cast<uint32_t>(n));
  kValuesLayout.WriteOffsets(w, n);
  // One pass per column, in the order of kValuesColumns. The offsets are already written, so a
  // pass moved or left out would make them point at other data.
  for (const ValueEntry& e : item.entries) w.U32(e.id);
  for (const ValueEntry& e : item.entries) w.F32(e.record.value);
  for (const ValueEntry& e : item.entries) w.U64(e.record.time);
  for (const ValueEntry& e : item.entries) w.U8(e.record.quality);
  return w.Take();
}

bool DecodeValues(PayloadView payload, ValuesItem* item) {
  ItemReader r(payload);
  ColumnHeader h;
  ChannelValues run;
  // Column 0 holds the ids, so the run starts at column 1. Decoding into a local run leaves `item`
  // untouched when a check fails.
  if (!h.Read(kValuesLayout, r) || !ReadRunArrays(r, h, 1, &run)) return false;
  const uint32_t n = h.count();
  item->header = h.word(0);
  item->entries.assign(n, ValueEntry{});
  for (uint32_t i = 0; i < n; ++i) {
    r.U32(h.At(0, i), &item->entries[i].id);
    item->entries[i].record = run.records[i];
  }
  return true;
}

Payload EncodeChannelValues(const ChannelValuesItem& item) {
  Payload out;
  EncodeChannelValuesInto(item.header, item.run, &out);
  return out;
}

void EncodeChannelValuesInto(uint32_t header, const ChannelValues& run, Payload* out) {
  // The count has to be the second head word, where ColumnHeader looks for it. The id comes third
  // and is read back as word 2.
  const uint32_t head[] = {header, static_cast<uint32_t>(run.records.size()), run.id};
  EncodeRunAt(kChannelValuesLayout, head, run, 0, out);
}

// For example, n = 2 gives 24 + 13 * 2 = 50 bytes.
size_t ChannelValuesBytes(size_t n) { return RunBytes(kChannelValuesLayout, n); }

void WriteChannelValues(uint32_t header, const ChannelRun& run, uint8_t* out) {
  const uint32_t head[] = {header, static_cast<uint32_t>(run.records.size()), run.id};
  WriteRun(kChannelValuesLayout, head, run, out);
}

bool DecodeChannelValues(PayloadView payload, ChannelValuesItem* item) {
  ItemReader r(payload);
  ColumnHeader h;
  ChannelValues run;
  if (!h.Read(kChannelValuesLayout, r) || !ReadRunArrays(r, h, 0, &run)) return false;
  run.id = h.word(2);
  item->header = h.word(0);
  item->run = std::move(run);
  return true;
}

Payload EncodePeerArchiveAnswer(const PeerArchiveAnswerItem& item) {
  // The requester sits between the count and the channel id, so here the id is word 3 and not word
  // 2 as in a channel-values item. The fourth head word also makes the header 28 bytes long.
  const uint32_t head[] = {item.header, static_cast<uint32_t>(item.run.records.size()),
                           item.requester, item.run.id};
  return EncodeRun(kPeerArchiveAnswerLayout, head, item.run);
}

bool DecodePeerArchiveAnswer(PayloadView payload, PeerArchiveAnswerItem* item) {
  ItemReader r(payload);
  ColumnHeader h;
  ChannelValues run;
  if (!h.Read(kPeerArchiveAnswerLayout, r) || !ReadRunArrays(r, h, 0, &run)) return false;
  run.id = h.word(3);
  item->header = h.word(0);
  item->requester = h.word(2);
  item->run = std::move(run);
  return true;
}

Payload EncodeArchiveRequest(const ArchiveRequestItem& item) {
  ItemWriter w(kArchiveRequestSize);
  w.U32(item.header);
  w.U32(item.requester);
  w.U32(item.asking_prefix);
  w.U32(item.id);
  w.U32(item.max_count);
  // Fills bytes 20 to 23, so that the two times start at 24 and 32, where DecodeArchiveRequest
  // reads them, and the item comes to 40 bytes.
  w.U32(0);  // reserved
  w.U64(item.start);
  w.U64(item.end);
  return w.Take();
}

bool DecodeArchiveRequest(PayloadView payload, ArchiveRequestItem* item) {
  ItemReader r(payload);
  // This one test covers all the fixed offsets below, so the single reads need no check of their
  // own.
  if (r.size() < kArchiveRequestSize) return false;
  r.U32(0, &item->header);
  r.U32(4, &item->requester);
  r.U32(8, &item->asking_prefix);
  r.U32(12, &item->id);
  r.U32(16, &item->max_count);
  r.U64(24, &item->start);
  r.U64(32, &item->end);
  return true;
}

Payload EncodeTripEvents(const TripEventsItem& item) {
  const size_t n = item.events.size();
  // An event takes 4 + 2 + 1 + 8 + 8 = 23 bytes behind a 28-byte header. Two events put the
  // columns at 28, 36, 40, 42 and 58 and end at 74.
  ItemWriter w(kTripEventsLayout.HeaderSize() + kTripEventsLayout.FixedEntryBytes() * n);
  w.U32(item.header);
  w.U32(static_cast<uint32_t>(n));
  kTripEventsLayout.WriteOffsets(w, n);
  for (const TripEvent& e : item.events) w.U32(e.id);
  for (const TripEvent& e : item.events) w.I16(e.trip_number);
  for (const TripEvent& e : item.events) w.U8(e.activation);
  for (const TripEvent& e : item.events) w.U64(e.time);
  for (const TripEvent& e : item.events) w.F64(e.value);
  return w.Take();
}

bool DecodeTripEvents(PayloadView payload, TripEventsItem* item) {
  ItemReader r(payload);
  ColumnHeader h;
  if (!h.Read(kTripEventsLayout, r) || !h.FixedColumnsFit(r)) return false;
  const uint32_t n = h.count();
  item->header = h.word(0);
  item->events.assign(n, TripEvent{});
  for (uint32_t i = 0; i < n; ++i) {
    TripEvent& e = item->events[i];
    r.U32(h.At(0, i), &e.id);
    r.I16(h.At(1, i), &e.trip_number);
    r.U8(h.At(2, i), &e.activation);
    r.U64(h.At(3, i), &e.time);
    r.F64(h.At(4, i), &e.value);
  }
  return true;
}

Payload EncodeLogStatus(const LogStatusItem& item) {
  ItemWriter w(6);
  w.I16(item.message_type);
  w.I16(item.group);
  w.I16(item.rule);
  return w.Take();
}

bool DecodeLogStatus(PayloadView payload, LogStatusItem* item) {
  ItemReader r(payload);
  // The size is tested first so that a short payload changes no field of `item`.
  return r.size() >= 6 && r.I16(0, &item->message_type) && r.I16(2, &item->group) &&
         r.I16(4, &item->rule);
}

Payload EncodeAlarmStatus(const AlarmStatusItem& item) {
  ItemWriter w(8);
  w.I16(item.alarm_type);
  w.I16(item.active);
  w.U32(item.id);
  return w.Take();
}

bool DecodeAlarmStatus(PayloadView payload, AlarmStatusItem* item) {
  ItemReader r(payload);
  return r.size() >= 8 && r.I16(0, &item->alarm_type) && r.I16(2, &item->active) &&
         r.U32(4, &item->id);
}

Payload EncodeTripDefinitions(const TripDefinitionsItem& item) {
  const size_t n = item.entries.size();
  // One length for each string column of the layout. WriteOffsets needs it because the entry count
  // alone does not give the size of such a column.
  const size_t names[] = {StringColumnBytes(item.entries, &TripDefinitionEntry::name)};
  ItemWriter w(kTripDefinitionsLayout.HeaderSize() +
               kTripDefinitionsLayout.FixedEntryBytes() * n + names[0]);
  w.U32(item.header);
  w.U32(static_cast<uint32_t>(n));
  kTripDefinitionsLayout.WriteOffsets(w, n, names);
  for (const auto& e : item.entries) w.U32(e.id);
  for (const auto& e : item.entries) w.I16(e.trip_number);
  for (const auto& e : item.entries) w.I16(e.trip_type);
  for (const auto& e : item.entries) w.F32(e.level);
  for (const auto& e : item.entries) w.F32(e.hysteresis);
  for (const auto& e : item.entries) w.CString(e.name);
  return w.Take();
}

bool DecodeTripDefinitions(PayloadView payload, TripDefinitionsItem* item) {
  ItemReader r(payload);
  ColumnHeader h;
  if (!h.Read(kTripDefinitionsLayout, r) || !h.FixedColumnsFit(r)) return false;
  const uint32_t n = h.count();
  std::vector<std::string> names;
  // Column 5 is the string column, which is checked and read here apart from the fixed ones. This
  // happens before `item` is touched, so a bad name leaves it as it was.
  if (!ReadStrings(r, h.column(5), n, &names)) return false;
  item->header = h.word(0);
  item->entries.assign(n, TripDefinitionEntry{});
  for (uint32_t i = 0; i < n; ++i) {
    TripDefinitionEntry& e = item->entries[i];
    r.U32(h.At(0, i), &e.id);
    r.I16(h.At(1, i), &e.trip_number);
    r.I16(h.At(2, i), &e.trip_type);
    r.F32(h.At(3, i), &e.level);
    r.F32(h.At(4, i), &e.hysteresis);
    e.name = std::move(names[i]);
  }
  return true;
}

Payload EncodeNetworkStatus(const NetworkStatusItem& item) {
  // 17 is the 16 bytes of fixed fields plus the terminator of the name.
  ItemWriter w(17 + item.pc_name.size());
  w.U32(item.pc_number);
  w.I32(item.pc_info);
  w.U64(item.change_time);
  w.CString(item.pc_name);
  return w.Take();
}

bool DecodeNetworkStatus(PayloadView payload, NetworkStatusItem* item) {
  ItemReader r(payload);
  std::vector<std::string> name;
  // The fields are read straight into `item`, so a payload cut off in the middle returns false
  // with the earlier fields already overwritten.
  if (!r.U32(0, &item->pc_number) || !r.I32(4, &item->pc_info) || !r.U64(8, &item->change_time) ||
      !ReadStrings(r, 16, 1, &name)) {
    return false;
  }
  item->pc_name = std::move(name[0]);
  return true;
}

Payload EncodeChannelDefinitions(const ChannelDefinitionsItem& item) {
  const auto& defs = item.definitions;
  const size_t n = defs.size();
  const ColumnLayout& layout = kChannelDefinitionsLayout;
  if (n == 0) {
    // The empty list: the ids' offset, the other offsets 0, and the prefix.
    ItemWriter w(layout.HeaderSize() + 4);
    w.U32(item.header);
    w.U32(0);
    w.U32(static_cast<uint32_t>(layout.HeaderSize()));
    for (size_t i = 1; i < layout.widths.size(); ++i) w.U32(0);
    w.U32(item.empty_list_prefix);
    return w.Take();
  }
  // The order must be that of the string columns in the layout: 1, 3 and 4. For one definition
  // with name "T1", an empty description and units "K" the lengths are 3, 1 and 2. The names then
  // start at 52, the data types at 55, the descriptions at 57, the units at 58 and the exponents
  // at 60, and the payload ends at 48 + 20 + 6 = 74.
  const size_t strings[] = {StringColumnBytes(defs, &ChannelDefinition::name),
                            StringColumnBytes(defs, &ChannelDefinition::description),
                            StringColumnBytes(defs, &ChannelDefinition::units)};
  ItemWriter w(layout.HeaderSize() + layout.FixedEntryBytes() * n + strings[0] + strings[1] +
               strings[2]);
  w.U32(item.header);
  w.U32(static_cast<uint32_t>(n));
  layout.WriteOffsets(w, n, strings);
  for (const auto& d : defs) w.U32(d.id);
  for (const auto& d : defs) w.CString(d.name);
  for (const auto& d : defs) w.I16(static_cast<int16_t>(d.data_type));
  for (const auto& d : defs) w.CString(d.description);
  for (const auto& d : defs) w.CString(d.units);
  for (const auto& d : defs) w.I16(d.exponent);
  for (const auto& d : defs) w.F32(d.lower_limit);
  for (const auto& d : defs) w.F32(d.upper_limit);
  for (const auto& d : defs) w.I16(d.digits);
  for (const auto& d : defs) w.I16(d.post_comma_digits);
  return w.Take();
}

bool DecodeChannelDefinitions(PayloadView payload, ChannelDefinitionsItem* item) {
  ItemReader r(payload);
  ColumnHeader h;
  if (!h.Read(kChannelDefinitionsLayout, r)) return false;
  const uint32_t n = h.count();
  // Handled before the column checks because an empty list has its own form, in which the offsets
  // behind the first are 0 and a prefix word may follow the header.
  if (n == 0) {
    item->header = h.word(0);
    item->definitions.clear();
    item->empty_list_prefix = 0;
    // Absent in a bare header-only list.
    r.U32(kChannelDefinitionsLayout.HeaderSize(), &item->empty_list_prefix);
    return true;
  }
  if (!h.FixedColumnsFit(r)) return false;
  std::vector<std::string> names, descriptions, units;
  // All three string columns are read before `item` changes, so a failure in the last one leaves
  // no half-filled list.
  if (!ReadStrings(r, h.column(1), n, &names) || !ReadStrings(r, h.column(3), n, &descriptions) ||
      !ReadStrings(r, h.column(4), n, &units)) {
    return false;
  }
  item->header = h.word(0);
  item->empty_list_prefix = 0;
  item->definitions.assign(n, ChannelDefinition{});
  for (uint32_t i = 0; i < n; ++i) {
    ChannelDefinition& d = item->definitions[i];
    r.U32(h.At(0, i), &d.id);
    d.name = std::move(names[i]);
    int16_t data_type = 0;
    r.I16(h.At(2, i), &data_type);
    d.data_type = static_cast<EDataTypes>(data_type);
    d.description = std::move(descriptions[i]);
    d.units = std::move(units[i]);
    r.I16(h.At(5, i), &d.exponent);
    r.F32(h.At(6, i), &d.lower_limit);
    r.F32(h.At(7, i), &d.upper_limit);
    r.I16(h.At(8, i), &d.digits);
    r.I16(h.At(9, i), &d.post_comma_digits);
  }
  return true;
}

Payload EncodePeerInbox(const PeerInboxItem& item) {
  ItemWriter w(4 + item.message.size());
  w.U32(item.identity);
  w.Bytes(item.message);
  return w.Take();
}

bool DecodePeerInbox(PayloadView payload, PeerInboxItem* item) {
  ItemReader r(payload);
  // Success proves that at least 4 bytes are there, which the `begin() + 4` below depends on. A
  // payload of exactly 4 bytes gives an empty message.
  if (!r.U32(0, &item->identity)) return false;
  item->message.assign(payload.begin() + 4, payload.end());
  return true;
}

}  // namespace mv
