/*
 * Converts FILETIME values to local calendar fields, and creates directories, appends to files and
 * measures them through plain POSIX calls. The functions share no state; failure shows in the
 * result as false, a zero size or default date fields.
 */
#include "server/core/diagnostics/log_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace mv {

LocalTimeParts ToLocalTime(FileTime time) {
  const int64_t since_epoch = static_cast<int64_t>(time) - static_cast<int64_t>(kUnixEpochFileTime);
  int64_t seconds = since_epoch / static_cast<int64_t>(kTicksPerSecond);
  int64_t rest = since_epoch % static_cast<int64_t>(kTicksPerSecond);
  // Division rounds toward zero, so a time before the epoch leaves a negative rest. Borrowing a
  // second fixes that: half a second before it becomes second -1 with 500 ms.
  if (rest < 0) {
    rest += kTicksPerSecond;
    --seconds;
  }
  const time_t t = static_cast<time_t>(seconds);
  struct tm tm_local {};
  LocalTimeParts parts;
  if (localtime_r(&t, &tm_local) == nullptr) return parts;
  parts.year = tm_local.tm_year + 1900;
  parts.month = tm_local.tm_mon + 1;
  parts.day = tm_local.tm_mday;
  parts.hour = tm_local.tm_hour;
  parts.minute = tm_local.tm_min;
  parts.second = tm_local.tm_sec;
  parts.millisecond = static_cast<int>(rest / kTicksPerMillisecond);
  return parts;
}

bool MakePrivateDirectories(const std::string& directory) {
  if (directory.empty()) return false;
  // Creates parents first: "a/b" makes "a", then "a/b". Starting at 1 skips the empty prefix of an
  // absolute path.
  for (size_t pos = 1; pos <= directory.size(); ++pos) {
    if (pos == directory.size() || directory[pos] == '/') {
      const std::string part = directory.substr(0, pos);
      if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST also arises when a plain file has the name, so check for a directory.
  struct stat st {};
  return ::stat(directory.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool AppendToFile(const std::string& path, std::string_view text) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return done == text.size();
}

long long FileSizeOf(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

}  // namespace mv
