#ifndef MV_TESTS_TESTING_SUITE_HOME_H_
#define MV_TESTS_TESTING_SUITE_HOME_H_

#include <signal.h>
#include <sys/un.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/testing/process_info.h"
#include "tests/testing/run_program.h"
#include "tests/testing/scoped_env.h"
#include "tests/testing/temp_dir.h"

namespace mv {

// A suite home of a process test's own: a fresh folder with a short path
// (servers keep their sockets under it, and a socket path holds at most 107
// bytes), and MARVELT_HOME pointing at it for the object's lifetime, so that
// every program the test starts uses it. When the object goes away, the
// processes of every registered program still running in the home are
// killed, MARVELT_HOME is put back and the folder removed (unless Keep() was
// called). Homes of one test may nest; each puts back what it found.
class ScopedSuiteHome {
 public:
  explicit ScopedSuiteHome(std::string_view stem = "mvh") : dir_(std::make_unique<ScopedTempDir>(stem)) {
    if (ok()) env_.Set(path());
  }
  ~ScopedSuiteHome() {
    KillServers();
    if (keep_) {
      std::printf("Suite home kept: %s\n", path().c_str());
      (void)dir_.release();  // leaks only the object; the folder stays for a look
    }
  }
  ScopedSuiteHome(const ScopedSuiteHome&) = delete;
  ScopedSuiteHome& operator=(const ScopedSuiteHome&) = delete;

  // Whether the folder was made and its path leaves room for the sockets
  // inside it.
  bool ok() const { return !path().empty() && path().size() + 60 < sizeof(sockaddr_un{}.sun_path); }
  // The folder, without a trailing "/".
  const std::string& path() const { return dir_->path(); }

  // Points MARVELT_HOME at this home again (for tests that switch between
  // several homes).
  void Enter() { env_.Set(path()); }

  // Runs `program` (an absolute path) with -RegServer in this home, and
  // notes it: its processes in this home are killed when the home goes away.
  // False when the registration failed.
  [[nodiscard]] bool Register(const std::string& program) {
    Enter();
    programs_.push_back(program);
    return RunProgram({program, "-RegServer"}) == 0;
  }

  // The running processes of `program` in this home.
  std::vector<pid_t> Processes(const std::string& program) const { return ProcessesOfHome(program, path()); }

  // Kills every process of the registered programs in this home now, and
  // waits for each to end. The program registered last goes first: it may be
  // a client that would start the earlier ones again.
  void KillServers() {
    for (auto program = programs_.rbegin(); program != programs_.rend(); ++program) {
      for (pid_t pid : Processes(*program)) {
        ::kill(pid, SIGKILL);
        // A server that outlives SIGKILL would hold the folder: say so.
        if (!WaitForProcessEnd(pid, std::chrono::seconds(20)))
          std::fprintf(stderr, "Process %d of %s did not end after SIGKILL\n", static_cast<int>(pid), program->c_str());
      }
    }
  }

  // Leaves the folder behind with a note of where it is (for a look at the
  // servers' logs after a failed test).
  void Keep() { keep_ = true; }

 private:
  std::unique_ptr<ScopedTempDir> dir_;
  ScopedEnv env_{"MARVELT_HOME"};
  std::vector<std::string> programs_;
  bool keep_ = false;
};

}  // namespace mv

#endif  // MV_TESTS_TESTING_SUITE_HOME_H_
