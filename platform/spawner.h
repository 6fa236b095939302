#ifndef MV_PLATFORM_SPAWNER_H_
#define MV_PLATFORM_SPAWNER_H_

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/unique_fd.h"

namespace mv {

// Starting other programs: an argument vector handed to exec as it stands
// (no shell, no quoting, no word splitting), standard streams chosen per
// stream, and the waiting for the end.

// Where one standard stream of the child goes.
struct ChildStream {
  enum Kind { kInherit, kNull, kPipe, kFile };
  Kind kind = kInherit;
  std::string path;  // kFile: read (stdin) or created 0600 and truncated (stdout, stderr)

  static ChildStream Inherit() { return {}; }
  static ChildStream Null() { return {kNull, {}}; }
  static ChildStream Pipe() { return {kPipe, {}}; }
  static ChildStream File(std::string path) { return {kFile, std::move(path)}; }
};

struct SpawnOptions {
  ChildStream in, out, err;
  // Looks the program up in PATH when it has no slash (otherwise it is a path).
  bool search_path = false;
  // The child leads a session (and process group) of its own, so the
  // caller's terminal and its signals do not reach it.
  bool new_session = false;
  // The child starts with no signal blocked, whatever this thread blocks.
  bool clear_signal_mask = false;
  // The child is handed to init at once (its own session, via a short-lived
  // intermediate process): it outlives the caller and is never the caller's
  // to reap. Pipes are not offered then.
  bool detached = false;
  // "NAME=value" entries; null: this process's environment.
  const std::vector<std::string>* environment = nullptr;
};

// A started child. The pipe ends are the parent's (null unless asked for).
struct ChildProcess {
  pid_t pid = -1;
  UniqueFd in;   // writes to the child's standard input
  UniqueFd out;  // reads its standard output
  UniqueFd err;  // reads its standard error
};

// This process's environment changed by `changes`: "NAME=value" entries set
// NAME (replacing its value), "NAME" alone removes it. For
// SpawnOptions::environment.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes);

// Starts `argv` (argv[0] the program, which must not be empty). True with
// `child` filled; false with `*error` the errno of the failure (an exec that
// failed included: a missing program is reported here, not as an exit code).
// The caller reaps a child that is not detached (WaitForExit, ReapInBackground).
[[nodiscard]] bool Spawn(const std::vector<std::string>& argv, const SpawnOptions& options,
                         ChildProcess* child, int* error);

// Waits for the end of child `pid`, retrying EINTR. Its wait status, or -1
// when it is no child of this process.
int WaitForExit(pid_t pid);
// The same, giving up at `deadline`: true with `*status` once it has ended,
// false while it still runs.
[[nodiscard]] bool WaitForExitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline,
                                    int* status);
// The exit code in wait status `status`, or -1 when the child died by a signal.
int ExitCodeOf(int status);
// Reaps child `pid` on a thread of its own once it ends, so that it leaves
// no zombie; for children nobody waits for.
void ReapInBackground(pid_t pid);

}  // namespace mv

#endif  // MV_PLATFORM_SPAWNER_H_
