#include "common/combine_quality.h"

namespace mv {

namespace {

constexpr Quality kSubstatusMask = 0x3C;

constexpr bool HasSubstatus(Quality q) { return (q & kSubstatusMask) != 0; }

// Picks which of the two (already 0x20-free, unequal, not out of service)
// qualities describes the combined value; only its bits 2-7 are used.
constexpr Quality ChooseByClass(Quality a, Quality b) {
  const QualityClass ca = ClassOf(a);
  const QualityClass cb = ClassOf(b);
  if (ca == QualityClass::kBad) return HasSubstatus(a) ? a : b;
  if (cb == QualityClass::kBad) return b;
  if (ca == QualityClass::kUncertain) return HasSubstatus(a) ? a : b;
  if (cb == QualityClass::kUncertain) return b;
  if (ca == QualityClass::kInvalid) return a;
  // a is good.
  if (cb == QualityClass::kInvalid) return b;
  return HasSubstatus(a) ? a : b;
}

}  // namespace

Quality CombineQuality(Quality a, Quality b) {
  const Quality a1 = static_cast<Quality>(a & ~kQualityNotArchived);
  const Quality b1 = static_cast<Quality>(b & ~kQualityNotArchived);
  if (a1 == b1) return a1;
  const Quality limits = static_cast<Quality>(a & b & kQualityLimitMask);
  if (a1 == kQualityOutOfService || b1 == kQualityOutOfService) {
    return static_cast<Quality>(kQualityOutOfService | limits);
  }
  const Quality chosen = ChooseByClass(a1, b1);
  return static_cast<Quality>((chosen & ~kQualityLimitMask) | limits);
}

}  // namespace mv
