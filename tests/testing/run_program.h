#ifndef MV_TESTS_TESTING_RUN_PROGRAM_H_
#define MV_TESTS_TESTING_RUN_PROGRAM_H_

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace mv {

// Waits for process `pid` (not necessarily a child) to end; false when it
// still runs after `deadline`. A child that ended is not reaped.
inline bool WaitForProcessEnd(pid_t pid, std::chrono::milliseconds deadline) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) return errno == ESRCH;
  pollfd p{fd, POLLIN, 0};
  int ready = -1;
  do {
    ready = ::poll(&p, 1, static_cast<int>(deadline.count()));
  } while (ready < 0 && errno == EINTR);
  ::close(fd);
  return ready == 1;
}

// Starts `argv` (argv[0] is the program's path) with the test's
// environment, standard input and output on /dev/null and standard error
// shared with the test (also /dev/null when `quiet`). Its pid, or -1 when it
// did not start; the caller waits for it or kills it.
inline pid_t StartProgram(const std::vector<std::string>& argv, bool quiet = false) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// Runs `argv` to its end as StartProgram starts it; its exit code, or -1
// when it did not start or died by a signal.
inline int RunProgram(const std::vector<std::string>& argv) {
  const pid_t pid = StartProgram(argv);
  if (pid < 0) return -1;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& change : env) replaced = replaced || change.substr(0, change.find('=')) == name;
    if (!replaced) environment.push_back(entry);
  }
  for (const std::string& change : env) {
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;

  int status = 0;
  if (!WaitForProcessEnd(pid, deadline)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
    run.exit_code = WEXITSTATUS(status);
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
  int to_child[2] = {-1, -1};
  int from_child[2] = {-1, -1};
  if (::pipe2(to_child, O_CLOEXEC) != 0 || ::pipe2(from_child, O_CLOEXEC) != 0) {
    child.error = errno;
    for (int fd : {to_child[0], to_child[1]}) {
      if (fd >= 0) ::close(fd);
    }
    return child;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, to_child[0], 0);
  posix_spawn_file_actions_adddup2(&actions, from_child[1], 1);
  if (quiet) posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  child.error = ::posix_spawn(&child.pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(to_child[0]);
  ::close(from_child[1]);
  if (child.error != 0) {
    child.pid = -1;
    ::close(to_child[1]);
    ::close(from_child[0]);
    return child;
  }
  child.in = to_child[1];
  child.out = from_child[0];
  return child;
}

}  // namespace mv

#endif  // MV_TESTS_TESTING_RUN_PROGRAM_H_
