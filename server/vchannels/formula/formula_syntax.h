#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_SYNTAX_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_SYNTAX_H_

#include <string_view>

#include "server/vchannels/formula/formula_lookups.h"

namespace mv {

// The settings under which one formula is read or printed: the decimal-point
// character, the argument separator, the name of the channel whose formula
// is being checked (written as in a formula; empty for none) and the channel
// look-ups (may be null: then no name is known). The engine takes one
// snapshot per call so that a concurrent change of the characters never
// mixes two settings within one formula.
struct FormulaSyntax {
  char decimal_point = '.';
  char separator = ',';
  std::string_view own_name;
  const FormulaLookups* lookups = nullptr;
};

// Whether `c` can serve as the decimal point while `separator` separates
// arguments. Refused are the separator itself, quotes, letters, digits,
// blanks and control characters, the name characters "_" and "#", and ")"
// (which the printer writes right after a number): with any of them a
// printed formula would no longer read back as the same formula.
bool IsUsableDecimalPoint(char c, char separator);

// Whether `c` can serve as the argument separator while `decimal_point` is
// the decimal point. Refused are the decimal point, letters, digits, blanks
// and control characters, the name characters "_", "#", ".", the grave
// accent (it marks a previous sample), ")" and the characters that begin an
// operator tried before the separator ("+ - * / ^ < > ="): with any of them
// arguments could not be told apart.
bool IsUsableSeparator(char c, char decimal_point);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_SYNTAX_H_
