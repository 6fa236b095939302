#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_ERROR_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_ERROR_H_

#include <cstdint>

namespace mv {

// Error codes of compiling, printing and checking a formula. The values are
// the `errCode` that clients of the formula check receive.
enum FormulaErrorCode : int16_t {
  kFormulaOk = 0,
  // A character or operator that is not allowed where it stands.
  kFormulaBadCharacter = 1,
  // A name that is no known channel.
  kFormulaUnknownName = 2,
  // ")" without a matching "(".
  kFormulaUnmatchedClose = 3,
  // "(" or a function call that is not closed.
  kFormulaNotClosed = 4,
  // A function called with the wrong number of arguments.
  kFormulaArgumentCount = 5,
  // Too many tokens, cells, characters or printing parts.
  kFormulaTooLong = 6,
  // The text ends where an operand is expected.
  kFormulaUnexpectedEnd = 7,
  // The code does not print to one expression.
  kFormulaNotOneExpression = 8,
  // A block function's length is not a number from 1 to 1000000.
  kFormulaBadBlockLength = 9,
};

// One error with the part of the formula text it concerns. Offsets are
// 16-bit because clients receive them as such; formula texts are limited to
// kMaxFormulaTextLength characters so that every offset fits.
struct FormulaError {
  int16_t code = kFormulaOk;
  uint16_t start = 0;
  uint16_t size = 0;

  bool ok() const { return code == kFormulaOk; }
};

// Longest formula text that is read at all.
inline constexpr uint32_t kMaxFormulaTextLength = 32767;

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_ERROR_H_
