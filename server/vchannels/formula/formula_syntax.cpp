/*
 * Decides which characters may serve as decimal point or argument separator, each test taking the
 * other setting so that the two stay distinct.
 */
#include "server/vchannels/formula/formula_syntax.h"

#include "server/vchannels/formula/formula_names.h"

namespace mv {

namespace {

bool IsBlankOrControl(char c) {
  // Where char is signed, bytes from 0x80 up would otherwise be negative and count as control
  // characters.
  const auto u = static_cast<unsigned char>(c);
  return u <= 0x20 || u == 0x7F;
}

}  // namespace

bool IsUsableDecimalPoint(char c, char separator) {
  if (c == separator || IsBlankOrControl(c) || IsAsciiLetter(c) || IsAsciiDigit(c)) return false;
  return c != '"' && c != '_' && c != '#' && c != ')';
}

bool IsUsableSeparator(char c, char decimal_point) {
  if (c == decimal_point || IsBlankOrControl(c) || IsAsciiLetter(c) || IsAsciiDigit(c)) return false;
  constexpr std::string_view kRefused = "_#.`)+-*/^<>=";
  return kRefused.find(c) == std::string_view::npos;
}

}  // namespace mv
