#ifndef MV_SERVER_VCHANNELS_FORMULA_CODE_H_
#define MV_SERVER_VCHANNELS_FORMULA_CODE_H_

#include <cstdint>
#include <span>
#include <vector>

#include "platform/hresult.h"
#include "server/vchannels/formula_cell.h"

namespace mv {

class CFormulaEngine;

// Compiled formula code that is known to be runnable: at most 64 cells, only
// operator, function, reference and number codes, argument counts the
// functions accept, finite numbers, block lengths from 1 to 1000000 written
// as the number cell right before the block function, and a postfix order
// that leaves exactly one value. The evaluator relies on these facts, so
// code from outside (a stored property block, a client) only becomes a
// FormulaCode through Load or FromBytes, which refuse anything else.
// References to kOwnChannelRef are refused too: they belong to the formula
// check only. An empty FormulaCode (no formula) is valid.
class FormulaCode {
 public:
  FormulaCode() = default;

  // Validates `cells` and on success copies them into *out. Returns S_OK, or
  // E_INVALIDARG (leaving *out unchanged) for code that could not run, or
  // E_POINTER for a null `out`.
  static HRESULT Load(std::span<const FormulaCell> cells, FormulaCode* out);

  // As Load, from the stored form: 9 bytes per cell. A length that is not a
  // multiple of 9 is refused.
  static HRESULT FromBytes(std::span<const uint8_t> bytes, FormulaCode* out);

  std::span<const FormulaCell> Cells() const { return cells_; }
  size_t Size() const { return cells_.size(); }
  bool Empty() const { return cells_.empty(); }

  // The stored form: the cells' bytes, 9 per cell.
  std::vector<uint8_t> ToBytes() const;

  friend bool operator==(const FormulaCode& a, const FormulaCode& b) { return a.cells_ == b.cells_; }

 private:
  friend class CFormulaEngine;  // the compiler's and the folder's output is valid by construction
  explicit FormulaCode(std::vector<FormulaCell> cells) : cells_(std::move(cells)) {}

  std::vector<FormulaCell> cells_;
};

// Whether `cells` satisfy every rule FormulaCode states.
bool IsRunnableFormulaCode(std::span<const FormulaCell> cells);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_CODE_H_
