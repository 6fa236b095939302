/*
 * Turns the server's status events into lines for the status log. Each handler chooses a string id
 * from the event, fetches its text through the text hook, fills the markers "|1" and "|2" and
 * hands the line to Store. The text hook is called without a test, so it must be set before a
 * handler needs a text; the other hooks are tested first and may stay empty.
 */
#include "app/shell/server_events.h"

#include <cstdio>

namespace mv {
namespace {

constexpr int kArchivingErrorId = 1212;
constexpr int kArchivingResumedId = 1213;
constexpr int kTripActiveId = 1216;
constexpr int kTripInactiveId = 1217;
constexpr int kNetworkUpId = 1256;
constexpr int kNetworkDownId = 1257;
constexpr int32_t kFileIoAlarm = 1;
constexpr int32_t kPcConnected = 0x02;

}  // namespace

std::string ReplaceFirst(std::string text, std::string_view placeholder, std::string_view value) {
  const size_t at = text.find(placeholder);
  if (at == std::string::npos) return text;
  text.replace(at, placeholder.size(), value);
  return text;
}

// The sign of the rule matters for types 0 and 32 only: type 0 with rule -1 gives 1215, with rule
// 0 it gives 1233.
int LogStatusTextId(int32_t message_type, int32_t rule) {
  switch (message_type) {
    case 0: return rule < 0 ? 1215 : 1233;
    case 1: return 1237;
    case 2: return 1235;
    case 4: return 1331;
    case 31: return 1238;
    case 32: return rule < 0 ? 1214 : 1232;
    case 33: return 1236;
    case 34: return 1234;
    case 36: return 1332;
    case 37: return 1333;
    default: return 0;
  }
}

std::string ServerEventLog::ChannelName(int32_t channel_id) const {
  if (hooks_.channel_name) {
    if (std::optional<std::string> name = hooks_.channel_name(channel_id)) return *name;
  }
  // The longest result is "#" with eight digits and the closing null, ten bytes in all. Identifier
  // 255 gives "#FF"; -1 is printed as unsigned and gives "#FFFFFFFF".
  char hex[16];
  std::snprintf(hex, sizeof hex, "#%X", static_cast<unsigned>(channel_id));
  return hex;
}

void ServerEventLog::Store(const std::string& line) const {
  if (hooks_.store_in_log) hooks_.store_in_log(line);
}

void ServerEventLog::OnAlarmStatus(int32_t alarm_type, bool active, int32_t channel_id) {
  if (alarm_type != kFileIoAlarm) return;
  Store(ReplaceFirst(hooks_.text(active ? kArchivingErrorId : kArchivingResumedId), "|1",
                     ChannelName(channel_id)));
}

void ServerEventLog::OnLogStatus(int32_t message_type, int32_t group, int32_t rule) {
  if (const int id = LogStatusTextId(message_type, rule); id != 0) {
    // Group and rule are shown counted from 1, so group 0 reads "1". Widening to 64 bits first
    // keeps the addition from overflowing at the largest int32_t.
    std::string line = ReplaceFirst(hooks_.text(id), "|1", std::to_string(int64_t{group} + 1));
    Store(ReplaceFirst(std::move(line), "|2", std::to_string(int64_t{rule} + 1)));
  }
  if (hooks_.update_log_group_status) hooks_.update_log_group_status();
}

void ServerEventLog::OnNetworkStatus(const std::string& pc_name, int32_t pc_info) {
  // "3|LAB" gives "LAB" and "a|b|c" gives "b|c"; a name without a bar is used whole.
  const size_t bar = pc_name.find('|');
  const std::string name = bar == std::string::npos ? pc_name : pc_name.substr(bar + 1);
  Store(ReplaceFirst(hooks_.text((pc_info & kPcConnected) != 0 ? kNetworkUpId : kNetworkDownId),
                     "|1", name));
}

void ServerEventLog::OnTrips(const std::vector<TripEntry>& trips) {
  for (const TripEntry& trip : trips) {
    std::string line = ReplaceFirst(hooks_.text(trip.active ? kTripActiveId : kTripInactiveId),
                                    "|1", std::to_string(int64_t{trip.trip_number} + 1));
    // The channel name goes in last, so a "|1" or "|2" inside the name is not taken for a marker.
    Store(ReplaceFirst(std::move(line), "|2", ChannelName(trip.channel_id)));
  }
}

}  // namespace mv
