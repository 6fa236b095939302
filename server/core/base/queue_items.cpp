#include "server/core/base/queue_items.h"

#include <cstring>

#include "server/core/base/item_bytes.h"

namespace mv {
namespace {

// Array offsets are 32-bit words; a payload whose arrays would start beyond
// 4 GiB cannot be described, and nothing in the server builds one.
uint32_t Off(size_t offset) { return static_cast<uint32_t>(offset); }

// Reads the words of a header at 0, 4, 8, ... into `words`.
bool ReadWords(const ItemReader& r, size_t count, uint32_t* words) {
  for (size_t i = 0; i < count; ++i) {
    if (!r.U32(4 * i, &words[i])) return false;
  }
  return true;
}

// Checks that `n` strings fit from `offset` and reads them. A string takes at
// least one byte, which bounds n before anything is allocated.
bool ReadStrings(const ItemReader& r, uint64_t offset, uint64_t n, std::vector<std::string>* out) {
  if (!r.Fits(offset, n, 1)) return false;
  return r.CStrings(offset, n, out);
}

void WriteRunArrays(ItemWriter& w, const ChannelValues& run) {
  for (const ValueRecord& v : run.records) w.F32(v.value);
  for (const ValueRecord& v : run.records) w.U64(v.time);
  for (const ValueRecord& v : run.records) w.U8(v.quality);
}

// Reads n values, times and qualities from three offsets into `run`.
bool ReadRunArrays(const ItemReader& r, uint32_t n, uint32_t off_values, uint32_t off_times,
                   uint32_t off_qualities, ChannelValues* run) {
  if (!r.Fits(off_values, n, 4) || !r.Fits(off_times, n, 8) || !r.Fits(off_qualities, n, 1)) {
    return false;
  }
  run->records.assign(n, ValueRecord{});
  for (uint32_t i = 0; i < n; ++i) {
    ValueRecord& v = run->records[i];
    r.F32(off_values + 4ull * i, &v.value);
    r.U64(off_times + 8ull * i, &v.time);
    r.U8(off_qualities + uint64_t{i}, &v.quality);
  }
  return true;
}

}  // namespace

uint32_t HeaderWordOf(PayloadView payload) {
  uint32_t word = 0;
  ItemReader(payload).U32(0, &word);
  return word;
}

Payload EncodeChannelIdList(std::span<const ChannelID> ids) {
  ItemWriter w(ids.size() * 4);
  for (ChannelID id : ids) w.U32(id);
  return w.Take();
}

bool DecodeChannelIdList(PayloadView payload, std::vector<ChannelID>* ids) {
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
  if (payload.size() != 4) return false;
  return ItemReader(payload).U32(0, computer_id);
}

Payload EncodeValues(const ValuesItem& item) {
  const size_t n = item.entries.size();
  ItemWriter w(24 + 17 * n);
  w.U32(item.header);
  w.U32(Off(n));
  w.U32(24);
  w.U32(Off(24 + 4 * n));
  w.U32(Off(24 + 8 * n));
  w.U32(Off(24 + 16 * n));
  for (const ValueEntry& e : item.entries) w.U32(e.id);
  for (const ValueEntry& e : item.entries) w.F32(e.record.value);
  for (const ValueEntry& e : item.entries) w.U64(e.record.time);
  for (const ValueEntry& e : item.entries) w.U8(e.record.quality);
  return w.Take();
}

bool DecodeValues(PayloadView payload, ValuesItem* item) {
  ItemReader r(payload);
  uint32_t h[6];
  if (!ReadWords(r, 6, h)) return false;
  const uint32_t n = h[1];
  if (!r.Fits(h[2], n, 4)) return false;
  ChannelValues run;
  if (!ReadRunArrays(r, n, h[3], h[4], h[5], &run)) return false;
  item->header = h[0];
  item->entries.assign(n, ValueEntry{});
  for (uint32_t i = 0; i < n; ++i) {
    r.U32(h[2] + 4ull * i, &item->entries[i].id);
    item->entries[i].record = run.records[i];
  }
  return true;
}

Payload EncodeChannelValues(const ChannelValuesItem& item) {
  const size_t n = item.run.records.size();
  ItemWriter w(24 + 13 * n);
  w.U32(item.header);
  w.U32(Off(n));
  w.U32(item.run.id);
  w.U32(24);
  w.U32(Off(24 + 4 * n));
  w.U32(Off(24 + 12 * n));
  WriteRunArrays(w, item.run);
  return w.Take();
}

bool DecodeChannelValues(PayloadView payload, ChannelValuesItem* item) {
  ItemReader r(payload);
  uint32_t h[6];
  if (!ReadWords(r, 6, h)) return false;
  ChannelValues run;
  run.id = h[2];
  if (!ReadRunArrays(r, h[1], h[3], h[4], h[5], &run)) return false;
  item->header = h[0];
  item->run = std::move(run);
  return true;
}

Payload EncodePeerArchiveAnswer(const PeerArchiveAnswerItem& item) {
  const size_t n = item.run.records.size();
  ItemWriter w(28 + 13 * n);
  w.U32(item.header);
  w.U32(Off(n));
  w.U32(item.requester);
  w.U32(item.run.id);
  w.U32(28);
  w.U32(Off(28 + 4 * n));
  w.U32(Off(28 + 12 * n));
  WriteRunArrays(w, item.run);
  return w.Take();
}

bool DecodePeerArchiveAnswer(PayloadView payload, PeerArchiveAnswerItem* item) {
  ItemReader r(payload);
  uint32_t h[7];
  if (!ReadWords(r, 7, h)) return false;
  ChannelValues run;
  run.id = h[3];
  if (!ReadRunArrays(r, h[1], h[4], h[5], h[6], &run)) return false;
  item->header = h[0];
  item->requester = h[2];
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
  w.U32(0);  // reserved
  w.U64(item.start);
  w.U64(item.end);
  return w.Take();
}

bool DecodeArchiveRequest(PayloadView payload, ArchiveRequestItem* item) {
  ItemReader r(payload);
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
  ItemWriter w(28 + 23 * n);
  w.U32(item.header);
  w.U32(Off(n));
  w.U32(28);
  w.U32(Off(28 + 4 * n));
  w.U32(Off(28 + 6 * n));
  w.U32(Off(28 + 7 * n));
  w.U32(Off(28 + 15 * n));
  for (const TripEvent& e : item.events) w.U32(e.id);
  for (const TripEvent& e : item.events) w.I16(e.trip_number);
  for (const TripEvent& e : item.events) w.U8(e.activation);
  for (const TripEvent& e : item.events) w.U64(e.time);
  for (const TripEvent& e : item.events) w.F64(e.value);
  return w.Take();
}

bool DecodeTripEvents(PayloadView payload, TripEventsItem* item) {
  ItemReader r(payload);
  uint32_t h[7];
  if (!ReadWords(r, 7, h)) return false;
  const uint32_t n = h[1];
  if (!r.Fits(h[2], n, 4) || !r.Fits(h[3], n, 2) || !r.Fits(h[4], n, 1) || !r.Fits(h[5], n, 8) ||
      !r.Fits(h[6], n, 8)) {
    return false;
  }
  item->header = h[0];
  item->events.assign(n, TripEvent{});
  for (uint32_t i = 0; i < n; ++i) {
    TripEvent& e = item->events[i];
    r.U32(h[2] + 4ull * i, &e.id);
    r.I16(h[3] + 2ull * i, &e.trip_number);
    r.U8(h[4] + uint64_t{i}, &e.activation);
    r.U64(h[5] + 8ull * i, &e.time);
    r.F64(h[6] + 8ull * i, &e.value);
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
  size_t names = 0;
  for (const TripDefinitionEntry& e : item.entries) names += e.name.size() + 1;
  ItemWriter w(32 + 16 * n + names);
  w.U32(item.header);
  w.U32(Off(n));
  w.U32(32);
  w.U32(Off(32 + 4 * n));
  w.U32(Off(32 + 6 * n));
  w.U32(Off(32 + 8 * n));
  w.U32(Off(32 + 12 * n));
  w.U32(Off(32 + 16 * n));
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
  uint32_t h[8];
  if (!ReadWords(r, 8, h)) return false;
  const uint32_t n = h[1];
  if (!r.Fits(h[2], n, 4) || !r.Fits(h[3], n, 2) || !r.Fits(h[4], n, 2) || !r.Fits(h[5], n, 4) ||
      !r.Fits(h[6], n, 4)) {
    return false;
  }
  std::vector<std::string> names;
  if (!ReadStrings(r, h[7], n, &names)) return false;
  item->header = h[0];
  item->entries.assign(n, TripDefinitionEntry{});
  for (uint32_t i = 0; i < n; ++i) {
    TripDefinitionEntry& e = item->entries[i];
    r.U32(h[2] + 4ull * i, &e.id);
    r.I16(h[3] + 2ull * i, &e.trip_number);
    r.I16(h[4] + 2ull * i, &e.trip_type);
    r.F32(h[5] + 4ull * i, &e.level);
    r.F32(h[6] + 4ull * i, &e.hysteresis);
    e.name = std::move(names[i]);
  }
  return true;
}

Payload EncodeNetworkStatus(const NetworkStatusItem& item) {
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
  ItemWriter w(52 + 32 * n);
  w.U32(item.header);
  w.U32(Off(n));
  if (n == 0) {
    w.U32(48);
    for (int i = 0; i < 9; ++i) w.U32(0);
    w.U32(item.empty_list_prefix);
    return w.Take();
  }
  // The offsets depend on the string lengths; compute them front to back.
  auto strings_size = [&](auto member) {
    size_t total = 0;
    for (const auto& d : defs) total += std::strlen((d.*member).c_str()) + 1;
    return total;
  };
  size_t offsets[10];
  size_t pos = 48;
  offsets[0] = pos;  pos += 4 * n;                                          // ids
  offsets[1] = pos;  pos += strings_size(&ChannelDefinition::name);         // names
  offsets[2] = pos;  pos += 2 * n;                                          // data types
  offsets[3] = pos;  pos += strings_size(&ChannelDefinition::description);  // descriptions
  offsets[4] = pos;  pos += strings_size(&ChannelDefinition::units);        // units
  offsets[5] = pos;  pos += 2 * n;                                          // exponents
  offsets[6] = pos;  pos += 4 * n;                                          // lower limits
  offsets[7] = pos;  pos += 4 * n;                                          // upper limits
  offsets[8] = pos;  pos += 2 * n;                                          // digits
  offsets[9] = pos;                                                         // post-comma digits
  for (size_t o : offsets) w.U32(Off(o));
  for (const auto& d : defs) w.U32(d.id);
  for (const auto& d : defs) w.CString(d.name);
  for (const auto& d : defs) w.I16(d.data_type);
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
  uint32_t h[12];
  if (!ReadWords(r, 12, h)) return false;
  const uint32_t n = h[1];
  if (n == 0) {
    item->header = h[0];
    item->definitions.clear();
    item->empty_list_prefix = 0;
    r.U32(48, &item->empty_list_prefix);  // absent in a bare 48-byte list
    return true;
  }
  if (!r.Fits(h[2], n, 4) || !r.Fits(h[4], n, 2) || !r.Fits(h[7], n, 2) || !r.Fits(h[8], n, 4) ||
      !r.Fits(h[9], n, 4) || !r.Fits(h[10], n, 2) || !r.Fits(h[11], n, 2)) {
    return false;
  }
  std::vector<std::string> names, descriptions, units;
  if (!ReadStrings(r, h[3], n, &names) || !ReadStrings(r, h[5], n, &descriptions) ||
      !ReadStrings(r, h[6], n, &units)) {
    return false;
  }
  item->header = h[0];
  item->empty_list_prefix = 0;
  item->definitions.assign(n, ChannelDefinition{});
  for (uint32_t i = 0; i < n; ++i) {
    ChannelDefinition& d = item->definitions[i];
    r.U32(h[2] + 4ull * i, &d.id);
    d.name = std::move(names[i]);
    r.I16(h[4] + 2ull * i, &d.data_type);
    d.description = std::move(descriptions[i]);
    d.units = std::move(units[i]);
    r.I16(h[7] + 2ull * i, &d.exponent);
    r.F32(h[8] + 4ull * i, &d.lower_limit);
    r.F32(h[9] + 4ull * i, &d.upper_limit);
    r.I16(h[10] + 2ull * i, &d.digits);
    r.I16(h[11] + 2ull * i, &d.post_comma_digits);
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
  if (!r.U32(0, &item->identity)) return false;
  item->message.assign(payload.begin() + 4, payload.end());
  return true;
}

}  // namespace mv
