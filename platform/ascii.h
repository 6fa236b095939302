#ifndef MV_PLATFORM_ASCII_H_
#define MV_PLATFORM_ASCII_H_

#include <string>
#include <string_view>

namespace mv {

// Equality without regard to ASCII case, as Windows compares registry and
// property names; other bytes must match exactly.
inline bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Sets of blank characters for Trim: the suite's files and fields differ in
// what they count as blank, so each caller names the set it means.
inline constexpr std::string_view kSpaces = " ";
inline constexpr std::string_view kSpacesAndTabs = " \t";
inline constexpr std::string_view kLineBlanks = " \t\r\n";
// What isspace() accepts in the C locale.
inline constexpr std::string_view kAsciiWhitespace = " \t\n\v\f\r";

// What a text from outside may not carry into a line of a file, or into one
// tab-separated field of such a line.
inline constexpr std::string_view kLineBreaks = "\r\n";
inline constexpr std::string_view kLineBreaksAndTabs = "\t\r\n";

// `text` with every character of `breaks` turned into a blank, so that it
// cannot start a line (or a field) of its own where it is written.
inline std::string Blanked(std::string text, std::string_view breaks) {
  for (char& c : text) {
    if (breaks.find(c) != std::string_view::npos) c = ' ';
  }
  return text;
}

// `text` with every control character (NUL to US, and DEL) turned into a
// blank: a line of a log read by people carries neither line breaks nor
// escape sequences that would redraw the reader's terminal.
inline std::string BlankedControls(std::string text) {
  for (char& c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) c = ' ';
  }
  return text;
}

// `text` without leading and trailing characters of `blanks`; a view into
// `text`, so it lives as long as the text does.
constexpr std::string_view Trim(std::string_view text, std::string_view blanks) {
  const size_t first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace mv

#endif  // MV_PLATFORM_ASCII_H_
