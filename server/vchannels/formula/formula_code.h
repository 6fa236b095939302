#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_CODE_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_CODE_H_

#include <cstdint>
#include <span>
#include <vector>

#include "platform/hresult.h"
#include "server/vchannels/formula/formula_cell.h"
#include "server/vchannels/formula/formula_lookups.h"
#include "server/vchannels/formula/formula_program.h"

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
  [[nodiscard]] static HRESULT Load(std::span<const FormulaCell> cells, FormulaCode* out);

  // As Load, from the stored form: 9 bytes per cell. A length that is not a
  // multiple of 9 is refused.
  [[nodiscard]] static HRESULT FromBytes(std::span<const uint8_t> bytes, FormulaCode* out);

  std::span<const FormulaCell> Cells() const { return cells_; }
  // The executable form of the cells, decoded when they were set.
  const FormulaProgram& Program() const { return program_; }
  size_t Size() const { return cells_.size(); }
  bool Empty() const { return cells_.empty(); }

  // The stored form: the cells' bytes, 9 per cell.
  std::vector<uint8_t> ToBytes() const;

  friend bool operator==(const FormulaCode& a, const FormulaCode& b) { return a.cells_ == b.cells_; }

  // For each sample Program() reads, in the order of Program().Inputs(),
  // its address from lookups.FindSample; null when some sample has none.
  // The addresses are taken again whenever `installation` (a number that is
  // new each time look-ups are installed in an engine, so that a new object
  // at a freed one's address is never mistaken for it) or the look-ups'
  // SampleGeneration() changed since the last call. Requires the lock that
  // guards `lookups`.
  const InputSample* const* BoundSamples(const FormulaLookups& lookups, uint64_t installation) const {
    const uint64_t generation = lookups.SampleGeneration();
    if (bound_installation_ == installation && bound_generation_ == generation) [[likely]] {
      return bound_complete_ ? bound_.data() : nullptr;
    }
    return BindSamples(lookups, installation, generation);
  }

 private:
  friend class CFormulaEngine;  // the compiler's and the folder's output is valid by construction
  explicit FormulaCode(std::vector<FormulaCell> cells)
      : cells_(std::move(cells)), program_(cells_) {}

  // The slow path of BoundSamples: takes the addresses again.
  const InputSample* const* BindSamples(const FormulaLookups& lookups, uint64_t installation,
                                        uint64_t generation) const;

  std::vector<FormulaCell> cells_;
  FormulaProgram program_;
  // Cache of BoundSamples.
  mutable std::vector<const InputSample*> bound_;
  mutable uint64_t bound_installation_ = 0;
  mutable uint64_t bound_generation_ = 0;
  mutable bool bound_complete_ = false;
};

// Whether `cells` satisfy every rule FormulaCode states.
bool IsRunnableFormulaCode(std::span<const FormulaCell> cells);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_CODE_H_
