#ifndef MV_SERVER_CORE_ARCHIVE_ARCHIVE_FILE_NAMES_H_
#define MV_SERVER_CORE_ARCHIVE_ARCHIVE_FILE_NAMES_H_

#include <cstdint>
#include <string>

#include "common/channel_id.h"
#include "platform/filetime.h"

namespace mv {

// Every archive file of a channel is named by a type letter ("FFLLWBC"
// indexed by EDataTypes) and the low 27 bits of its ChannelID as seven
// upper-case hex digits, so the files of one channel and type sort together.

// A UTC calendar time to the second.
struct UtcCalendar {
  int year = 1601, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// Converts a FILETIME to UTC calendar fields (sub-second part dropped).
UtcCalendar FileTimeToUtc(FileTime t);
// The reverse; nullopt-like 0 is never produced for valid fields after 1601.
FileTime UtcToFileTime(const UtcCalendar& c);

// True for data types 0..6.
bool IsArchiveDataType(int32_t data_type);
// 'F','F','L','L','W','B','C' for types 0..6; '?' for anything else.
char ArchiveTypeLetter(int32_t data_type);
// Letter and channel part, e.g. "F0000123": the prefix of every file name.
std::string ArchiveFilePrefix(int32_t data_type, ChannelID id);
// "F0000123.DES".
std::string DescriptionFileName(int32_t data_type, ChannelID id);
// "F0000123_20240131235959.HIS": the data file starting at `start` (UTC).
std::string DataFileName(int32_t data_type, ChannelID id, FileTime start);
// "F0000123" + suffix + ".HIS", for the working files "_MERGE", "_COPY"
// and "_INJECT"; such names carry no start time.
std::string WorkingFileName(int32_t data_type, ChannelID id, const char* suffix);
// The index name: the data file name with its last three characters
// replaced by "IDX".
std::string IndexFileName(const std::string& data_name);
// The start time carried by a 27-character data file name; 0 when the name
// has another length or its date fields are not a valid date.
FileTime ParseArchiveStartTime(const std::string& name);
// True when `name` is a data or working file of that channel and type
// (prefix and ".HIS" compared without regard to case).
bool IsChannelDataFile(const std::string& name, int32_t data_type, ChannelID id);
// Case-insensitive equality of two file names.
bool SameFileName(const std::string& a, const std::string& b);

inline constexpr size_t kDataFileNameLength = 27;
inline constexpr char kMergeSuffix[] = "_MERGE";
inline constexpr char kCopySuffix[] = "_COPY";
inline constexpr char kInjectSuffix[] = "_INJECT";

}  // namespace mv

#endif  // MV_SERVER_CORE_ARCHIVE_ARCHIVE_FILE_NAMES_H_
