/*
 * Computes one operator or function at a time from plain doubles, keeping no state between calls.
 * Quality comes in by reference: an unfit bit operand worsens it here, and the rosette calls pass
 * it on. The step routines of the calculation have their own arithmetic, comparisons and functions
 * such as sqrt, so a change to those must be made in both places.
 */
#include "server/vchannels/formula/formula_operations.h"

#include <cmath>

#include "common/combine_quality.h"
#include "server/vchannels/formula/formula_cell.h"
#include "server/vchannels/formula/rosette_output.h"

namespace mv {

namespace {

// Serves both as the exclusive limit for operands and as the all-ones value that kCodeBitNot
// subtracts from.
constexpr double kUint32Bound = 4294967295.0;

// Bit operations take only values that truncate to a 32-bit unsigned.
bool IsBitOperand(double v) { return v >= 0.0 && v < kUint32Bound; }

double Truth(bool b) { return b ? 1.0 : 0.0; }

double BitOperation(uint8_t code, double a, double b, Quality& quality) {
  // Tested before the casts because converting a double outside the uint32_t range is undefined.
  // Not-a-number fails the comparisons, so it too gives 0 and combines bad quality.
  if (!IsBitOperand(a) || !IsBitOperand(b)) {
    quality = CombineQuality(quality, kQualityBad);
    return 0.0;
  }
  const auto x = static_cast<uint32_t>(a);
  const auto y = static_cast<uint32_t>(b);
  switch (code) {
    // Shifting by 32 or more is undefined in C++, so the count wraps: a shift by 33 moves one bit.
    case kCodeShiftLeft: return static_cast<uint32_t>(x << (y % 32));
    case kCodeShiftRight: return x >> (y % 32);
    case kCodeXor: return x ^ y;
    case kCodeBitAnd: return x & y;
    case kCodeBitOr: return x | y;
    default: return static_cast<double>((x >> (y % 32)) & 1u);  // "bit"
  }
}

}  // namespace

double ApplyBinaryOperator(uint8_t code, double a, double b, Quality& quality) {
  switch (code) {
    case kCodeAdd: return a + b;
    case kCodeSubtract: return a - b;
    case kCodeMultiply: return a * b;
    case kCodeDivide: return a / b;
    case kCodePower: return std::pow(a, b);
    case kCodeMod: return std::fmod(a, b);
    case kCodeGreaterEqual: return Truth(a >= b);
    case kCodeLessEqual: return Truth(a <= b);
    case kCodeNotEqual: return Truth(a != b);
    case kCodeGreater: return Truth(a > b);
    case kCodeLess: return Truth(a < b);
    case kCodeEqual: return Truth(a == b);
    case kCodeAnd: return Truth(a != 0.0 && b != 0.0);
    case kCodeOr: return Truth(a != 0.0 || b != 0.0);
    case kCodeShiftLeft:
    case kCodeShiftRight:
    case kCodeXor:
    case kCodeBitAnd:
    case kCodeBitOr: return BitOperation(code, a, b, quality);
    default: return 0.0;
  }
}

double ApplyUnaryOperator(uint8_t code, double a, Quality& quality) {
  switch (code) {
    case kCodeNegate: return -a;
    case kCodeNot: return Truth(a == 0.0);
    case kCodeBitNot:
      if (!IsBitOperand(a)) {
        quality = CombineQuality(quality, kQualityBad);
        return 0.0;
      }
      // Subtracting from all ones flips each bit of the 32-bit value: 5.7 truncates to 5 and gives
      // 4294967290.
      return kUint32Bound - std::trunc(a);
    default: return a;
  }
}

double ApplyPlainFunction(uint8_t code, const double* args, int count, Quality& quality) {
  // Read whatever the code is, so args needs at least one element even when count is 0. Functions
  // with fixed arguments index args without looking at count.
  const double x = args[0];
  switch (code) {
    case kCodeSqrt: return std::sqrt(x);
    case kCodeExp: return std::exp(x);
    case kCodeLog10: return std::log10(x);
    case kCodeLog: return std::log(x);
    case kCodeCeil: return std::ceil(x);
    case kCodeFloor: return std::floor(x);
    // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    case kCodeRound: return std::floor(x + 0.5);
    case kCodeAsin: return std::asin(x);
    case kCodeAcos: return std::acos(x);
    case kCodeAtan: return std::atan(x);
    case kCodeSinh: return std::sinh(x);
    case kCodeCosh: return std::cosh(x);
    case kCodeTanh: return std::tanh(x);
    case kCodeSin: return std::sin(x);
    case kCodeCos: return std::cos(x);
    case kCodeTan: return std::tan(x);
    case kCodeAbs: return std::fabs(x);
    case kCodeAtan2: return std::atan2(x, args[1]);
    case kCodeBit: return BitOperation(kCodeBit, x, args[1], quality);
    case kCodeMin: {
      double r = x;
      // A later not-a-number loses the comparison and is skipped, while one in args[0] stays.
      for (int i = 1; i < count; ++i) r = args[i] < r ? args[i] : r;
      return r;
    }
    case kCodeMax: {
      double r = x;
      for (int i = 1; i < count; ++i) r = args[i] > r ? args[i] : r;
      return r;
    }
    case kCodeAvg: {
      double sum = 0.0;
      for (int i = 0; i < count; ++i) sum += args[i];
      return sum / count;
    }
    case kCodeByte: {
      double r = 0.0;
      // The first argument ends up as the highest bit: 1, 0, 1 runs through 1, 2 and 5.
      for (int i = 0; i < count; ++i) r = r * 2.0 + (args[i] != 0.0 ? 1.0 : 0.0);
      return r;
    }
    case kCodeIf: return x != 0.0 ? args[1] : args[2];
    case kCodeRosTee:
      return RosetteOutput(RosetteKind::kTee, x, args[1], args[2], args[3], args[4], args[5],
                           args[6], 0.0, quality);
    case kCodeRosDelta:
    case kCodeRosRect:
      return RosetteOutput(code == kCodeRosDelta ? RosetteKind::kDelta : RosetteKind::kRectangular,
                           x, args[1], args[2], args[3], args[4], args[5], args[6], args[7],
                           quality);
    default: return 0.0;
  }
}

}  // namespace mv
