#ifndef MV_TESTS_SERVER_E2E_CLIENT_PROCESS_H_
#define MV_TESTS_SERVER_E2E_CLIENT_PROCESS_H_

#include <sys/types.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/testing/run_program.h"  // RunProgram, WaitForProcessEnd
#include "tools/valdock_client/json_value.h"

namespace mv {

// How long a process test waits for any one thing to happen. Generous, so
// that a loaded machine slows the tests down rather than failing them.
inline constexpr std::chrono::milliseconds kE2eDeadline{20000};

// A valdock-client child process driven line by line through pipes. Its
// answers and events are told apart as they arrive: Answer() skips events,
// WaitForEvent() keeps answers for later. Every wait has a deadline.
class ClientProcess {
 public:
  // Starts `program` with the test's environment.
  explicit ClientProcess(const std::string& program);
  // Kills the process if it still runs, and reaps it.
  ~ClientProcess();
  ClientProcess(const ClientProcess&) = delete;
  ClientProcess& operator=(const ClientProcess&) = delete;

  // Writes one command line.
  void Send(const std::string& line);
  // The next answer line, parsed; null JSON when none came within
  // `deadline` or the line was no JSON.
  JsonValue Answer(std::chrono::milliseconds deadline = kE2eDeadline);
  // Send, then Answer.
  JsonValue Command(const std::string& line, std::chrono::milliseconds deadline = kE2eDeadline);
  // The first event for which `match` holds (earlier events are dropped);
  // nothing when none came in time.
  std::optional<JsonValue> WaitForEvent(const std::function<bool(const JsonValue&)>& match);

  // Closes standard input (the client then releases its objects and ends)
  // and waits for the exit. The exit code, or -1 when it did not end in
  // time or ended by a signal.
  int CloseAndWait();
  // Kills the process at once (SIGKILL) and reaps it.
  void Kill();

  pid_t pid() const { return pid_; }

 private:
  // Reads lines into the queues until `done` holds or `patience` has passed.
  bool ReadUntil(const std::function<bool()>& done, std::chrono::milliseconds patience);

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string buffer_;
  std::deque<JsonValue> answers_;
  std::deque<JsonValue> events_;
};

// The ids of the running processes of `program` (an absolute path) whose
// environment sets MARVELT_HOME to `home`: the servers a test started.
std::vector<pid_t> ServerProcesses(const std::string& program, const std::string& home);

}  // namespace mv

#endif  // MV_TESTS_SERVER_E2E_CLIENT_PROCESS_H_
