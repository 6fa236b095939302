#ifndef MV_SERVER_VCHANNELS_FORMULA_FORMULA_TOKEN_TABLE_H_
#define MV_SERVER_VCHANNELS_FORMULA_FORMULA_TOKEN_TABLE_H_

#include <cstdint>

namespace mv {

// What a token of the formula language is.
enum class TokenKind : uint8_t {
  kBinary,     // codes 0-18
  kSeparator,  // code 19, the argument separator
  kClose,      // code 20, ")"
  kUnary,      // codes 21-24
  kOpen,       // code 25, "("
  kFunction,   // codes 26-58
};

// One entry of the token table, indexed by the token (and cell) code.
// Functions take min_args to max_args arguments.
struct TokenInfo {
  const char* text;  // lower case, at most 9 characters
  TokenKind kind;
  uint8_t precedence;  // 0 for parentheses and functions
  int16_t min_args;
  int16_t max_args;
};

inline constexpr uint8_t kTokenCount = 59;
inline constexpr int16_t kUnlimitedArgs = 32767;
// Block functions take a block length from 1 to this many calculations.
inline constexpr double kMaxBlockLength = 1'000'000.0;

inline constexpr uint8_t kPrecedenceSeparator = 10;
inline constexpr uint8_t kPrecedenceUnary = 58;
// Precedence of a printed number, reference or function call.
inline constexpr uint8_t kPrecedenceOperand = 127;

// The table entry of `code`; requires code < kTokenCount. The entry of the
// separator holds the default text ","; the engine's current separator
// replaces it wherever text is read or printed.
const TokenInfo& TokenInfoOf(uint8_t code);

}  // namespace mv

#endif  // MV_SERVER_VCHANNELS_FORMULA_FORMULA_TOKEN_TABLE_H_
