#ifndef MV_SERVER_CORE_PEERS_PEER_MESSAGES_H_
#define MV_SERVER_CORE_PEERS_PEER_MESSAGES_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/channel_id.h"
#include "server/core/base/queue_items.h"

namespace mv {

// The messages servers on different PCs exchange (doc/peer_protocol.md).
// Every message starts with a 16-bit kind; array messages reuse the payload
// layouts of the queue items, so a link only has to set the kind word.
enum class PeerKind : uint16_t {
  kConfig = 1,              // sender's settings and network text
  kChannelsRemoved = 2,     // ChannelID list
  kChannelDefinitions = 3,  // some definitions of the sender's channels
  kValues = 4,              // one intake batch
  kChannelList = 5,         // every channel of the sender (replaces)
  kArchiveRequest = 6,
  kArchiveAnswer = 7,
  kTripDefinitions = 8,     // some trip definitions
  kTripList = 9,            // every trip definition of the sender's channels
  kTripEvents = 10,
};

// Entry counts above this are refused by receivers.
inline constexpr uint32_t kMaxPeerEntries = 1000000;
// The largest message body the TCP framing carries (999999 bytes with the
// 4-byte length word).
inline constexpr size_t kMaxPeerMessageBytes = 999995;
// Fixed part of the configuration message: 27 bytes of fields, then at
// least the text's zero byte.
inline constexpr size_t kPeerConfigFixedBytes = 27;

// Kind 1. Numbers as the sender holds them.
struct PeerConfig {
  uint16_t sender_id = 0;        // sender's ComputerID
  uint16_t receiver_number = 0;  // the receiver's number as the sender lists it
  uint32_t config_date = 0;
  uint32_t config_time = 0;
  uint32_t network_timeout_ms = 0;
  uint32_t reconnect_delay_ms = 0;
  uint16_t tcp_port = 0;
  uint8_t full_var_names = 0;
  // The sender's 31 server names, each followed by "\n".
  std::string network_text;
  friend bool operator==(const PeerConfig&, const PeerConfig&) = default;
};

Payload EncodePeerConfig(const PeerConfig& config);
// Kind 2: kind, 2 reserved bytes, n, then n identifiers.
Payload EncodeChannelsRemovedMessage(std::span<const ChannelID> ids);

// One received message after its checks. Only the member of its kind is
// filled.
struct PeerMessage {
  PeerKind kind = PeerKind::kConfig;
  PeerConfig config;                        // 1
  std::vector<ChannelID> ids;               // 2
  ChannelDefinitionsItem definitions;       // 3, 5
  ValuesItem values;                        // 4
  ArchiveRequestItem archive_request;       // 6
  PeerArchiveAnswerItem archive_answer;     // 7
  TripDefinitionsItem trip_definitions;     // 8, 9
  TripEventsItem trip_events;               // 10
};

// Checks and decodes one message body. False (the message is to be dropped
// silently) when it is shorter than its kind's fixed part, of an unknown
// kind, carries an entry count that is negative or above kMaxPeerEntries,
// or any array or string does not lie wholly inside `message`. Never reads
// outside `message`.
[[nodiscard]] bool DecodePeerMessage(PayloadView message, PeerMessage* out);

// True when every channel the message speaks for belongs to PC `pc`: the
// identifiers of kinds 2-5 and 7-10, the prefix of an empty kind-5 list,
// the asking prefix of kind 6 and the sender of kind 1. A peer may only
// speak for its own channels.
bool SpeaksOnlyFor(const PeerMessage& message, uint32_t pc);

// The wire message for a mailbox item of a peer link, or nullopt when the
// item is not sent (kinds 0, 2, 4, 9 and malformed lists). Kind 5 becomes
// the kind-2 message; kinds 6, 8, 10, 11 and 17 get their wire kind in
// word 0; any other kind is sent unchanged.
[[nodiscard]] std::optional<Payload> WireMessageFor(ItemKind kind, Payload payload);

// Cuts a wire message into messages of at most `limit` bytes each, so that
// a large batch is still delivered. Value, removal, definition, trip and
// archive-answer messages are split by entries; a full list (kind 5 or 9)
// keeps its kind on the first part and continues as kind 3 or 8, so the
// receiver still replaces the sender's whole set. A message that fits, or
// that cannot be split, comes back alone (and an unsplittable message over
// the limit comes back empty: it cannot be framed).
std::vector<Payload> SplitForWire(Payload message, size_t limit = kMaxPeerMessageBytes);

}  // namespace mv

#endif  // MV_SERVER_CORE_PEERS_PEER_MESSAGES_H_
