#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_CHECK_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_CHECK_H_

#include <string>
#include <string_view>

#include "server/vchannels/formula/formula_engine.h"
#include "server/vchannels/formula/formula_error.h"

namespace mv {

// The formula check clients run before they set a formula. Compiles
// `*formula` with `channel_name` as the name under which it may refer to its
// own channel (see CFormulaEngine::SetOwnName), folds constants when
// `simplify` is set, and prints the code back. On success returns no error
// and replaces `*formula` by the canonical text (a blank formula gives an
// empty text). On a compile error returns the code with its position; on a
// printing error its code at offset 0, size 0; `*formula` is then left as it
// was. The engine's own name is cleared again before returning. Requires the
// engine's lock (the server's global lock).
FormulaError CheckFormula(CFormulaEngine& engine, bool simplify, std::string_view channel_name,
                          std::string* formula);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_CHECK_H_
