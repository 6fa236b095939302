#ifndef MV_TESTS_TESTING_PROCESS_INFO_H_
#define MV_TESTS_TESTING_PROCESS_INFO_H_

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mv {

// The processes running `program` (compared by its resolved path) whose
// environment sets MARVELT_HOME to `home`: the servers of one suite home.
inline std::vector<pid_t> ProcessesOfHome(const std::string& program, const std::string& home) {
  char resolved[PATH_MAX];
  const std::string exe = ::realpath(program.c_str(), resolved) != nullptr ? resolved : program;
  const std::string marker = "MARVELT_HOME=" + home;
  std::vector<pid_t> pids;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return pids;
  while (dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string dir = std::string("/proc/") + entry->d_name;
    char link[PATH_MAX];
    const ssize_t n = ::readlink((dir + "/exe").c_str(), link, sizeof link - 1);
    if (n <= 0 || std::string(link, static_cast<size_t>(n)) != exe) continue;
    std::ifstream environ_file(dir + "/environ", std::ios::binary);
    const std::string environment((std::istreambuf_iterator<char>(environ_file)),
                                  std::istreambuf_iterator<char>());
    for (size_t start = 0; start < environment.size();) {
      size_t stop = environment.find('\0', start);
      if (stop == std::string::npos) stop = environment.size();
      if (environment.compare(start, stop - start, marker) == 0) {
        pids.push_back(static_cast<pid_t>(pid));
        break;
      }
      start = stop + 1;
    }
  }
  ::closedir(proc);
  return pids;
}

// CPU seconds (user and system) process `pid` has used so far, to the
// nanosecond from the process's CPU-time clock (every thread, also those
// that ended); from /proc/<pid>/stat in clock ticks (10 ms) only when that
// clock cannot be read; 0 when neither can.
inline double ProcessCpuSeconds(pid_t pid) {
  clockid_t clock;
  timespec ts;
  if (::clock_getcpuclockid(pid, &clock) == 0 && ::clock_gettime(clock, &ts) == 0) {
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
  }
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::vector<std::string> fields;  // from the state on: [11] utime, [12] stime
  for (size_t start = close + 2; start < text.size();) {
    size_t space = text.find(' ', start);
    if (space == std::string::npos) space = text.size();
    fields.push_back(text.substr(start, space - start));
    start = space + 1;
  }
  if (fields.size() < 13) return 0;
  return static_cast<double>(std::stoll(fields[11]) + std::stoll(fields[12])) /
         static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace mv

#endif  // MV_TESTS_TESTING_PROCESS_INFO_H_
