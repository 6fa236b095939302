#include "platform/spawner.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>

#include "platform/socket_io.h"

extern char** environ;

namespace mv {
namespace {

// The open(2) flags of a stream sent to a file or /dev/null.
int OpenFlags(int target, ChildStream::Kind kind) {
  if (kind == ChildStream::kNull) return target == 0 ? O_RDONLY : O_WRONLY;
  return target == 0 ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC;
}

const char* PathOf(const ChildStream& stream) {
  return stream.kind == ChildStream::kNull ? "/dev/null" : stream.path.c_str();
}

// The argument and environment vectors exec wants, pointing into strings
// that outlive the call.
struct ExecVectors {
  std::vector<char*> argv;
  std::vector<char*> envp;  // empty: this process's environment
  char** env() { return envp.empty() ? environ : envp.data(); }
};

ExecVectors VectorsOf(const std::vector<std::string>& argv, const SpawnOptions& options) {
  ExecVectors v;
  for (const std::string& a : argv) v.argv.push_back(const_cast<char*>(a.c_str()));
  v.argv.push_back(nullptr);
  if (options.environment != nullptr) {
    for (const std::string& e : *options.environment) v.envp.push_back(const_cast<char*>(e.c_str()));
    v.envp.push_back(nullptr);
  }
  return v;
}

// A normal child through posix_spawn (no copy of this process's memory).
bool SpawnChild(const std::vector<std::string>& argv, const SpawnOptions& options,
                ChildProcess* child, int* error) {
  const ChildStream* streams[3] = {&options.in, &options.out, &options.err};
  UniqueFd parent_end[3], child_end[3];
  for (int i = 0; i < 3; ++i) {
    if (streams[i]->kind != ChildStream::kPipe) continue;
    UniqueFd read_end, write_end;
    if (!MakePipe(&read_end, &write_end)) {
      *error = errno;
      return false;
    }
    parent_end[i] = i == 0 ? std::move(write_end) : std::move(read_end);
    child_end[i] = i == 0 ? std::move(read_end) : std::move(write_end);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int i = 0; i < 3; ++i) {
    const ChildStream& s = *streams[i];
    if (s.kind == ChildStream::kPipe) {
      posix_spawn_file_actions_adddup2(&actions, child_end[i].get(), i);
    } else if (s.kind == ChildStream::kNull || s.kind == ChildStream::kFile) {
      posix_spawn_file_actions_addopen(&actions, i, PathOf(s), OpenFlags(i, s.kind), 0600);
    }
  }
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  short flags = 0;
  if (options.new_session) flags |= POSIX_SPAWN_SETSID;
  if (options.clear_signal_mask) {
    flags |= POSIX_SPAWN_SETSIGMASK;
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
  }
  posix_spawnattr_setflags(&attr, flags);
  ExecVectors v = VectorsOf(argv, options);
  pid_t pid = -1;
  const int rc = options.search_path
                     ? ::posix_spawnp(&pid, argv[0].c_str(), &actions, &attr, v.argv.data(), v.env())
                     : ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, v.argv.data(), v.env());
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    *error = rc;
    return false;
  }
  child->pid = pid;
  child->in = std::move(parent_end[0]);
  child->out = std::move(parent_end[1]);
  child->err = std::move(parent_end[2]);
  return true;
}

// Reads exactly `size` bytes from a pipe; false at its end or on an error.
bool ReadFull(int fd, void* data, size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// What the children of a detached start report through the pipe. The two
// writers run side by side, so each record says what it holds; a record is
// far below PIPE_BUF, so it arrives whole.
struct DetachedReport {
  enum Kind : int { kProgram, kExecError } kind;
  int value;
};

// A child handed to init: an intermediate process starts its own session,
// forks the program and exits; the program's process id and, when exec
// fails, its errno come back through a close-on-exec pipe.
bool SpawnDetached(const std::vector<std::string>& argv, const SpawnOptions& options,
                   ChildProcess* child, int* error) {
  const ChildStream* streams[3] = {&options.in, &options.out, &options.err};
  for (const ChildStream* s : streams) {
    if (s->kind == ChildStream::kPipe) {
      *error = EINVAL;
      return false;
    }
  }
  UniqueFd report_read, report_write;
  if (!MakePipe(&report_read, &report_write)) {
    *error = errno;
    return false;
  }
  // Everything the children need is prepared here: after fork they call
  // only async-signal-safe functions.
  ExecVectors v = VectorsOf(argv, options);
  const char* paths[3];
  int open_flags[3];
  for (int i = 0; i < 3; ++i) {
    paths[i] = PathOf(*streams[i]);
    open_flags[i] = OpenFlags(i, streams[i]->kind);
  }
  sigset_t none;
  sigemptyset(&none);
  const int report = report_write.get();
  const pid_t intermediate = ::fork();
  if (intermediate < 0) {
    *error = errno;
    return false;
  }
  if (intermediate == 0) {
    ::setsid();
    const pid_t program = ::fork();
    if (program == 0) {
      if (options.clear_signal_mask) ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int i = 0; i < 3; ++i) {
        const ChildStream::Kind kind = streams[i]->kind;
        if (kind != ChildStream::kNull && kind != ChildStream::kFile) continue;
        // Close-on-exec, so only the dup2'd copy reaches the program.
        const int fd = ::open(paths[i], open_flags[i] | O_CLOEXEC, 0600);
        if (fd == i) {
          ::fcntl(fd, F_SETFD, 0);
        } else if (fd >= 0) {
          ::dup2(fd, i);
        }
      }
      if (options.search_path) {
        ::execvpe(v.argv[0], v.argv.data(), v.env());
      } else {
        ::execve(v.argv[0], v.argv.data(), v.env());
      }
      const DetachedReport failed{DetachedReport::kExecError, errno};
      (void)!::write(report, &failed, sizeof failed);  // nothing more to do if it fails
      ::_exit(127);
    }
    const DetachedReport started{DetachedReport::kProgram, program};
    (void)!::write(report, &started, sizeof started);  // a missing record reads as EAGAIN
    ::_exit(0);
  }
  report_write.reset();
  (void)WaitForExit(intermediate);
  // Read until every writer is gone: the program's exec closes the pipe
  // or its report of the failure arrives, in whichever order.
  pid_t program = -1;
  int exec_error = 0;
  DetachedReport record{};
  while (ReadFull(report_read.get(), &record, sizeof record)) {
    if (record.kind == DetachedReport::kProgram) program = record.value;
    if (record.kind == DetachedReport::kExecError) exec_error = record.value;
  }
  if (program <= 0) {
    *error = EAGAIN;  // the intermediate could not fork
    return false;
  }
  if (exec_error != 0) {
    *error = exec_error;
    return false;
  }
  child->pid = program;
  return true;
}

}  // namespace

std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
  auto name_of = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    bool changed = false;
    for (const std::string& change : changes) changed = changed || name_of(change) == name_of(entry);
    if (!changed) environment.push_back(entry);
  }
  for (const std::string& change : changes) {
    if (change.find('=') != std::string::npos) environment.push_back(change);
  }
  return environment;
}

bool Spawn(const std::vector<std::string>& argv, const SpawnOptions& options, ChildProcess* child,
           int* error) {
  if (argv.empty() || argv[0].empty()) {
    *error = EINVAL;
    return false;
  }
  return options.detached ? SpawnDetached(argv, options, child, error)
                          : SpawnChild(argv, options, child, error);
}

int WaitForExit(pid_t pid) {
  int status = 0;
  for (;;) {
    if (::waitpid(pid, &status, 0) == pid) return status;
    if (errno != EINTR) return -1;
  }
}

bool WaitForExitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline, int* status) {
  // A pidfd becomes readable when the child ends; without one (older
  // kernels) the child is looked at every few milliseconds.
  const UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  for (;;) {
    const pid_t done = ::waitpid(pid, status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) {
      *status = -1;
      return true;  // no child of ours: nothing left to wait for
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    if (pidfd.valid()) {
      // Readable once the child has ended; looked at again at least every second.
      (void)WaitReady(pidfd.get(), POLLIN, std::min(deadline, now + std::chrono::seconds(1)),
                      nullptr);
    } else {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
      std::this_thread::sleep_for(std::chrono::milliseconds(left > 5 ? 5 : left));
    }
  }
}

int ExitCodeOf(int status) {
  return status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ReapInBackground(pid_t pid) {
  std::thread([pid] { (void)WaitForExit(pid); }).detach();
}

}  // namespace mv
