/*
 * Translates postfix cells into a list of steps, merging a binary operator with the number or
 * latest-sample push before it. DecodeFormula walks the cells once and asks FunctionStep how to
 * run each function.
 */
#include "server/vchannels/formula_program.h"

#include <cmath>

namespace mv {

namespace {

// Named wrappers give each overloaded library function a single address of type double(double) for
// the table below.
double Sqrt(double x) { return std::sqrt(x); }
double Exp(double x) { return std::exp(x); }
double Log10(double x) { return std::log10(x); }
double Log(double x) { return std::log(x); }
double Ceil(double x) { return std::ceil(x); }
double Floor(double x) { return std::floor(x); }
// Halves go upwards: 2.5 becomes 3 and -2.5 becomes -2.
double Round(double x) { return std::floor(x + 0.5); }
double Asin(double x) { return std::asin(x); }
double Acos(double x) { return std::acos(x); }
double Atan(double x) { return std::atan(x); }
double Sinh(double x) { return std::sinh(x); }
double Cosh(double x) { return std::cosh(x); }
double Tanh(double x) { return std::tanh(x); }
double Sin(double x) { return std::sin(x); }
double Cos(double x) { return std::cos(x); }
double Tan(double x) { return std::tan(x); }
double Abs(double x) { return std::fabs(x); }

// The one-argument functions, indexed by code - kCodeSqrt (26-42).
constexpr double (*kMathFunctions[])(double) = {Sqrt, Exp,  Log10, Log,  Ceil, Floor, Round, Asin, Acos,
                                                Atan, Sinh, Cosh,  Tanh, Sin,  Cos,   Tan,   Abs};

// The step for a function cell.
FormulaOp FunctionStep(uint8_t code, double (**math)(double)) {
  // The table order must follow the code order, since the offset from kCodeSqrt is the index.
  // Other codes leave *math as the caller set it.
  if (code >= kCodeSqrt && code <= kCodeAbs) {
    *math = kMathFunctions[code - kCodeSqrt];
    return kOpMath;
  }
  switch (code) {
    case kCodeMin: return kOpMin;
    case kCodeMax: return kOpMax;
    case kCodeAvg: return kOpAvg;
    case kCodeIf: return kOpIf;
    // These functions share one op and are told apart by the step's code.
    default: return kOpFunction;
  }
}

}  // namespace

std::vector<FormulaInstruction> DecodeFormula(std::span<const FormulaCell> cells) {
  std::vector<FormulaInstruction> program;
  program.reserve(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) {
    const FormulaCell& cell = cells[i];
    const uint8_t code = cell.code;
    // Starts out as a number push, so a number cell only fills in its value. The cell index must
    // fit 8 bits.
    FormulaInstruction step{kOpPushNumber, code, 0, static_cast<uint8_t>(i), 0, 0.0, nullptr};
    if (code == kCodeNumber) {
      step.number = cell.NumberValue();
    } else if (IsReferenceCode(code)) {
      step.op = code == kCodeLatestSample ? kOpPushLatest : kOpPushPrevious;
      step.channel = cell.Channel();
    } else if (IsBinaryCode(code)) {
      // Relies on the plain binary ops having the same values as their cell codes.
      step.op = static_cast<FormulaOp>(code);
      // The cell right before a binary operator is its right operand.
      if (!program.empty() && i > 0) {
        FormulaInstruction& last = program.back();
        // The push becomes the operator and keeps its number as right operand: the cells 2, 3, +
        // give two steps, push 2 and add 3. A merged step is no longer a push, so a following
        // operator gets its own step.
        if (last.op == kOpPushNumber) {
          last.op = static_cast<FormulaOp>(kFusedNumberBase + code);
          last.code = code;
          last.position = static_cast<uint8_t>(i);
          continue;
        }
        // Only latest-sample pushes merge; a previous-sample push stays a separate step.
        if (last.op == kOpPushLatest) {
          last.op = static_cast<FormulaOp>(kFusedLatestBase + code);
          last.code = code;
          last.position = static_cast<uint8_t>(i);
          continue;
        }
      }
    } else if (code == kCodeNegate) {
      step.op = kOpNegate;
    } else if (code == kCodeNot) {
      step.op = kOpNot;
    } else if (code == kCodeBitNot) {
      step.op = kOpBitNot;
    } else {
      step.op = FunctionStep(code, &step.math);
      step.args = static_cast<uint8_t>(cell.ArgCount());
    }
    program.push_back(step);
  }
  return program;
}

}  // namespace mv
