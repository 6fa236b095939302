// Reading and printing formula text: canonical printing, re-reading,
// error codes and positions, decimal point and separator, channel names.
#include <gtest/gtest.h>

#include <string>

#include "platform/clock.h"
#include "server/vchannels/formula/formula_check.h"
#include "server/vchannels/formula/formula_engine.h"
#include "tests/server/vchannels/formula/fake_channels.h"

namespace mv {
namespace {

// "Temp" has the lower identifier and is added before "temp"; the lookup test expects it to be the
// first match when case is ignored.
constexpr ChannelID kA = 0x01000001, kB = 0x01000002, kC = 0x01000003, kX = 0x01000004,
                    kY = 0x01000005, kSpaced = 0x01000006, kNothing = 0x01000007,
                    kTimeChannel = 0x01000008, kUpperTemp = 0x01000010, kLowerTemp = 0x01000011;

// Each test gets a fresh fixture, so characters changed or channels added in one test do not reach
// another. The engine keeps a pointer to the channels, and names a test adds later are found as
// well.
class FormulaLanguageTest : public ::testing::Test {
 protected:
  FormulaLanguageTest() : engine_(clock_) {
    channels_.Add(kA, "a");
    channels_.Add(kB, "b");
    channels_.Add(kC, "c");
    channels_.Add(kX, "x");
    channels_.Add(kY, "y");
    channels_.Add(kSpaced, "My Chan");
    channels_.Add(kNothing, "nothing");
    channels_.Add(kTimeChannel, "time");
    channels_.Add(kUpperTemp, "Temp");
    channels_.Add(kLowerTemp, "temp");
    engine_.SetLookups(&channels_);
  }

  // EXPECT is used because gtest's ASSERT macros cannot return from a function that has a value.
  // After a failure the test therefore goes on with the code it got.
  FormulaCode MustCompile(const std::string& text) {
    FormulaCode code;
    EXPECT_TRUE(engine_.Compile(text, &code))
        << text << ": error " << engine_.LastError().code << " at " << engine_.LastError().start;
    return code;
  }
  std::string Print(const FormulaCode& code) {
    std::string text;
    const FormulaError error = engine_.FormatFormula(code.Cells(), &text);
    EXPECT_TRUE(error.ok()) << "print error " << error.code;
    return text;
  }

  ManualClock clock_;
  FakeChannels channels_;
  CFormulaEngine engine_;
};

struct PrintRow {
  const char* text;
  const char* printed;
};

// Every formula prints canonically, and the printed text compiles to the
// very same code, byte for byte.
TEST_F(FormulaLanguageTest, PrintsCanonicallyAndReReadsToIdenticalCode) {
  // The rows also pin down the grouping. Operators of one level group to the left, "^" included,
  // so "2^(3^2)" keeps its parentheses and "(a-b)-c" loses them. A prefix minus binds tighter than
  // "^", which is why "-(x^2)" differs from "-x^2". "and" has no priority over "or", while "="
  // binds more loosely than "<" and ">". Word prefixes print without a space, so "nota" must read
  // again as "not" and "a"; this is why the channel "nothing" prints in quotes. Numbers too large
  // become 1e+300, too small ones 0.
  const PrintRow rows[] = {
      {"a+b*2", "a + b * 2"},
      {"(a+b)*2", "(a + b) * 2"},
      {"a-(b-c)", "a - (b - c)"},
      {"(a-b)-c", "a - b - c"},
      {"not a", "nota"},
      {"not not a", "notnota"},
      {"bitnot a", "bitnota"},
      {"2^3^2", "2 ^ 3 ^ 2"},
      {"2^(3^2)", "2 ^ (3 ^ 2)"},
      {"-x^2", "-x ^ 2"},
      {"-(x^2)", "-(x ^ 2)"},
      {"-(-a)", "--a"},
      {"a*-b", "a * -b"},
      {"+a", "a"},
      {"(a)", "a"},
      {"a MOD 3", "a mod 3"},
      {"a << 2 BitOr 1", "a << 2 bitor 1"},
      {"(a << 2) bitand 1", "a << 2 bitand 1"},
      {"a << (2 bitand 1)", "a << (2 bitand 1)"},
      {"a and b or c", "a and b or c"},
      {"a or (b and c)", "a or (b and c)"},
      {"a xor b bitor c", "a xor b bitor c"},
      {"a>=b", "a >= b"},
      {"a<>b", "a <> b"},
      {"a=b", "a = b"},
      {"(a<b)=(b>c)", "a < b = b > c"},
      {"time()", "time()"},
      {"TIME ( )", "time()"},
      {"rand()+date( )", "rand() + date()"},
      {"time(2)", "time(2)"},
      {"min(a,b,c)", "min(a, b, c)"},
      {"atan2(y, x)", "atan2(y, x)"},
      {"sin (x)", "sin(x)"},
      {"sin\t(x)", "sin(x)"},
      {"sin\v\f(x)", "sin(x)"},
      {"if(a>b,a,b)", "if(a > b, a, b)"},
      {"t_avg(x, 10)", "t_avg(x, 10)"},
      {"t_max(x,1000000)", "t_max(x, 1000000)"},
      {"ros_tee(1, 0.3, 0.3, 2, 210000, a, b)", "ros_tee(1, 0.3, 0.3, 2, 210000, a, b)"},
      {"a` + b", "a` + b"},
      {"a `*2", "a` * 2"},
      {"\"My Chan\" * 2", "\"My Chan\" * 2"},
      {"\"my chan\"", "\"My Chan\""},
      {"\"nothing\" + 1", "\"nothing\" + 1"},
      {"time + 1", "time + 1"},   // a channel called like a function
      {"-time", "-time"},
      {"1.5e3", "1500"},
      {"1E-3", "0.001"},
      {"1e20", "1e+20"},
      {"0.0001", "0.0001"},
      {"0.00001", "1e-05"},
      {"1e400", "1e+300"},
      {"1e-400", "0"},
      {"5.", "5"},
      {".5", "0.5"},
  };
  for (const PrintRow& row : rows) {
    SCOPED_TRACE(row.text);
    const FormulaCode code = MustCompile(row.text);
    const std::string printed = Print(code);
    EXPECT_EQ(printed, row.printed);
    const FormulaCode again = MustCompile(printed);
    // Comparing the stored bytes shows that the grouping survived: a lost parenthesis would put
    // the cells in another order.
    EXPECT_EQ(again.ToBytes(), code.ToBytes()) << "re-read of " << printed;
  }
  // Numbers print with 15 significant digits, so a longer one changes once
  // and then stays.
  const std::string printed = Print(MustCompile("123456789012345678"));
  EXPECT_EQ(printed, "1.23456789012346e+17");
  // The rounded number must print the same again, or a formula would drift each time it is saved
  // and read.
  EXPECT_EQ(Print(MustCompile(printed)), printed);
}

// Operands come before their operator: a, 2, the previous sample of b, "*", then min with its
// argument count. That makes five cells, and parentheses and separators leave none.
TEST_F(FormulaLanguageTest, CompilesToPostfixCells) {
  const FormulaCode code = MustCompile("min(a, 2 * b`)");
  const FormulaCell expected[] = {MakeReferenceCell(kA, false), MakeNumberCell(2),
                                  MakeReferenceCell(kB, true), MakeOperatorCell(kCodeMultiply),
                                  MakeFunctionCell(kCodeMin, 2)};
  // ASSERT, so that a longer code cannot make the loop read past the expected cells.
  ASSERT_EQ(code.Size(), std::size(expected));
  for (size_t i = 0; i < code.Size(); ++i) EXPECT_EQ(code.Cells()[i], expected[i]) << i;
  // The stored form of a number cell: little-endian double, then 255.
  const std::vector<uint8_t> bytes = code.ToBytes();
  ASSERT_EQ(bytes.size(), 5 * kFormulaCellSize);
  // The double 2.0 is 0x4000000000000000, so with the low byte first its 0x40 comes last, just
  // before the 255. This is cell 1, hence offset 9.
  const uint8_t two[9] = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF};
  EXPECT_TRUE(std::equal(two, two + 9, bytes.begin() + 9));
  // A function cell: argument count, six zero bytes, the code.
  const uint8_t min2[9] = {2, 0, 0, 0, 0, 0, 0, 0, kCodeMin};
  // Cell 4 starts at 4 * 9 = 36.
  EXPECT_TRUE(std::equal(min2, min2 + 9, bytes.begin() + 36));
}

// An exact match wins over one that ignores case, whatever the order of the channels. Only "TEMP",
// which matches neither spelling, falls back to the first channel found.
TEST_F(FormulaLanguageTest, NameLookupPrefersExactMatch) {
  EXPECT_EQ(MustCompile("temp").Cells()[0].Channel(), kLowerTemp);
  EXPECT_EQ(MustCompile("Temp").Cells()[0].Channel(), kUpperTemp);
  EXPECT_EQ(MustCompile("TEMP").Cells()[0].Channel(), kUpperTemp);  // first ignoring case
  EXPECT_EQ(MustCompile("A").Cells()[0].Channel(), kA);
  EXPECT_EQ(MustCompile("\"My Chan\"").Cells()[0].Channel(), kSpaced);
  const FormulaCode previous = MustCompile("x`");
  // The mark changes the code of the reference cell and adds no cell of its own.
  EXPECT_EQ(previous.Cells()[0].code, kCodePreviousSample);
}

// Start and size count bytes of the text as it was passed in, quotes included: "no such" with its
// quotes has size 9. Errors of the whole text, such as one that is too long, have 0 for both.
struct ErrorRow {
  std::string text;
  int16_t code;
  uint16_t start;
  uint16_t size;
};

TEST_F(FormulaLanguageTest, ErrorsCarryCodeAndPosition) {
  // 99 tokens ending in "+", so the prefix "-" would be token 100 and leave
  // no room for its operand.
  std::string ninety_nine = "-a";
  // "-a" is 2 tokens, the 48 rounds add 96 and the last "+" makes 99.
  for (int i = 0; i < 48; ++i) ninety_nine += " + a";
  ninety_nine += " + ";
  // The text ends in a space, so its length, 2 + 48 * 4 + 3 = 197, is the offset at which the
  // appended "-a" starts.
  const uint16_t minus_at = static_cast<uint16_t>(ninety_nine.size());
  std::string too_many_tokens = "a";
  // Each token is one character long, so the 101st stands at offset 100.
  for (int i = 0; i < 50; ++i) too_many_tokens += "+a";  // 101 tokens
  std::string too_many_cells = "1";
  // Stays below the limit on tokens, so that the limit on cells is the one that is hit. In postfix
  // order the last "+" is the 65th cell, and the error points at it.
  for (int i = 0; i < 32; ++i) too_many_cells += "+1";  // 65 tokens, 65 cells
  // What an error points at depends on its kind. A wrong argument count or block length marks the
  // function name, a missing ")" marks the function name or the "(" that was left open, and an
  // unexpected end marks the last token. A separator is valid only directly inside a call, so
  // min((a, b)) fails at its comma; of several stray ones the last is reported, offset 4 in "a, b,
  // c". A block length must be a constant from 1 to 1000000, so the channel y is refused like 0.
  const ErrorRow rows[] = {
      {"(a, b)", kFormulaBadCharacter, 2, 1},
      {"min((a, b))", kFormulaBadCharacter, 6, 1},
      {"a, b", kFormulaBadCharacter, 1, 1},
      {"a, b, c", kFormulaBadCharacter, 4, 1},
      {"a $ b", kFormulaBadCharacter, 2, 1},
      {"a +* b", kFormulaBadCharacter, 3, 1},
      {"a b", kFormulaBadCharacter, 2, 1},
      {"()", kFormulaBadCharacter, 1, 1},
      {"2e", kFormulaBadCharacter, 1, 1},  // no digits after "e": not part of the number
      {"2e+x", kFormulaBadCharacter, 1, 1},
      {"\xC3\xA9 + 1", kFormulaBadCharacter, 0, 1},  // only ASCII letters start names
      {"zz + 1", kFormulaUnknownName, 0, 2},
      {"a + \"no such\"", kFormulaUnknownName, 4, 9},
      {"\"\"", kFormulaUnknownName, 0, 2},
      {"nothing", kFormulaUnknownName, 3, 4},  // read as "not" and "hing"
      {"a)", kFormulaUnmatchedClose, 1, 1},
      {"min(a", kFormulaNotClosed, 0, 3},
      {"min(a, b", kFormulaNotClosed, 0, 3},
      {"(a", kFormulaNotClosed, 0, 1},
      {"sqrt()", kFormulaArgumentCount, 0, 4},
      {"rand(1)", kFormulaArgumentCount, 0, 4},
      {"atan2(a)", kFormulaArgumentCount, 0, 5},
      {"byte(a,b,a,b,a,b,a,b,a)", kFormulaArgumentCount, 0, 4},
      {"ros_tee(1,2,3,4,5,6)", kFormulaArgumentCount, 0, 7},
      {too_many_tokens, kFormulaTooLong, 100, 1},  // the 101st token to the end
      {ninety_nine + "-a", kFormulaTooLong, minus_at, 2},
      {too_many_cells, kFormulaTooLong, static_cast<uint16_t>(too_many_cells.rfind('+')), 1},
      {std::string(kMaxFormulaTextLength + 1, ' '), kFormulaTooLong, 0, 0},
      {"a +", kFormulaUnexpectedEnd, 2, 1},
      {"-", kFormulaUnexpectedEnd, 0, 1},
      {"t_avg(x, 0)", kFormulaBadBlockLength, 0, 5},
      {"t_avg(x, y)", kFormulaBadBlockLength, 0, 5},
      {"t_min(x, 1000001)", kFormulaBadBlockLength, 0, 5},
      {"t_max(x, -5)", kFormulaBadBlockLength, 0, 5},
  };
  for (const ErrorRow& row : rows) {
    SCOPED_TRACE(row.text.substr(0, 60));
    // Starts from a code of one cell, so that the last check can tell an untouched code from a
    // cleared one.
    FormulaCode code = MustCompile("a");
    EXPECT_FALSE(engine_.Compile(row.text, &code));
    EXPECT_EQ(engine_.LastError().code, row.code);
    // Values that no row expects, so a position that is never written fails the test.
    int start = -1, size = -1;
    engine_.GetErrorPosition(&start, &size);
    EXPECT_EQ(start, row.start);
    EXPECT_EQ(size, row.size);
    EXPECT_EQ(code.Size(), 1u) << "a failed compile leaves the code alone";
  }
}

TEST_F(FormulaLanguageTest, BlankAndLongestValidTexts) {
  for (const char* blank : {"", "   ", " \t\r\n"}) {
    // Filled first, so that an empty code afterwards proves the blank text replaced it. Blank text
    // is a success and not an error.
    FormulaCode code = MustCompile("a");
    EXPECT_TRUE(engine_.Compile(blank, &code));
    EXPECT_TRUE(code.Empty());
  }
  // 32767 characters are still read; the error positions fit 16 bits.
  std::string text(kMaxFormulaTextLength - 3, ' ');
  // The three characters bring the text to exactly the limit, with the "+" at its last offset. The
  // error is therefore the missing operand and not the length.
  text += "a +";
  FormulaCode code;
  EXPECT_FALSE(engine_.Compile(text, &code));
  EXPECT_EQ(engine_.LastError().code, kFormulaUnexpectedEnd);
  EXPECT_EQ(engine_.LastError().start, kMaxFormulaTextLength - 1);
}

// The two characters must never be equal, so a change that would make them equal is kept waiting
// until the other one moves away. Either order of calls thus ends in the same pair.
TEST_F(FormulaLanguageTest, DecimalPointAndSeparatorChangeReadingAndPrinting) {
  using Change = CFormulaEngine::CharacterChange;
  // The decimal comma first: it waits while "," still separates arguments,
  // and formulas keep reading with the pair in use.
  EXPECT_EQ(engine_.SetDecimalPoint(','), Change::kWaitingForTheOther);
  EXPECT_EQ(engine_.DecimalPoint(), '.');
  // While the change waits, "." is still the decimal point and "," still separates.
  EXPECT_EQ(Print(MustCompile("max(1.5, 2)")), "max(1.5, 2)");
  ASSERT_EQ(engine_.SetListSeparator(';'), Change::kApplied);
  EXPECT_EQ(engine_.DecimalPoint(), ',') << "the waiting decimal comma came with the separator";
  const FormulaCode code = MustCompile("min(1,5; 2)");
  // Three cells, 1.5, 2 and min: the comma was read as part of the number and the semicolon as the
  // separator.
  ASSERT_EQ(code.Size(), 3u);
  EXPECT_EQ(code.Cells()[0].NumberValue(), 1.5);
  EXPECT_EQ(Print(code), "min(1,5; 2)");
  // "." is no decimal point now. The failed compile leaves the code as it was, and the end of the
  // test prints it once more.
  EXPECT_FALSE(engine_.Compile("1.5", &const_cast<FormulaCode&>(code)));
  // Back, in the other order: the separator "," waits for the decimal point.
  EXPECT_EQ(engine_.SetListSeparator(','), Change::kWaitingForTheOther);
  EXPECT_EQ(engine_.ListSeparator(), ';');
  ASSERT_EQ(engine_.SetDecimalPoint('.'), Change::kApplied);
  EXPECT_EQ(engine_.ListSeparator(), ',');
  // The code itself does not change: with the defaults back it prints so.
  EXPECT_EQ(Print(code), "min(1.5, 2)");
}

TEST_F(FormulaLanguageTest, AmbiguousCharactersAreRefused) {
  using Change = CFormulaEngine::CharacterChange;
  // Each of these already means something in a formula: a quote, an exponent, a digit, blank
  // space, part of a name or a parenthesis. As a decimal point it would make the text readable in
  // two ways.
  for (char c : {'"', 'e', 'E', '7', ' ', '\t', '\0', '_', '#', ')'}) {
    // Streamed as a number, because a tab or NUL would be unreadable in the failure message.
    EXPECT_EQ(engine_.SetDecimalPoint(c), Change::kRefused) << int{c};
  }
  // Operators and the previous-sample mark are refused here as well. "." is refused outright,
  // unlike the "," above, which may wait for the other character to change.
  for (char c : {'x', '1', ' ', '_', '#', '`', ')', '+', '-', '*', '/', '^', '<', '>', '=', '.'}) {
    EXPECT_EQ(engine_.SetListSeparator(c), Change::kRefused) << int{c};
  }
  // Refused characters leave the pair in use alone and keep nothing waiting.
  EXPECT_EQ(engine_.DecimalPoint(), '.');
  EXPECT_EQ(engine_.ListSeparator(), ',');
  // A character with no other meaning is accepted, and the printer puts it out followed by a
  // space.
  EXPECT_EQ(engine_.SetListSeparator('|'), Change::kApplied);
  EXPECT_EQ(Print(MustCompile("max(a| b)")), "max(a| b)");
}

// Without quotes "NotYet" would read as "not" and "Yet", since operator words are found ignoring
// case and need no space after them. "1st" would start as a number, and the bytes of an accented
// letter cannot stand in a bare name. Dots, underscores and "#" inside a name need no quotes.
TEST_F(FormulaLanguageTest, NamesThatReadAsOperatorsOrOddCharactersPrintQuoted) {
  channels_.Add(0x01000020, "NotYet");
  channels_.Add(0x01000021, "bitnotter");
  channels_.Add(0x01000022, "1st");
  channels_.Add(0x01000023, "caf\xC3\xA9");
  channels_.Add(0x01000024, "a.b_c#1");
  for (const char* name : {"NotYet", "bitnotter", "1st", "caf\xC3\xA9"}) {
    const std::string quoted = std::string("\"") + name + "\"";
    const FormulaCode code = MustCompile(quoted + " + 1");
    EXPECT_EQ(Print(code), quoted + " + 1");
  }
  EXPECT_EQ(Print(MustCompile("a.b_c#1 * 2")), "a.b_c#1 * 2");
  // A reference whose channel has no name any more.
  const FormulaCell orphan[] = {MakeReferenceCell(0x0100FFFF, false)};
  std::string text;
  EXPECT_TRUE(engine_.FormatFormula(orphan, &text).ok());
  EXPECT_EQ(text, "#???#");
}

TEST_F(FormulaLanguageTest, PrinterRefusesCodeThatIsNotOneExpression) {
  // Each code breaks the stack in its own way: two values are left over, "+" finds one operand,
  // "(" is no operation, min wants two values where there is one, and a count is negative.
  const FormulaCell two_values[] = {MakeNumberCell(1), MakeNumberCell(2)};
  const FormulaCell missing_operand[] = {MakeNumberCell(1), MakeOperatorCell(kCodeAdd)};
  const FormulaCell parenthesis[] = {MakeNumberCell(1), MakeOperatorCell(kCodeOpen)};
  const FormulaCell too_many_args[] = {MakeNumberCell(1), MakeFunctionCell(kCodeMin, 2)};
  const FormulaCell negative_args[] = {MakeNumberCell(1), MakeFunctionCell(kCodeMin, -1)};
  for (std::span<const FormulaCell> cells :
       {std::span<const FormulaCell>(two_values), std::span<const FormulaCell>(missing_operand),
        std::span<const FormulaCell>(parenthesis), std::span<const FormulaCell>(too_many_args),
        std::span<const FormulaCell>(negative_args)}) {
    // Must survive the call, since a refused code may not leave half a text behind.
    std::string text = "unchanged";
    const FormulaError error = engine_.FormatFormula(cells, &text);
    EXPECT_EQ(error.code, kFormulaNotOneExpression);
    EXPECT_EQ(text, "unchanged");
  }
  // Too long to print: error 6 at offset 0, size 0.
  channels_.Add(0x01000030, std::string(600, 'n') + "x");
  channels_.Add(0x01000031, "o" + std::string(600, 'n'));
  // Two names of 601 characters and " + " come to 1205 characters, more than the printer accepts.
  const FormulaCell long_names[] = {MakeReferenceCell(0x01000030, false),
                                    MakeReferenceCell(0x01000031, false),
                                    MakeOperatorCell(kCodeAdd)};
  std::string text;
  const FormulaError error = engine_.FormatFormula(long_names, &text);
  EXPECT_EQ(error.code, kFormulaTooLong);
  EXPECT_EQ(error.start, 0);
  EXPECT_EQ(error.size, 0);
  // More pending parts than allowed.
  EXPECT_EQ(engine_.FormatFormula(two_values, &text, kFormulaTextCapacity, 1).code, kFormulaTooLong);
}

TEST_F(FormulaLanguageTest, CheckReplacesTextOnlyOnSuccess) {
  std::string formula = "a+b*2";
  EXPECT_TRUE(CheckFormula(engine_, false, "", &formula).ok());
  EXPECT_EQ(formula, "a + b * 2");

  formula = "a $ b";
  const FormulaError error = CheckFormula(engine_, false, "", &formula);
  EXPECT_EQ(error.code, kFormulaBadCharacter);
  EXPECT_EQ(error.start, 2);
  EXPECT_EQ(formula, "a $ b");

  formula = "  ";
  EXPECT_TRUE(CheckFormula(engine_, false, "", &formula).ok());
  EXPECT_EQ(formula, "");

  // With the flag set, constant parts are calculated: 2*3 becomes 6, 1+1 becomes 2 and the average
  // of the constant 4 is 4. The 6 and the final 4 stay apart, because the sum groups to the left
  // and a * 2 stands between them. time() and rand() change from one evaluation to the next, so
  // they stay, even where rand() is multiplied by 0.
  formula = "2*3 + a*(1+1) + t_avg(4, 5) + time() + 0*rand()";
  EXPECT_TRUE(CheckFormula(engine_, true, "", &formula).ok());
  EXPECT_EQ(formula, "6 + a * 2 + 4 + time() + 0 * rand()");
}

TEST_F(FormulaLanguageTest, CheckKnowsTheChannelBeingChecked) {
  // "Self" is not among the channels; it is known only through the name passed to the check. It
  // matches ignoring case and prints in the spelling that was passed.
  std::string formula = "self` * 2 + a";
  EXPECT_TRUE(CheckFormula(engine_, false, "Self", &formula).ok());
  EXPECT_EQ(formula, "Self` * 2 + a");
  EXPECT_EQ(engine_.OwnName(), "") << "the check clears the name again";

  // The name may come with its own quotes. They are not part of the name, and the printer adds
  // them again because of the space.
  formula = "\"new one\" + 1";
  EXPECT_TRUE(CheckFormula(engine_, false, "\"New One\"", &formula).ok());
  EXPECT_EQ(formula, "\"New One\" + 1");

  // Not a single name: the channel name is ignored, so it is unknown here.
  formula = "two words";
  EXPECT_EQ(CheckFormula(engine_, false, "two words", &formula).code, kFormulaUnknownName);

  // Set directly, so the name stays in force after the compile and the special reference can be
  // looked at.
  engine_.SetOwnName("Self");
  FormulaCode code = MustCompile("self");
  EXPECT_EQ(code.Cells()[0].Channel(), kOwnChannelRef);
  FormulaCode stored;
  // That reference means something only while the name is set, so loading code that contains it is
  // refused.
  EXPECT_EQ(FormulaCode::Load(code.Cells(), &stored), E_INVALIDARG)
      << "a reference to the checked channel is never stored";
}

}  // namespace
}  // namespace mv
