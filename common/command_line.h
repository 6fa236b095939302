#ifndef MV_COMMON_COMMAND_LINE_H_
#define MV_COMMON_COMMAND_LINE_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// Splits a command-line text into its tokens. Blanks and tabs separate;
// single or double quotes opened at the start of a token group blanks into it
// and are removed; the closing quote ends the token even without a blank
// after it, so an empty pair of quotes gives an empty token. A quote inside a
// started token is an ordinary character. The result always holds at least
// one element: a text of blanks only gives one empty token.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Start window states (gStartWindowState).
inline constexpr int16_t kStartWindowNormal = 0;
inline constexpr int16_t kStartWindowMinimized = 1;
inline constexpr int16_t kStartWindowMaximized = 2;

// The start arguments of the main program (gStartFile, gEmbedded,
// gStartWindowState).
struct StartArguments {
  std::string start_file;
  bool embedded = false;
  int16_t window_state = kStartWindowNormal;
};

// Classifies the tokens of the main program's command line, in order:
// a token beginning "/MIN" or "/MAX" (any case, "/minimized" too) sets the
// window state, the later one winning; a token whose characters 2 to 7 read
// "EMBEDD" in any case ("-Embedding", "/Embedding") marks a start by an
// automation client; any other non-empty token not beginning with "/" names
// the configuration file, the last one winning. An absolute path
// ("/home/u/a.tvs": a "/" at the start and another further on) is always a
// file name, never a switch.
StartArguments ClassifyStartArguments(const std::vector<std::string>& tokens);

// The window state the main window is shown in: minimized only when a file
// was named or an automation client started the program (a lone "/MIN"
// shows it normally); maximized whenever asked.
int16_t ShownWindowState(const StartArguments& arguments);

}  // namespace mv

#endif  // MV_COMMON_COMMAND_LINE_H_
