#ifndef MV_SERVER_VCHANNELS_FORMULA_PROGRAM_H_
#define MV_SERVER_VCHANNELS_FORMULA_PROGRAM_H_

#include <cstdint>
#include <span>
#include <vector>

#include "common/channel_id.h"
#include "server/vchannels/formula_cell.h"

namespace mv {

// The executable form of compiled formula code, decoded once when the code
// is loaded so that each calculation dispatches once per step: payloads are
// unpacked, and a binary operator whose right operand is a number or a
// latest sample is fused with it into one step (the most common shapes:
// "x * 2.5", "a + b"). It is an in-memory form only; the cells stay the
// stored form.
// Step codes:
//   0-18   binary operator `code`, right operand from the stack;
//   19-37  binary operator `code`, right operand the number `number`;
//   38-56  binary operator `code`, right operand the latest sample of `channel`;
//   57-68  the constants below.
using FormulaOp = uint8_t;
inline constexpr FormulaOp kOpPushNumber = 57;
inline constexpr FormulaOp kOpPushLatest = 58;
inline constexpr FormulaOp kOpPushPrevious = 59;
inline constexpr FormulaOp kOpNegate = 60;
inline constexpr FormulaOp kOpNot = 61;
inline constexpr FormulaOp kOpBitNot = 62;
// Any function, computed by the engine.
inline constexpr FormulaOp kOpFunction = 63;
// A one-argument mathematical function called through `math`.
inline constexpr FormulaOp kOpMath = 64;
inline constexpr FormulaOp kOpMin = 65;
inline constexpr FormulaOp kOpMax = 66;
inline constexpr FormulaOp kOpAvg = 67;
inline constexpr FormulaOp kOpIf = 68;

inline constexpr uint8_t kFusedNumberBase = 19;
inline constexpr uint8_t kFusedLatestBase = 38;

// One step. `position` is the index of the cell it came from (block
// functions keep their state per cell position).
struct FormulaInstruction {
  FormulaOp op;
  uint8_t code;
  uint8_t args;
  uint8_t position;
  ChannelID channel;
  double number;
  double (*math)(double);
};

// Decodes runnable cells (see FormulaCode) into steps. Requires runnable
// code: at most 64 cells, sound argument counts.
std::vector<FormulaInstruction> DecodeFormula(std::span<const FormulaCell> cells);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_PROGRAM_H_
