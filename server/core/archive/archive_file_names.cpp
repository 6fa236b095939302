/*
 * Builds archive file names from a data type, a channel and a start time, and reads the start time
 * back out of a name. Names built for a channel begin with ArchiveFilePrefix, and
 * IsChannelDataFile compares against that same prefix to recognise them. Times pass through a day
 * count based on 1601, so a start time in a four-digit year survives the trip through a name to
 * the second.
 */
#include "server/core/archive/archive_file_names.h"

#include <cctype>
#include <cstdio>

#include "platform/civil_date.h"

namespace mv {
namespace {

// Types 0 and 1 share a letter, as do 2 and 3, so a name alone cannot tell such a pair apart.
// IsArchiveDataType's bound must match the number of letters.
constexpr char kTypeLetters[] = "FFLLWBC";
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kDays1601To1970 = 134774;

// The caller must ensure that pos + n lies within the string. `out` is written only when all n
// characters are digits.
bool ParseDigits(const std::string& s, size_t pos, size_t n, int* out) {
  int v = 0;
  for (size_t i = pos; i < pos + n; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    v = v * 10 + (s[i] - '0');
  }
  *out = v;
  return true;
}

}  // namespace

UtcCalendar FileTimeToUtc(FileTime t) {
  const uint64_t seconds = t / kTicksPerSecond;
  // Signed, because dates before 1970 give negative counts: t = 0 gives -134774, which is
  // 1601-01-01.
  const int64_t days = static_cast<int64_t>(seconds / 86400) - kDays1601To1970;
  const uint64_t in_day = seconds % 86400;
  UtcCalendar c;
  const CivilDate date = CivilFromDays(days);
  c.year = static_cast<int>(date.year);
  c.month = date.month;
  c.day = date.day;
  c.hour = static_cast<int>(in_day / 3600);
  c.minute = static_cast<int>(in_day / 60 % 60);
  c.second = static_cast<int>(in_day % 60);
  return c;
}

FileTime UtcToFileTime(const UtcCalendar& c) {
  const int64_t days = DaysFromCivil(c.year, c.month, c.day) + kDays1601To1970;
  // A negative count would wrap in the unsigned arithmetic below, so dates before 1601 become 0.
  if (days < 0) return 0;
  const uint64_t seconds = static_cast<uint64_t>(days) * 86400 +
                           static_cast<uint64_t>(c.hour * 3600 + c.minute * 60 + c.second);
  return seconds * kTicksPerSecond;
}

bool IsArchiveDataType(int32_t data_type) { return data_type >= 0 && data_type < 7; }

char ArchiveTypeLetter(int32_t data_type) {
  return IsArchiveDataType(data_type) ? kTypeLetters[data_type] : '?';
}

std::string ArchiveFilePrefix(int32_t data_type, ChannelID id) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%c%07X", ArchiveTypeLetter(data_type),
                static_cast<unsigned>(id & kLow27BitsMask));
  return buffer;
}

std::string DescriptionFileName(int32_t data_type, ChannelID id) {
  return ArchiveFilePrefix(data_type, id) + ".DES";
}

std::string DataFileName(int32_t data_type, ChannelID id, FileTime start) {
  const UtcCalendar c = FileTimeToUtc(start);
  char buffer[40];
  // The lengths 8 + 1 + 14 + 4 add up to kDataFileNameLength, and ParseArchiveStartTime relies on
  // these positions.
  std::snprintf(buffer, sizeof buffer, "%s_%04d%02d%02d%02d%02d%02d.HIS",
                ArchiveFilePrefix(data_type, id).c_str(), c.year % 10000, c.month, c.day,
                c.hour, c.minute, c.second);
  return buffer;
}

std::string WorkingFileName(int32_t data_type, ChannelID id, const char* suffix) {
  return ArchiveFilePrefix(data_type, id) + suffix + ".HIS";
}

std::string IndexFileName(const std::string& data_name) {
  // For a shorter name, size() - 3 would wrap around.
  if (data_name.size() < 3) return data_name + "IDX";
  return data_name.substr(0, data_name.size() - 3) + "IDX";
}

FileTime ParseArchiveStartTime(const std::string& name) {
  if (name.size() != kDataFileNameLength) return 0;
  UtcCalendar c;
  if (!ParseDigits(name, 9, 4, &c.year) || !ParseDigits(name, 13, 2, &c.month) ||
      !ParseDigits(name, 15, 2, &c.day) || !ParseDigits(name, 17, 2, &c.hour) ||
      !ParseDigits(name, 19, 2, &c.minute) || !ParseDigits(name, 21, 2, &c.second)) {
    return 0;
  }
  // The month is checked before DaysInMonth uses it.
  if (c.year < 1601 || c.month < 1 || c.month > 12 || c.day < 1 ||
      c.day > DaysInMonth(c.year, c.month) || c.hour > 23 || c.minute > 59 || c.second > 59) {
    return 0;
  }
  return UtcToFileTime(c);
}

bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

bool IsChannelDataFile(const std::string& name, int32_t data_type, ChannelID id) {
  const std::string prefix = ArchiveFilePrefix(data_type, id);
  // Keeps prefix and extension from overlapping; the part between them is not checked, so working
  // files match too.
  if (name.size() < prefix.size() + 4) return false;
  return SameFileName(name.substr(0, prefix.size()), prefix) &&
         SameFileName(name.substr(name.size() - 4), ".HIS");
}

}  // namespace mv
