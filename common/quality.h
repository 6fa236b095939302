#ifndef MV_COMMON_QUALITY_H_
#define MV_COMMON_QUALITY_H_

#include <cstdint>

namespace mv {

// One quality byte per value, laid out like an OPC quality: bits 6-7 the
// class (00 bad, 01 uncertain, 11 good), bits 0-1 the limit bits.
using Quality = uint8_t;

inline constexpr Quality kQualityBad = 0x00;
inline constexpr Quality kQualityUncertain = 0x40;
inline constexpr Quality kQualityGood = 0xC0;
inline constexpr Quality kQualityOutOfService = 0x1C;
inline constexpr Quality kQualityClassMask = 0xC0;
inline constexpr Quality kQualityLimitMask = 0x03;
// Set on a delivered value that is not being archived.
inline constexpr Quality kQualityNotArchived = 0x20;

enum class QualityClass : uint8_t { kBad = 0, kUncertain = 1, kGood = 3, kInvalid = 2 };

constexpr QualityClass ClassOf(Quality q) { return static_cast<QualityClass>(q >> 6); }
constexpr bool IsGood(Quality q) { return (q & kQualityClassMask) == kQualityGood; }
constexpr bool IsBad(Quality q) { return (q & kQualityClassMask) == kQualityBad; }
constexpr bool IsUncertain(Quality q) { return (q & kQualityClassMask) == kQualityUncertain; }

// Whether a value of quality `q` is withheld from archives and formulas:
// 0x05, 0x06 and 0xC4, with or without kQualityNotArchived (the server sets
// that bit on values it delivers without archiving them).
constexpr bool IsWithheldQuality(Quality q) {
  const Quality with_bit = q | kQualityNotArchived;
  return with_bit == 0x25 || with_bit == 0x26 || with_bit == 0xE4;
}

}  // namespace mv

#endif  // MV_COMMON_QUALITY_H_
