/*
 * Turns a log group's start or stop into a text line and appends it to a file for the local day.
 * AppendActivityLine ties the steps together: it completes the directory, creates it if needed,
 * then appends the formatted line to the path built from it.
 */
#include "server/core/logging/activity_file.h"

#include <cinttypes>
#include <cstdio>

#include "platform/file_util.h"
#include "platform/time_zone.h"

namespace mv {
namespace {

std::string WithSlash(const std::string& directory) {
  // An empty directory stays empty, so the file name remains relative; adding a slash would move
  // it to the root.
  if (directory.empty() || directory.back() == '/') return directory;
  return directory + "/";
}

}  // namespace

std::string FormatActivityLine(const ActivityLine& line) {
  char text[128];
  const int64_t millis = static_cast<int64_t>(line.time / kTicksPerMillisecond);
  std::snprintf(text, sizeof(text), "%" PRId64 "\t%c\t%d\t%d\t%d\t%c\n", millis,
                line.start ? '1' : '0', line.group, line.rule, line.message_type,
                line.start && line.one_value ? '1' : '0');
  return text;
}

std::string ActivityFilePath(const std::string& directory, FileTime now) {
  const LocalTimeParts local = ToLocalTime(now);
  char name[32];
  std::snprintf(name, sizeof(name), "archive_%04d%02d%02d.log", local.year, local.month,
                local.day);
  return WithSlash(directory) + name;
}

bool AppendActivityLine(const std::string& directory, FileTime now, const ActivityLine& line) {
  // Both "" and "/" skip the creation below; "logs/" is created as "logs".
  const std::string dir = WithSlash(directory);
  // A group may start before the archive has written its first file; its
  // line must not be lost for want of the folder.
  if (dir.size() > 1 && !MakeDirectories(dir.substr(0, dir.size() - 1), 0700, nullptr)) return false;
  return AppendToFile(ActivityFilePath(dir, now), FormatActivityLine(line));
}

}  // namespace mv
