#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_COMPILER_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_COMPILER_H_

#include <cstddef>
#include <span>
#include <vector>

#include "server/vchannels/formula/formula_cell.h"
#include "server/vchannels/formula/formula_error.h"
#include "server/vchannels/formula/formula_tokenizer.h"

namespace mv {

// Turns tokens (as TokenizeFormula reads them) into postfix code by
// operator-precedence parsing. Equal binary precedences group from the left;
// prefix operators group from the right and bind tighter than every binary
// operator. At most `cell_capacity` cells are written. Returns the first
// error with its position; `cells` (cleared first) is then incomplete.
FormulaError CompileFormulaTokens(std::span<const FormulaToken> tokens, size_t cell_capacity,
                                  std::vector<FormulaCell>& cells);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_COMPILER_H_
