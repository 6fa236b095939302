/*
 * Turns a command line into start settings in steps: the text is split into tokens, the tokens are
 * classified into StartArguments, and the window state to show is worked out from those. Each step
 * uses only its arguments, so the classifier also accepts tokens obtained elsewhere.
 */
#include "common/command_line.h"

#include <cctype>

namespace mv {

namespace {

std::string UpperAscii(std::string_view text) {
  std::string upper(text);
  // The cast to unsigned char is needed because toupper is undefined for negative values, which
  // bytes above 127 can be.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

bool IsAbsolutePath(const std::string& token) {
  // Searching from index 1 skips the leading slash, so "/MIN" fails while "/min/a" counts as a
  // path.
  return token.size() > 1 && token[0] == '/' && token.find('/', 1) != std::string::npos;
}

}  // namespace

std::vector<std::string> SplitCommandLine(std::string_view command_line) {
  std::vector<std::string> tokens(1);
  char open_quote = 0;  // the quote character while inside quotes
  // True once the last token has a character or an opened quote. It keeps runs of blanks from
  // adding empty tokens.
  bool started = false;
  for (char c : command_line) {
    if (open_quote != 0) {
      if (c == open_quote) {
        open_quote = 0;
        tokens.emplace_back();
        started = false;
      } else {
        tokens.back().push_back(c);
        started = true;
      }
    } else if ((c == '\'' || c == '"') && tokens.back().empty()) {
      open_quote = c;
      started = true;
    } else if (c == ' ' || c == '\t') {
      if (started) {
        tokens.emplace_back();
        started = false;
      }
    } else {
      tokens.back().push_back(c);
      started = true;
    }
  }
  // Drops the empty token opened after a trailing blank or closing quote: "a " gives just "a". An
  // unclosed quote leaves started true, so its token stays.
  if (tokens.size() > 1 && !started) tokens.pop_back();
  return tokens;
}

StartArguments ClassifyStartArguments(const std::vector<std::string>& tokens) {
  StartArguments arguments;
  for (const std::string& token : tokens) {
    if (IsAbsolutePath(token)) {
      arguments.start_file = token;
      continue;
    }
    const std::string upper = UpperAscii(token);
    if (upper.size() >= 4) {
      if (upper.compare(0, 4, "/MIN") == 0) arguments.window_state = kStartWindowMinimized;
      if (upper.compare(0, 4, "/MAX") == 0) arguments.window_state = kStartWindowMaximized;
    }
    // The size test matters for empty tokens, where compare at position 1 would throw.
    if (upper.size() > 1 && upper.compare(1, 6, "EMBEDD") == 0) {
      arguments.embedded = true;
    } else if (!token.empty() && token[0] != '/') {
      arguments.start_file = token;
    }
  }
  return arguments;
}

int16_t ShownWindowState(const StartArguments& arguments) {
  if (arguments.window_state == kStartWindowMinimized) {
    return !arguments.start_file.empty() || arguments.embedded ? kStartWindowMinimized
                                                               : kStartWindowNormal;
  }
  return arguments.window_state;
}

}  // namespace mv
