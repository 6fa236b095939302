#ifndef MV_COMMON_COMBINE_QUALITY_H_
#define MV_COMMON_COMBINE_QUALITY_H_

#include "common/quality.h"

namespace mv {

// The quality of a value computed from two values of qualities `a` and `b`.
// Used by the formula evaluation (a = the running quality, b = the quality of
// what was just read) and by the averaging data reduction of the server core.
//
// The "not archived" bit 0x20 of both inputs is ignored and never appears in
// the result. Equal qualities give that quality; out of service (0x1C) wins
// over everything; otherwise the worse class is chosen, and within one class
// a quality carrying substatus bits (0x3C) is preferred over a plain one. The
// limit bits of the result are those set in both inputs.
//
// The rule is deliberately not symmetric when both inputs are of the same
// class without substatus: then `b` is chosen, so CombineQuality(0x40, 0xC0)
// is 0xC0 while CombineQuality(0xC0, 0x40) is 0x40. Callers rely on this
// order (the running quality first).
Quality CombineQuality(Quality a, Quality b);

}  // namespace mv

#endif  // MV_COMMON_COMBINE_QUALITY_H_
