/*
 * Turns a history entry into a line of text, finds the log file's path and appends the line to it.
 */
#include "trips_control/trip_log.h"
#include "platform/ascii.h"

#include "common/time_format.h"
#include "platform/file_util.h"
#include "trips_control/prefix_value.h"

namespace mv {

std::string MakeLogLine(const HistoryEntry& entry, const clsTrip* channel, int16_t digits,
                        const LocaleInfo& locale) {
  std::string line = FileTimeToText(static_cast<FileTime>(entry.time), locale);
  line += entry.raise() ? ": Raise " : ": Lower ";
  if (channel == nullptr) return line;
  // Trip name, value and level come from the entry, but channel name, unit and exponent from the
  // current record, so renaming a channel changes how its old entries read.
  line += "#" + std::to_string(entry.trip_number() + 1) + " '" + entry.name + "' for '" +
          channel->ChannelName + "'=" +
          FormatPrefixValue(entry.value, digits, channel->PreferredExponent, locale) +
          channel->units;
  if (entry.raise()) {
    line += TripOperatorText(entry.trip_type());
    line += FormatPrefixValue(entry.level, digits, channel->PreferredExponent, locale) +
            channel->units;
  }
  return line;
}

std::string ResolveTripLogPath(const std::string& name, const std::string& data_dir) {
  if (name.find('/') != std::string::npos || data_dir.empty()) return name;
  return data_dir + "/" + name;
}

bool AppendTripLogLine(const std::string& path, const std::string& line, std::string* error) {
  // Blanking comes before the CR LF is added, or the line's own ending would be blanked too.
  const std::string record = Blanked(line, kLineBreaks) + "\r\n";
  return AppendToFile(path, record, error, 0644);
}

}  // namespace mv
