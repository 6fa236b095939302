#include "trips_control/external_app.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace mv {

CommandLineParts SplitExternalCommand(std::string_view command_line) {
  CommandLineParts parts;
  if (!command_line.empty() && command_line.front() == '"') {
    const size_t close = command_line.find('"', 1);
    if (close == std::string_view::npos) {
      parts.program = std::string(command_line);
    } else {
      parts.program = std::string(command_line.substr(1, close - 1));
      parts.parameters = std::string(command_line.substr(close + 1));
    }
    return parts;
  }
  const size_t blank = command_line.find(' ');
  if (blank == std::string_view::npos) {
    parts.program = std::string(command_line);
  } else {
    parts.program = std::string(command_line.substr(0, blank));
    parts.parameters = std::string(command_line.substr(blank + 1));
  }
  return parts;
}

std::vector<std::string> SplitParameters(std::string_view parameters) {
  std::vector<std::string> args;
  std::string word;
  bool in_word = false;
  bool quoted = false;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const char c = parameters[i];
    if (c == '\\' && i + 1 < parameters.size() && parameters[i + 1] == '"') {
      word += '"';
      in_word = true;
      ++i;
    } else if (c == '"') {
      if (quoted && i + 1 < parameters.size() && parameters[i + 1] == '"') {
        word += '"';
        ++i;
      } else {
        quoted = !quoted;
      }
      in_word = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (in_word) args.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) args.push_back(word);
  return args;
}

bool SpawnLauncher::Launch(const std::string& program, const std::vector<std::string>& args,
                           std::string* error) {
  if (program.empty()) {
    *error = "no program to start";
    return false;
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    *error = "cannot start " + program + ": " + std::strerror(rc);
    return false;
  }
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

SpawnLauncher& SpawnLauncher::Instance() {
  static SpawnLauncher launcher;
  return launcher;
}

}  // namespace mv
