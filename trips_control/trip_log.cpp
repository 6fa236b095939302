#include "trips_control/trip_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/time_format.h"
#include "trips_control/prefix_value.h"

namespace mv {

std::string MakeLogLine(const HistoryEntry& entry, const clsTrip* channel, int16_t digits,
                        const LocaleInfo& locale) {
  std::string line = FileTimeToText(static_cast<FileTime>(entry.time), locale);
  line += entry.raise() ? ": Raise " : ": Lower ";
  if (channel == nullptr) return line;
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
  std::string record = line;
  for (char& c : record) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  record += "\r\n";
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  ssize_t written;
  do {
    written = ::write(fd, record.data(), record.size());
  } while (written < 0 && errno == EINTR);
  const int write_errno = errno;
  const bool closed = ::close(fd) == 0;
  if (written != static_cast<ssize_t>(record.size())) {
    *error = "cannot write " + path + ": " +
             (written < 0 ? std::strerror(write_errno) : "short write");
    return false;
  }
  if (!closed) {
    *error = "cannot close " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace mv
