#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_OPERATIONS_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_OPERATIONS_H_

#include <cstdint>

#include "common/quality.h"

namespace mv {

// The operations of the formula language that need nothing but their
// operands. Each may worsen `quality` (combining it with bad, 0x00) when its
// operands are outside its domain; none applies the range limiter, which the
// evaluation machine applies to binary and function results.

// Binary operator `code` (0-18) on a (left) and b (right). Bit operators and
// shifts work on 32-bit unsigned values: both operands must lie in
// [0, 4294967295), else the result is 0 with bad quality. Comparisons and
// logic give 1.0 or 0.0.
double ApplyBinaryOperator(uint8_t code, double a, double b, Quality& quality);

// Prefix operator `code` (22-24) on a.
double ApplyUnaryOperator(uint8_t code, double a, Quality& quality);

// Function `code` without state (everything but time, date, rand and the
// block functions) on args[0..count). Requires a count the token table
// allows for `code`.
double ApplyPlainFunction(uint8_t code, const double* args, int count, Quality& quality);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_OPERATIONS_H_
