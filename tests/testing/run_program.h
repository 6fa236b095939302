#ifndef MV_TESTS_TESTING_RUN_PROGRAM_H_
#define MV_TESTS_TESTING_RUN_PROGRAM_H_

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/spawner.h"

namespace mv {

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
  if (argv.empty() || !Spawn(argv, options, &child, &error)) return run;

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
// for it or kill it) and the two descriptors; on a failed start both are
// closed already.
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
