#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_PROGRAM_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_PROGRAM_H_

#include <cstdint>
#include <span>
#include <vector>

#include "common/channel_id.h"
#include "server/vchannels/formula/block_functions.h"
#include "server/vchannels/formula/formula_cell.h"

namespace mv {

// A calculation keeps every value it handles in one array of slots: first
// the numbers of the code, then the samples it reads, then the intermediate
// results, one slot per depth of the postfix stack. Numbers and samples are
// in place before the first step, so a step never pushes or pops: it reads
// its operands from their slots and writes its result to one. A sample that
// several cells read is read once and has one slot (the samples cannot
// change during a calculation), though its quality still counts once per
// cell. 64 cells give at most 64 numbers and samples and at most 64
// intermediate results, so a slot index fits a byte.

// The code of the step that ends every program.
inline constexpr uint8_t kStepEnd = kLastFunctionCode + 1;
inline constexpr size_t kStepCodes = kStepEnd + 1;
// Routines that run steps: one per code, then one per code for the step that
// gives the value of the whole formula (see FormulaStep::routine).
inline constexpr size_t kStepRoutines = 2 * kStepCodes;

// One operator or function of the code.
struct FormulaStep {
  // The cell code (0-18 binary, 22-24 prefix, 26-58 function), or kStepEnd.
  uint8_t code;
  // The slot that receives the result.
  uint8_t result;
  // Operators: the slots of the left (or only) and right operand.
  // Functions: `a` is the index of the first argument in
  // FormulaProgram::Arguments(), `b` the argument count.
  uint8_t a;
  uint8_t b;
  // How many reference cells come before this one: the running quality at
  // this step has combined exactly the qualities they read.
  uint8_t reads_before;
  // The index of the step's cell (block functions keep state per position).
  uint8_t position;
  // Block functions: the index of their entry in FormulaProgram's block
  // state caches.
  uint8_t block;
  // The routine that runs the step: `code`, or `code + kStepCodes` for the
  // last operator or function, which hands out the formula's value and
  // quality itself instead of storing the value for a step kStepEnd to read.
  uint8_t routine;
};

// One sample the code reads.
struct FormulaInput {
  ChannelID channel;
  bool previous;
  friend bool operator==(const FormulaInput&, const FormulaInput&) = default;
};

// The executable form of runnable compiled code (see FormulaCode), decoded
// once when the code is loaded. An in-memory form only: the cells stay the
// stored form.
class FormulaProgram {
 public:
  FormulaProgram() = default;
  // Decodes `cells`. Requires runnable code: at most 64 cells, argument
  // counts the functions accept, a postfix order that leaves one value.
  explicit FormulaProgram(std::span<const FormulaCell> cells);

  // The distinct samples the code reads, in the order of their first
  // reference, in the slots from FirstInputSlot() on.
  std::span<const FormulaInput> Inputs() const { return inputs_; }
  uint8_t FirstInputSlot() const { return first_input_; }
  // For each reference cell in order, the index of its sample in Inputs().
  std::span<const uint8_t> References() const { return references_; }
  // The operators and functions in cell order, then one step kStepEnd (so
  // that a calculation needs no count; only code without operators and
  // functions reaches it); empty for empty code.
  std::span<const FormulaStep> Steps() const { return steps_; }
  // Argument slots of the functions, see FormulaStep.
  std::span<const uint8_t> Arguments() const { return arguments_; }
  // The slot that holds the value of the whole formula.
  uint8_t ResultSlot() const { return result_; }
  // Whether the code is one number (a constant).
  bool IsConstant() const { return constant_; }
  // Whether the code is one block function of one sample, such as
  // "t_avg(a, 10)": its only step is Steps()[0], whose first argument is
  // the one input.
  bool IsBlockOfInput() const { return block_of_input_; }
  bool Empty() const { return steps_.empty(); }
  uint8_t InputCount() const { return input_count_; }
  uint8_t ReferenceCount() const { return reference_count_; }

  // The slots of a calculation, the numbers already in place (no step
  // writes to them). Scratch space shared by every calculation of this
  // program, so that none copies the numbers: calculations must not
  // overlap, which the lock that serialises them (the server's global
  // lock) ensures.
  double* Frame() const { return frame_.data(); }
  // Where calculations keep the state each block function found (see
  // BlockStateCache). Same rule as Frame().
  BlockStateCache* BlockCaches() const { return block_caches_.data(); }

 private:
  std::vector<FormulaInput> inputs_;
  std::vector<uint8_t> references_;
  std::vector<FormulaStep> steps_;
  std::vector<uint8_t> arguments_;
  uint8_t first_input_ = 0;
  uint8_t input_count_ = 0;
  uint8_t reference_count_ = 0;
  uint8_t result_ = 0;
  bool constant_ = false;
  bool block_of_input_ = false;
  mutable std::vector<double> frame_;
  mutable std::vector<BlockStateCache> block_caches_;
};

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_PROGRAM_H_
