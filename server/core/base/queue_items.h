#ifndef MV_SERVER_CORE_BASE_QUEUE_ITEMS_H_
#define MV_SERVER_CORE_BASE_QUEUE_ITEMS_H_

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "platform/filetime.h"
#include "common/quality.h"
#include "server/core/base/channel_definition.h"
#include "server/core/base/column_layout.h"
#include "server/core/base/value_record.h"

namespace mv {

// The kinds of the items that the server's threads hand each other through a
// Mailbox. The numbers are the same in sink mailboxes, peer-link mailboxes
// and the DCOM inbox; kinds 1, 3, 7 and 13 are not used. doc/mailbox_items.md
// describes every payload byte for byte.
enum class ItemKind : uint32_t {
  kStop = 0,                     // no payload; ends the reading thread
  kChannelsChanged = 2,          // ChannelID list
  kComputerIdChanged = 4,        // one 32-bit ComputerID
  kChannelsRemoved = 5,          // ChannelID list
  kChannelDefinitions = 6,       // ChannelDefinitionsItem
  kValues = 8,                   // ValuesItem
  kChannelValues = 9,            // ChannelValuesItem
  kArchiveAnswer = 10,           // ChannelValuesItem (sink) or PeerArchiveAnswerItem (peer)
  kArchiveRequest = 11,          // ArchiveRequestItem
  kTripDefinitionsChanged = 12,  // ChannelID list
  kTripEvents = 14,              // TripEventsItem
  kLogStatus = 15,               // LogStatusItem
  kAlarmStatus = 16,             // AlarmStatusItem
  kTripDefinitions = 17,         // TripDefinitionsItem
  kNetworkStatus = 18,           // NetworkStatusItem
  kBatchBegins = 19,             // no payload
  kBatchEnds = 20,               // no payload
  kArchivedValues = 21,          // ValuesItem
  kPeerMessage = 10000,          // PeerInboxItem
};

using Payload = std::vector<uint8_t>;
using PayloadView = std::span<const uint8_t>;

// The peer-protocol kind that the payload of a trip-events item carries in
// its header word from the start.
inline constexpr uint32_t kTripEventsWireKind = 10;

// Every array payload starts with a 32-bit header word whose low 16 bits hold
// the peer-protocol kind (set by the sender or later by the peer link; the
// high 16 bits are reserved). `header` below is that word, carried through
// unchanged. Writers never fail: strings are cut at their first zero byte, as
// every string inside the server is a zero-terminated 8-bit string. Readers
// check every offset and count against the payload size and return false
// (leaving no partial promise about *out) for anything that does not fit.

// Kinds 2, 5 and 12: n 32-bit identifiers, nothing else.
Payload EncodeChannelIdList(std::span<const ChannelID> ids);
// False when the size is not a multiple of 4.
[[nodiscard]] bool DecodeChannelIdList(PayloadView payload, std::vector<ChannelID>* ids);

// Kind 4: the new own ComputerID.
Payload EncodeComputerId(uint32_t computer_id);
bool DecodeComputerId(PayloadView payload, uint32_t* computer_id);

// One entry of a values item of several channels.
struct ValueEntry {
  ChannelID id = 0;
  ValueRecord record;
  friend bool operator==(const ValueEntry&, const ValueEntry&) = default;
};

// Kinds 8 and 21 (and the peer values message): header, n, offsets 24,
// 24+4n, 24+8n, 24+16n; then n ids, n float32, n 64-bit times, n qualities.
struct ValuesItem {
  uint32_t header = 0;
  std::vector<ValueEntry> entries;
};
inline constexpr uint8_t kValuesColumns[] = {4, 4, 8, 1};
inline constexpr ColumnLayout kValuesLayout{2, kValuesColumns};
Payload EncodeValues(const ValuesItem& item);
bool DecodeValues(PayloadView payload, ValuesItem* item);

// Kind 9, and kind 10 for a sink: header, n, ChannelID, offsets 24, 24+4n,
// 24+12n; then n float32, n 64-bit times, n qualities.
struct ChannelValuesItem {
  uint32_t header = 0;
  ChannelValues run;
};
// The three columns of a run of one channel: values, times, qualities.
inline constexpr uint8_t kRunColumns[] = {4, 8, 1};
inline constexpr ColumnLayout kChannelValuesLayout{3, kRunColumns};
Payload EncodeChannelValues(const ChannelValuesItem& item);
// The same item of `header` and `run` into `out`, reusing its memory.
void EncodeChannelValuesInto(uint32_t header, const ChannelValues& run, Payload* out);
// The size of the item of a run of `n` values.
size_t ChannelValuesBytes(size_t n);
// The same item written at `out`, which has room for its
// ChannelValuesBytes; every one of those bytes is written.
void WriteChannelValues(uint32_t header, const ChannelRun& run, uint8_t* out);
bool DecodeChannelValues(PayloadView payload, ChannelValuesItem* item);

// Kind 10 for a peer link (the archive answer message): header, n, requester,
// ChannelID, offsets 28, 28+4n, 28+12n; then the three arrays.
struct PeerArchiveAnswerItem {
  uint32_t header = 0;
  uint32_t requester = 0;  // opaque id of the asking sink on the asking PC
  ChannelValues run;
};
inline constexpr ColumnLayout kPeerArchiveAnswerLayout{4, kRunColumns};
Payload EncodePeerArchiveAnswer(const PeerArchiveAnswerItem& item);
bool DecodePeerArchiveAnswer(PayloadView payload, PeerArchiveAnswerItem* item);

// Kind 11: the fixed 40-byte archive request to the PC owning the channel.
struct ArchiveRequestItem {
  uint32_t header = 0;
  uint32_t requester = 0;
  uint32_t asking_prefix = 0;  // ComputerID << 27 of the asking PC
  ChannelID id = 0;
  uint32_t max_count = 0;
  FileTime start = 0;
  FileTime end = 0;  // 0 = no end
  friend bool operator==(const ArchiveRequestItem&, const ArchiveRequestItem&) = default;
};
inline constexpr size_t kArchiveRequestSize = 40;
Payload EncodeArchiveRequest(const ArchiveRequestItem& item);
// False when shorter than 40 bytes; bytes beyond 40 are ignored.
[[nodiscard]] bool DecodeArchiveRequest(PayloadView payload, ArchiveRequestItem* item);

struct TripEvent {
  ChannelID id = 0;
  int16_t trip_number = 0;
  uint8_t activation = 0;  // 1 on, 0 off
  FileTime time = 0;
  double value = 0.0;
  friend bool operator==(const TripEvent&, const TripEvent&) = default;
};

// Kind 14: header (10), n, offsets 28, 28+4n, 28+6n, 28+7n, 28+15n; then n
// ids, n 16-bit trip numbers, n activation bytes, n times, n float64 values.
struct TripEventsItem {
  uint32_t header = kTripEventsWireKind;
  std::vector<TripEvent> events;
};
inline constexpr uint8_t kTripEventsColumns[] = {4, 2, 1, 8, 8};
inline constexpr ColumnLayout kTripEventsLayout{2, kTripEventsColumns};
Payload EncodeTripEvents(const TripEventsItem& item);
bool DecodeTripEvents(PayloadView payload, TripEventsItem* item);

// Kind 15: three 16-bit values (6 bytes).
struct LogStatusItem {
  int16_t message_type = 0;  // LogMessageType
  int16_t group = -1;
  int16_t rule = -1;
  friend bool operator==(const LogStatusItem&, const LogStatusItem&) = default;
};
Payload EncodeLogStatus(const LogStatusItem& item);
bool DecodeLogStatus(PayloadView payload, LogStatusItem* item);

// Kind 16: 16-bit alarm type, 16-bit active flag, 32-bit ChannelID (8 bytes).
struct AlarmStatusItem {
  int16_t alarm_type = 0;  // EAlarmTypes
  int16_t active = 0;      // non-zero = active
  ChannelID id = 0;
  friend bool operator==(const AlarmStatusItem&, const AlarmStatusItem&) = default;
};
Payload EncodeAlarmStatus(const AlarmStatusItem& item);
bool DecodeAlarmStatus(PayloadView payload, AlarmStatusItem* item);

struct TripDefinitionEntry {
  ChannelID id = 0;
  int16_t trip_number = 0;
  int16_t trip_type = 0;
  float level = 0.0f;
  float hysteresis = 0.0f;
  std::string name;
  friend bool operator==(const TripDefinitionEntry&, const TripDefinitionEntry&) = default;
};

// Kind 17: header, n, offsets 32, 32+4n, 32+6n, 32+8n, 32+12n, 32+16n; then
// n ids, n 16-bit trip numbers, n 16-bit types, n float32 levels, n float32
// hysteresis values, n zero-terminated names.
struct TripDefinitionsItem {
  uint32_t header = 0;
  std::vector<TripDefinitionEntry> entries;
};
inline constexpr uint8_t kTripDefinitionsColumns[] = {4, 2, 2, 4, 4, kStringColumn};
inline constexpr ColumnLayout kTripDefinitionsLayout{2, kTripDefinitionsColumns};
Payload EncodeTripDefinitions(const TripDefinitionsItem& item);
bool DecodeTripDefinitions(PayloadView payload, TripDefinitionsItem* item);

// Kind 18: 32-bit PC number, 32-bit PCInfo, 64-bit change time, the PC name
// zero-terminated.
struct NetworkStatusItem {
  uint32_t pc_number = 0;
  int32_t pc_info = 0;
  FileTime change_time = 0;
  std::string pc_name;
  friend bool operator==(const NetworkStatusItem&, const NetworkStatusItem&) = default;
};
Payload EncodeNetworkStatus(const NetworkStatusItem& item);
bool DecodeNetworkStatus(PayloadView payload, NetworkStatusItem* item);

// Kind 6 (and the peer channel-definition messages): a 48-byte header
// (header, n, ten array offsets) and the arrays, each directly behind the
// previous one: ids, names, data types, descriptions, units, exponents,
// lower limits, upper limits, digits, post-comma digits. An empty list is
// 52 bytes: offset 48 for the ids, the other offsets 0, and one word holding
// `empty_list_prefix` (the PC prefix whose channels a full list replaces).
struct ChannelDefinitionsItem {
  uint32_t header = 0;
  std::vector<ChannelDefinition> definitions;
  uint32_t empty_list_prefix = 0;  // only written and read when empty
};
inline constexpr uint8_t kChannelDefinitionsColumns[] = {
    4, kStringColumn, 2, kStringColumn, kStringColumn, 2, 4, 4, 2, 2};
inline constexpr ColumnLayout kChannelDefinitionsLayout{2, kChannelDefinitionsColumns};
Payload EncodeChannelDefinitions(const ChannelDefinitionsItem& item);
bool DecodeChannelDefinitions(PayloadView payload, ChannelDefinitionsItem* item);

// Kind 10000: the 4-byte identity of the receiving NetworkShare object, then
// the received peer message unchanged.
struct PeerInboxItem {
  uint32_t identity = 0;
  Payload message;
};
Payload EncodePeerInbox(const PeerInboxItem& item);
bool DecodePeerInbox(PayloadView payload, PeerInboxItem* item);

// The header word of an array payload (0 when shorter than 4 bytes).
uint32_t HeaderWordOf(PayloadView payload);

}  // namespace mv

#endif  // MV_SERVER_CORE_BASE_QUEUE_ITEMS_H_
