/*
 * Takes an external command from its text to a running process: one function cuts off the program,
 * one turns the remaining text into words, and the launcher starts the program with them. No shell
 * is involved, so the quoting rules here are the only ones applied.
 */
#include "trips_control/external_app.h"

#include <cstring>

#include "platform/spawner.h"

namespace mv {

CommandLineParts SplitExternalCommand(std::string_view command_line) {
  CommandLineParts parts;
  if (!command_line.empty() && command_line.front() == '"') {
    const size_t close = command_line.find('"', 1);
    if (close == std::string_view::npos) {
      parts.program = std::string(command_line);
    } else {
      // The quotes are removed but the blank after them stays: "my app" -x leaves " -x" as
      // parameters, and SplitParameters skips that blank.
      parts.program = std::string(command_line.substr(1, close - 1));
      parts.parameters = std::string(command_line.substr(close + 1));
    }
    return parts;
  }
  // Only a blank separates here, not a tab. A line that begins with a blank yields an empty
  // program, which Launch refuses.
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
  // Tells an empty quoted argument from no argument: "" sets it without adding characters, so an
  // empty word is still pushed.
  bool in_word = false;
  bool quoted = false;
  for (size_t i = 0; i < parameters.size(); ++i) {
    const char c = parameters[i];
    // A backslash before anything but a quote is an ordinary character, so folder\file keeps it.
    if (c == '\\' && i + 1 < parameters.size() && parameters[i + 1] == '"') {
      word += '"';
      in_word = true;
      ++i;
    } else if (c == '"') {
      // Inside quotes a doubled quote adds one and the stretch goes on: "a""b" becomes a"b.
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
  // The last word has no blank after it; an unclosed quote also ends here and keeps its text.
  if (in_word) args.push_back(word);
  return args;
}

bool SpawnLauncher::Launch(const std::string& program, const std::vector<std::string>& args,
                           std::string* error) {
  if (program.empty()) {
    *error = "no program to start";
    return false;
  }
  // By convention the first argument is the program itself, which `args` leaves out.
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  // Its own session and no blocked signals: the program lives on its own,
  // untouched by this host's terminal and signal handling.
  SpawnOptions options;
  options.search_path = true;
  options.new_session = true;
  options.clear_signal_mask = true;
  ChildProcess child;
  int rc = 0;
  if (!Spawn(argv, options, &child, &rc)) {
    *error = "cannot start " + program + ": " + std::strerror(rc);
    return false;
  }
  ReapInBackground(child.pid);
  return true;
}

SpawnLauncher& SpawnLauncher::Instance() {
  static SpawnLauncher launcher;
  return launcher;
}

}  // namespace mv
