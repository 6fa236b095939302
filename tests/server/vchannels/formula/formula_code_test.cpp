// Loading stored or client-supplied code: what runs and what is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "server/vchannels/formula/formula_code.h"

namespace mv {
namespace {

// Checks which cell sequences FormulaCode accepts as runnable postfix code, first as cells through
// Load and then as stored bytes through FromBytes. Short helpers build the cells, and a table
// pairs each sequence with the expected verdict. Both tests load a known good code first, so that
// a refusal can also be seen to leave the target object as it was.
FormulaCell Num(double v) { return MakeNumberCell(v); }
FormulaCell Op(uint8_t code) { return MakeOperatorCell(code); }
FormulaCell Fn(uint8_t code, int16_t args) { return MakeFunctionCell(code, args); }
FormulaCell Ref(ChannelID id) { return MakeReferenceCell(id, false); }
using Cells = std::vector<FormulaCell>;

// Nine values are on the stack when the function takes nine, so the stack is sound and the refusal
// must come from the function's own argument limit.
Cells ByteOfNine() {
  Cells cells(9, Num(1));
  cells.push_back(Fn(kCodeByte, 9));
  return cells;
}

struct CodeRow {
  const char* what;
  Cells cells;
  bool runnable;
};

TEST(FormulaCodeTest, LoadRefusesCodeThatCouldNotRun) {
  FormulaCell lone_op = Op(kCodeAdd);
  lone_op.payload[3] = 0x7F;  // payload bytes of operators are ignored
  // 33 numbers need 32 sums to become one value, which makes sound code of 65 cells; its length is
  // the sole reason to refuse it.
  Cells sixty_five;
  for (int i = 0; i < 33; ++i) sixty_five.push_back(Num(1));
  for (int i = 0; i < 32; ++i) sixty_five.push_back(Op(kCodeAdd));
  Cells sixty_four(sixty_five.begin() + 1, sixty_five.end() - 1);  // 32 numbers, 31 sums
  // 32 + 31 cells leave one value, and the negation brings the count to 64 without changing the
  // stack depth.
  sixty_four.push_back(Op(kCodeNegate));
  const CodeRow rows[] = {
      {"empty", {}, true},
      {"number", {Num(5)}, true},
      {"sum", {Ref(1), Num(2), lone_op}, true},
      {"time()", {Fn(kCodeTime, 0)}, true},
      {"min of three", {Num(1), Num(2), Num(3), Fn(kCodeMin, 3)}, true},
      {"block", {Ref(1), Num(10), Fn(kCodeTAvg, 2)}, true},
      {"64 cells", sixty_four, true},
      {"65 cells", sixty_five, false},
      {"two values left", {Num(1), Num(2)}, false},
      {"binary without operands", {Num(1), Op(kCodeAdd)}, false},
      {"unary without operand", {Op(kCodeNegate)}, false},
      {"unary plus is never stored", {Num(1), Op(kCodeUnaryPlus)}, false},
      {"separator", {Num(1), Num(2), Op(kCodeSeparator)}, false},
      {"parenthesis", {Num(1), Op(kCodeOpen)}, false},
      {"closing parenthesis", {Num(1), Op(kCodeClose)}, false},
      {"unknown code", {Num(1), Op(100)}, false},
      {"code 59", {Num(1), Op(59)}, false},
      {"too few arguments", {Num(1), Fn(kCodeAtan2, 1)}, false},
      {"more arguments than values", {Num(1), Fn(kCodeMin, 2)}, false},
      {"negative argument count", {Num(1), Fn(kCodeMin, -1)}, false},
      {"byte of nine", ByteOfNine(), false},
      {"rand with an argument", {Num(1), Fn(kCodeRand, 1)}, false},
      {"block length 0", {Ref(1), Num(0), Fn(kCodeTAvg, 2)}, false},
      {"block length too large", {Ref(1), Num(1000001), Fn(kCodeTMax, 2)}, false},
      {"block length computed", {Ref(1), Num(2), Num(3), Op(kCodeAdd), Fn(kCodeTMin, 2)}, false},
      {"not a number", {Num(std::nan(""))}, false},
      {"infinity", {Num(std::numeric_limits<double>::infinity())}, false},
      {"reference to the checked channel", {Ref(kOwnChannelRef)}, false},
  };
  for (const CodeRow& row : rows) {
    // Each row starts from a fresh one-cell code, so a size of 1 after a refusal means that the
    // earlier content survived.
    FormulaCode code;
    ASSERT_EQ(FormulaCode::Load(Cells{Num(42)}, &code), S_OK);
    const HRESULT hr = FormulaCode::Load(row.cells, &code);
    EXPECT_EQ(hr, row.runnable ? S_OK : E_INVALIDARG) << row.what;
    if (!row.runnable) {
      EXPECT_EQ(code.Size(), 1u) << row.what << ": refused code changes nothing";
    }
  }
  // A null target is reported as E_POINTER, not E_INVALIDARG, even though the empty code itself
  // would load.
  EXPECT_EQ(FormulaCode::Load(Cells{}, nullptr), E_POINTER);
}

TEST(FormulaCodeTest, StoredBytesRoundTripAndTamperedBytesAreRefused) {
  FormulaCode code;
  ASSERT_EQ(FormulaCode::Load(Cells{Ref(0x01000007), Num(2.5), Fn(kCodeMax, 2)}, &code), S_OK);
  const std::vector<uint8_t> bytes = code.ToBytes();
  // Three cells of nine bytes each.
  ASSERT_EQ(bytes.size(), 27u);
  // The reference: identifier little-endian, four zero bytes, code 254.
  const uint8_t ref[9] = {0x07, 0x00, 0x00, 0x01, 0, 0, 0, 0, 254};
  EXPECT_TRUE(std::equal(ref, ref + 9, bytes.begin()));
  FormulaCode back;
  ASSERT_EQ(FormulaCode::FromBytes(bytes, &back), S_OK);
  EXPECT_EQ(back, code);

  // 26 bytes are not a whole number of nine-byte cells.
  std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 1);
  EXPECT_EQ(FormulaCode::FromBytes(truncated, &back), E_INVALIDARG);
  // 18 bytes are two whole cells, but they leave two values on the stack instead of one.
  std::vector<uint8_t> shrunk(bytes.begin(), bytes.end() - 9);  // max without its arguments' use
  EXPECT_EQ(FormulaCode::FromBytes(shrunk, &back), E_INVALIDARG);
  std::vector<uint8_t> flipped = bytes;
  // The last cell covers bytes 18 to 26, with its code in the final byte.
  flipped[26] = 19;  // the function becomes a separator
  EXPECT_EQ(FormulaCode::FromBytes(flipped, &back), E_INVALIDARG);
  flipped = bytes;
  // Byte 18 is the low byte of the argument count; raising it from 2 to 3 asks for more values
  // than the stack holds.
  flipped[18] = 3;  // max(a, 2.5) now claims three arguments
  EXPECT_EQ(FormulaCode::FromBytes(flipped, &back), E_INVALIDARG);
  EXPECT_EQ(back, code) << "refused bytes leave the code as it was";
  // No bytes are valid empty code and replace the old content, so this has to follow the check
  // that refusals changed nothing.
  EXPECT_EQ(FormulaCode::FromBytes(std::span<const uint8_t>(), &back), S_OK);
  EXPECT_TRUE(back.Empty());
}

}  // namespace
}  // namespace mv
