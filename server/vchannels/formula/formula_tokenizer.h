#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_TOKENIZER_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_TOKENIZER_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "server/vchannels/formula/formula_cell.h"
#include "server/vchannels/formula/formula_error.h"
#include "server/vchannels/formula/formula_syntax.h"

namespace mv {

// One token of a formula text: the cell it compiles to (operators and
// functions carry only their code; a function's argument count is filled in
// by the compiler) and the offsets of its text.
struct FormulaToken {
  FormulaCell cell;
  uint16_t start;
  uint16_t end;

  uint8_t code() const { return cell.code; }
};

// Tokens a formula may have (the reader's limit, independent of the 64 cells
// of compiled code).
inline constexpr size_t kMaxFormulaTokens = 100;

// Reads `text` into `tokens` (cleared first), at most `capacity` of them.
// Names are resolved through `syntax.lookups`; a name equal to
// `syntax.own_name` (ignoring case) becomes a reference to kOwnChannelRef.
// Returns the first error; the tokens are then incomplete. A text of blanks
// only gives no tokens and no error. Requires text.size() <=
// kMaxFormulaTextLength so that every offset fits 16 bits.
FormulaError TokenizeFormula(std::string_view text, const FormulaSyntax& syntax, size_t capacity,
                             std::vector<FormulaToken>& tokens);

// Converts the text of one number as written in a formula (its decimal
// point already replaced by ".") to a double: not-a-number and denormal
// results become 0, magnitudes beyond 1e300 become +-1e300. Text that is no
// number at all (".") reads as 0.
double ReadFormulaNumber(std::string_view text);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_TOKENIZER_H_
