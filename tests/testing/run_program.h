#ifndef MV_TESTS_TESTING_RUN_PROGRAM_H_
#define MV_TESTS_TESTING_RUN_PROGRAM_H_

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/spawner.h"
#include "platform/unique_fd.h"

namespace mv {

// Waits for process `pid` (not necessarily a child) to end; false when it
// still runs after `deadline`. A child that ended is not reaped.
[[nodiscard]] inline bool WaitForProcessEnd(pid_t pid, std::chrono::milliseconds deadline) {
  const UniqueFd fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!fd.valid()) return errno == ESRCH;
  pollfd p{fd.get(), POLLIN, 0};
  int ready = -1;
  do {
    ready = ::poll(&p, 1, static_cast<int>(deadline.count()));
  } while (ready < 0 && errno == EINTR);
  return ready == 1;
}

// Starts `argv` (argv[0] is the program's path) with the test's
// environment, standard input and output on /dev/null and standard error
// shared with the test (also /dev/null when `quiet`). Its pid, or -1 when it
// did not start; the caller waits for it or kills it.
inline pid_t StartProgram(const std::vector<std::string>& argv, bool quiet = false) {
  SpawnOptions options;
  options.in = options.out = ChildStream::Null();
  if (quiet) options.err = ChildStream::Null();
  ChildProcess child;
  int error = 0;
  return Spawn(argv, options, &child, &error) ? child.pid : -1;
}

// Runs `argv` to its end as StartProgram starts it; its exit code, or -1
// when it did not start or died by a signal.
inline int RunProgram(const std::vector<std::string>& argv) {
  const pid_t pid = StartProgram(argv);
  if (pid < 0) return -1;
  return ExitCodeOf(WaitForExit(pid));
}

// How a program run by RunProgramCaptured ended and what it wrote.
struct ProgramRun {
  int exit_code = -1;  // -1: it did not start, did not end in time, or died by a signal
  std::string out;
  std::string err;
};

// Runs `argv` (argv[0] is the program's path) with standard input from
// `input` (a file's path), the test's environment plus `env` ("NAME=value" entries, which
// win, and "NAME" alone, which removes NAME), and waits up to `deadline`
// for its end; a program still running then is killed. Its standard output
// and error go through files named after `scratch`, which must be unique to
// the test (UniqueTempPath).
inline ProgramRun RunProgramCaptured(const std::vector<std::string>& argv,
                                     const std::vector<std::string>& env,
                                     const std::string& scratch,
                                     const std::string& input = "/dev/null",
                                     std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  ProgramRun run;
  const std::string out_path = scratch + ".out";
  const std::string err_path = scratch + ".err";
  const std::vector<std::string> environment = EnvironmentWith(env);
  SpawnOptions options;
  options.in = ChildStream::File(input);
  options.out = ChildStream::File(out_path);
  options.err = ChildStream::File(err_path);
  options.environment = &environment;
  ChildProcess child;
  int error = 0;
  if (!Spawn(argv, options, &child, &error)) return run;

  int status = 0;
  if (!WaitForExitUntil(child.pid, std::chrono::steady_clock::now() + deadline, &status)) {
    ::kill(child.pid, SIGKILL);
    (void)WaitForExit(child.pid);
  } else {
    run.exit_code = ExitCodeOf(status);
  }
  auto slurp = [](const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    ::unlink(path.c_str());
    return text.str();
  };
  run.out = slurp(out_path);
  run.err = slurp(err_path);
  return run;
}

// A child process with pipes to its standard input and output.
struct PipedChild {
  pid_t pid = -1;  // -1: it did not start (`error` says why)
  int in = -1;     // its standard input
  int out = -1;    // its standard output
  int error = 0;   // the errno of a failed start
};

// Starts `argv` (argv[0] is the program's path) with the test's environment,
// its standard input and output on pipes and its standard error shared with
// the test (sent to /dev/null when `quiet`). The caller owns the child (wait
// for it or kill it) and the two descriptors (CloseFd); on a failed start
// both are closed already.
inline PipedChild SpawnPiped(const std::vector<std::string>& argv, bool quiet = false) {
  PipedChild child;
  SpawnOptions options;
  options.in = ChildStream::Pipe();
  options.out = ChildStream::Pipe();
  if (quiet) options.err = ChildStream::Null();
  ChildProcess started;
  if (!Spawn(argv, options, &started, &child.error)) return child;
  child.pid = started.pid;
  child.in = started.in.release();
  child.out = started.out.release();
  return child;
}

}  // namespace mv

#endif  // MV_TESTS_TESTING_RUN_PROGRAM_H_
