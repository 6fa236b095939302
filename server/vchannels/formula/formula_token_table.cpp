/*
 * Gives each token code its spelling, kind, precedence and argument limits through one constant
 * array in which the position of an entry is its code. Inserting or moving a row therefore
 * renumbers the tokens after it and breaks the code ranges that tell the kinds apart. A spelling
 * alone does not identify an entry: "+" and "-" stand at 0 and 1 as binary operators and at 21 and
 * 22 as prefix operators.
 */
#include "server/vchannels/formula/formula_token_table.h"

namespace mv {

namespace {

constexpr TokenKind B = TokenKind::kBinary;
constexpr TokenKind U = TokenKind::kUnary;
constexpr TokenKind F = TokenKind::kFunction;
constexpr int16_t N = kUnlimitedArgs;

// The order matters: the tokeniser tries entries in table order, so ">=",
// "<=" and "<>" come before ">" and "<", and "sinh", "log10" before "sin",
// "log".
constexpr TokenInfo kTable[kTokenCount] = {
    {"+", B, 50, 0, 0},        {"-", B, 50, 0, 0},       {"*", B, 54, 0, 0},
    {"/", B, 54, 0, 0},        {"^", B, 56, 0, 0},       {"mod", B, 54, 0, 0},
    {"<<", B, 46, 0, 0},       {">>", B, 46, 0, 0},      {">=", B, 42, 0, 0},
    {"<=", B, 42, 0, 0},       {"<>", B, 38, 0, 0},      {">", B, 42, 0, 0},
    {"<", B, 42, 0, 0},        {"=", B, 38, 0, 0},       {"and", B, 22, 0, 0},
    {"or", B, 22, 0, 0},       {"xor", B, 30, 0, 0},     {"bitand", B, 34, 0, 0},
    {"bitor", B, 26, 0, 0},    {",", TokenKind::kSeparator, kPrecedenceSeparator, 0, 0},
    {")", TokenKind::kClose, 0, 0, 0},
    {"+", U, kPrecedenceUnary, 0, 0},  {"-", U, kPrecedenceUnary, 0, 0},
    {"not", U, kPrecedenceUnary, 0, 0}, {"bitnot", U, kPrecedenceUnary, 0, 0},
    {"(", TokenKind::kOpen, 0, 0, 0},
    {"sqrt", F, 0, 1, 1},      {"exp", F, 0, 1, 1},      {"log10", F, 0, 1, 1},
    {"log", F, 0, 1, 1},       {"ceil", F, 0, 1, 1},     {"floor", F, 0, 1, 1},
    {"round", F, 0, 1, 1},     {"asin", F, 0, 1, 1},     {"acos", F, 0, 1, 1},
    {"atan", F, 0, 1, 1},      {"sinh", F, 0, 1, 1},     {"cosh", F, 0, 1, 1},
    {"tanh", F, 0, 1, 1},      {"sin", F, 0, 1, 1},      {"cos", F, 0, 1, 1},
    {"tan", F, 0, 1, 1},       {"abs", F, 0, 1, 1},      {"time", F, 0, 0, 1},
    {"date", F, 0, 0, 1},      {"atan2", F, 0, 2, 2},    {"bit", F, 0, 2, 2},
    {"min", F, 0, 1, N},       {"max", F, 0, 1, N},      {"rand", F, 0, 0, 0},
    {"avg", F, 0, 1, N},       {"byte", F, 0, 1, 8},     {"t_avg", F, 0, 2, 2},
    {"t_max", F, 0, 2, 2},     {"t_min", F, 0, 2, 2},    {"if", F, 0, 3, 3},
    {"ros_tee", F, 0, 7, 7},   {"ros_delta", F, 0, 8, 8}, {"ros_rect", F, 0, 8, 8},
};

}  // namespace

// The index is not checked, and a code of 59 or more would read past the array. The reference
// stays valid for the whole run because the table has static storage.
const TokenInfo& TokenInfoOf(uint8_t code) { return kTable[code]; }

}  // namespace mv
