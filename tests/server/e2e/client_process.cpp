/*
 * Drives a child process over a pair of pipes and reports trouble as non-fatal test failures.
 * Input goes out one line at a time; output is read only while a caller waits, and each complete
 * line is parsed and sorted into a queue of events or a queue of answers. Waiting for one kind
 * therefore keeps the other. A negative pid means there is no child left to signal or reap.
 */
#include "tests/server/e2e/client_process.h"

#include "tests/testing/process_info.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <utility>

#include <gtest/gtest.h>

#include "platform/unique_fd.h"
#include "tests/testing/run_program.h"
#include "tools/valdock_client/json_reader.h"

namespace mv {
namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

ClientProcess::ClientProcess(const std::string& program) {
  const PipedChild child = SpawnPiped({program});
  pid_ = child.pid;
  in_ = child.in;
  out_ = child.out;
  if (pid_ < 0) ADD_FAILURE() << "cannot start " << program << ": " << std::strerror(child.error);
}

ClientProcess::~ClientProcess() {
  Kill();
  // Either end may be closed already (-1); nothing is left to undo.
  (void)CloseFd(in_);
  (void)CloseFd(out_);
}

void ClientProcess::Send(const std::string& line) {
  const std::string text = line + "\n";
  size_t done = 0;
  // A pipe may accept only part of the text, so the loop resumes at the first unwritten byte. Once
  // the input is closed, nothing is sent.
  while (in_ >= 0 && done < text.size()) {
    const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ADD_FAILURE() << "the client no longer reads its input";
      return;
    }
    done += static_cast<size_t>(n);
  }
}

bool ClientProcess::ReadUntil(const std::function<bool()>& done,
                              std::chrono::milliseconds patience) {
  const Clock::time_point deadline = Clock::now() + patience;
  while (!done()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // Less than a millisecond left truncates to 0 and counts as expired. This also keeps a
    // negative timeout from poll, which would then block without limit.
    if (left.count() <= 0 || out_ < 0) return false;
    pollfd p{out_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return done();  // the client ended
    buffer_.append(chunk, static_cast<size_t>(n));
    size_t end;
    // A read can bring several lines or part of one. With {"a":1} complete and {"ev after it, end
    // is 7, eight characters go, and the rest waits for the next read.
    while ((end = buffer_.find('\n')) != std::string::npos) {
      JsonValue line;
      std::string error;
      // An unparsable line becomes a null value in the answer queue, so a waiting caller gets it
      // at once.
      if (!ParseJson(std::string_view(buffer_).substr(0, end), &line, &error)) line = JsonValue();
      buffer_.erase(0, end + 1);
      if (line.Find("event") != nullptr) {
        events_.push_back(std::move(line));
      } else {
        answers_.push_back(std::move(line));
      }
    }
  }
  return true;
}

JsonValue ClientProcess::Answer(std::chrono::milliseconds deadline) {
  if (!ReadUntil([this] { return !answers_.empty(); }, deadline)) return JsonValue();
  JsonValue answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

JsonValue ClientProcess::Command(const std::string& line, std::chrono::milliseconds deadline) {
  // Answers are matched by order alone: one still queued from an earlier Send would be returned
  // first.
  Send(line);
  return Answer(deadline);
}

std::optional<JsonValue> ClientProcess::WaitForEvent(
    const std::function<bool(const JsonValue&)>& match) {
  const Clock::time_point deadline = Clock::now() + kE2eDeadline;
  while (Clock::now() < deadline) {
    if (!ReadUntil([this] { return !events_.empty(); }, kE2eDeadline)) return std::nullopt;
    JsonValue event = std::move(events_.front());
    events_.pop_front();
    if (match(event)) return event;
  }
  return std::nullopt;
}

int ClientProcess::CloseAndWait() {
  // Closed already (-1) when called twice; the wait below tells the outcome.
  (void)CloseFd(std::exchange(in_, -1));
  // On a timeout pid_ stays set, so the destructor can still kill and reap the child.
  if (pid_ < 0 || !WaitForProcessEnd(pid_, kE2eDeadline)) return -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void ClientProcess::Kill() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGKILL);
  ::waitpid(pid_, nullptr, 0);
  // A reaped id may be reused by the system, so forgetting it keeps a second call from signalling
  // another process.
  pid_ = -1;
}

std::vector<pid_t> ServerProcesses(const std::string& program, const std::string& home) {
  return ProcessesOfHome(program, home);
}

}  // namespace mv
