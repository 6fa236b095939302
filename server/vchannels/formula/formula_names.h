#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_NAMES_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_NAMES_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ascii.h"

namespace mv {

// Character classes of formula text. Only ASCII letters are letters: bytes
// of other characters never start or continue a plain name, so names that
// hold them are written in quotes.
constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
// Characters that may start a name (a double quote starts a quoted one).
constexpr bool IsNameStart(char c) { return IsAsciiLetter(c) || c == '_' || c == '#' || c == '"'; }
// Characters that continue a plain name.
constexpr bool IsNameChar(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '#' || c == '.' || c == '_';
}
// Whitespace skipped between tokens.
constexpr bool IsTokenSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
// Whitespace allowed between a function name and its "(" (any of them).
constexpr bool IsAnySpace(char c) { return IsTokenSpace(c) || c == '\v' || c == '\f'; }

// True when `text` starts with `word` ignoring ASCII case.
bool StartsWithNoCase(std::string_view text, std::string_view word);

// The end offset of the name that starts at text[start] (which must satisfy
// IsNameStart): a quoted name runs to its closing quote inclusive, or to the
// end of the text when it has none; a plain name is the longest run of
// name characters.
size_t ScanName(std::string_view text, size_t start);

// True when `name` reads back as itself without quotes: it starts with a
// letter, "_" or "#", continues with name characters, and its lower case
// does not begin with "not" or "bitnot" (the reader would take those as
// operators).
bool IsPlainFormulaName(std::string_view name);

// How a channel called `name` is written in a formula: as it is when plain,
// else in double quotes.
std::string WriteFormulaName(std::string_view name);

// True when `text` reads as exactly one name, plain or quoted (a quoted one
// closed by its final character).
bool IsSingleFormulaName(std::string_view text);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_NAMES_H_
