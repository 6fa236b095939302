#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_CELL_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_CELL_H_

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/channel_id.h"

namespace mv {

// Codes of a compiled formula cell. Codes 0-58 are the token codes of the
// formula language (see formula_token_table.h); only operators and functions
// ever appear in compiled code. 253-255 are operands.
enum FormulaCellCode : uint8_t {
  kCodeAdd = 0,
  kCodeSubtract = 1,
  kCodeMultiply = 2,
  kCodeDivide = 3,
  kCodePower = 4,
  kCodeMod = 5,
  kCodeShiftLeft = 6,
  kCodeShiftRight = 7,
  kCodeGreaterEqual = 8,
  kCodeLessEqual = 9,
  kCodeNotEqual = 10,
  kCodeGreater = 11,
  kCodeLess = 12,
  kCodeEqual = 13,
  kCodeAnd = 14,
  kCodeOr = 15,
  kCodeXor = 16,
  kCodeBitAnd = 17,
  kCodeBitOr = 18,
  kCodeSeparator = 19,
  kCodeClose = 20,
  kCodeUnaryPlus = 21,
  kCodeNegate = 22,
  kCodeNot = 23,
  kCodeBitNot = 24,
  kCodeOpen = 25,
  kCodeSqrt = 26,
  kCodeExp = 27,
  kCodeLog10 = 28,
  kCodeLog = 29,
  kCodeCeil = 30,
  kCodeFloor = 31,
  kCodeRound = 32,
  kCodeAsin = 33,
  kCodeAcos = 34,
  kCodeAtan = 35,
  kCodeSinh = 36,
  kCodeCosh = 37,
  kCodeTanh = 38,
  kCodeSin = 39,
  kCodeCos = 40,
  kCodeTan = 41,
  kCodeAbs = 42,
  kCodeTime = 43,
  kCodeDate = 44,
  kCodeAtan2 = 45,
  kCodeBit = 46,
  kCodeMin = 47,
  kCodeMax = 48,
  kCodeRand = 49,
  kCodeAvg = 50,
  kCodeByte = 51,
  kCodeTAvg = 52,
  kCodeTMax = 53,
  kCodeTMin = 54,
  kCodeIf = 55,
  kCodeRosTee = 56,
  kCodeRosDelta = 57,
  kCodeRosRect = 58,
  kCodePreviousSample = 253,
  kCodeLatestSample = 254,
  kCodeNumber = 255,
};

inline constexpr uint8_t kFirstBinaryCode = kCodeAdd;
inline constexpr uint8_t kLastBinaryCode = kCodeBitOr;
inline constexpr uint8_t kFirstFunctionCode = kCodeSqrt;
inline constexpr uint8_t kLastFunctionCode = kCodeRosRect;

// A compiled formula holds at most this many cells.
inline constexpr size_t kMaxFormulaCells = 64;
// Size of one cell in its stored form: 8 payload bytes, then the code byte.
inline constexpr size_t kFormulaCellSize = 9;

// The identifier a reference carries when it names the channel whose formula
// is being checked. It occurs only inside the formula check, never in stored
// code.
inline constexpr ChannelID kOwnChannelRef = 0xFFFFFFFEu;
// "No channel": the answer of a failed name look-up.
inline constexpr ChannelID kNoChannel = 0xFFFFFFFFu;

constexpr bool IsBinaryCode(uint8_t c) { return c <= kLastBinaryCode; }
constexpr bool IsUnaryCode(uint8_t c) { return c >= kCodeNegate && c <= kCodeBitNot; }
constexpr bool IsFunctionCode(uint8_t c) { return c >= kFirstFunctionCode && c <= kLastFunctionCode; }
constexpr bool IsReferenceCode(uint8_t c) { return c == kCodePreviousSample || c == kCodeLatestSample; }
constexpr bool IsBlockFunctionCode(uint8_t c) { return c >= kCodeTAvg && c <= kCodeTMin; }
constexpr bool IsRosetteCode(uint8_t c) { return c >= kCodeRosTee && c <= kCodeRosRect; }

// One cell of compiled formula code, byte for byte the stored form: an 8-byte
// little-endian payload followed by the code. A number cell's payload is an
// IEEE double; a reference's is the ChannelID followed by four zero bytes; a
// function's is its 16-bit signed argument count followed by six unused
// bytes. Operator cells carry no payload. Cells built here write zero into
// every unused byte, so two compilations of one formula compare equal byte
// for byte; readers ignore unused bytes.
struct FormulaCell {
  uint8_t payload[8];
  uint8_t code;

  // The number of a number cell.
  double NumberValue() const {
    const uint64_t bits = LoadLittle64();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  // The channel of a reference cell.
  ChannelID Channel() const { return static_cast<ChannelID>(LoadLittle64() & 0xFFFFFFFFu); }
  // The argument count of a function cell.
  int16_t ArgCount() const {
    return static_cast<int16_t>(static_cast<uint16_t>(payload[0] | (payload[1] << 8)));
  }
  bool IsNumber() const { return code == kCodeNumber; }

  uint64_t LoadLittle64() const {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | payload[i];
    return v;
  }
  void StoreLittle64(uint64_t v) {
    for (int i = 0; i < 8; ++i) payload[i] = static_cast<uint8_t>(v >> (8 * i));
  }

  friend bool operator==(const FormulaCell& a, const FormulaCell& b) {
    return a.code == b.code && std::memcmp(a.payload, b.payload, sizeof a.payload) == 0;
  }
};
static_assert(sizeof(FormulaCell) == kFormulaCellSize, "cells are stored as they are laid out");

// A number cell holding `value`.
FormulaCell MakeNumberCell(double value);
// A reference to the latest (or, with `previous`, the previous) sample of `id`.
FormulaCell MakeReferenceCell(ChannelID id, bool previous);
// An operator cell (binary or unary code).
FormulaCell MakeOperatorCell(uint8_t code);
// A function cell with its argument count.
FormulaCell MakeFunctionCell(uint8_t code, int16_t arg_count);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_CELL_H_
