// Random formula text through the reader, the compiler and the printer. The
// first byte picks the decimal point and separator and whether the rest is
// the text itself or drives a writer of random expressions (so that random
// input often forms a formula).
// Checks that errors point inside the text and that printing is a fixed
// point: printed text re-reads and prints the same again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/clock.h"
#include "server/vchannels/formula/formula_check.h"
#include "server/vchannels/formula/formula_engine.h"
#include "tests/server/vchannels/formula/fake_channels.h"

namespace {

using namespace mv;

// Aborts instead of using assert, so the check stays in builds with NDEBUG, and the fuzzer sees
// the abort as a crash.
void Require(bool condition) {
  if (!condition) std::abort();
}

// The engine is built from the clock and the zone, so both must be declared before it. They are
// then also destroyed after it.
struct Setup {
  Setup() : zone(0), engine(clock, zone) {
    // Names chosen to collide: "Temp" and "temp" differ only in case, "time" is also a function,
    // and "nothing" begins with an operator word. The nine names get identifiers 0x01000001 to
    // 0x01000009 and the values 1 to 9.
    const char* names[] = {"a", "b", "x1", "time", "My Chan", "nothing", "Temp", "temp", "a.b#_c"};
    ChannelID id = 0x01000001;
    for (const char* name : names) {
      channels.Add(id, name, static_cast<double>(id & 0xF), kQualityGood, id);
      channels.SetPrevious(id, 1.5, kQualityUncertain, 1);
      ++id;
    }
    // This is the identifier under which the fuzz target evaluates the compiled code.
    channels.MarkVirtual(0x02000000);
    engine.SetLookups(&channels);
  }
  ManualClock clock;
  FixedTimeZone zone;
  FakeChannels channels;
  CFormulaEngine engine;
};

// Writes a random expression driven by the input bytes, so that random
// input mostly forms formulas (with fragments that may break them).
class ExpressionWriter {
 public:
  // Separator and decimal point must match those the fuzz target sets in the engine, or most
  // written formulas would fail to read.
  ExpressionWriter(const uint8_t* data, size_t size, bool european)
      : data_(data), size_(size), separator_(european ? "; " : ", "), point_(european ? ',' : '.') {}

  std::string Write() {
    std::string text;
    Expression(0, &text);
    return text;
  }

 private:
  // Used-up input gives 0, which ends the recursion: an expression of byte 0 is an operand, and an
  // operand of byte 0 is the number "0".
  uint8_t Next() { return pos_ < size_ ? data_[pos_++] : 0; }

  void Operand(std::string* out) {
    static const char* const kNames[] = {"a", "b", "x1", "time", "\"My Chan\"", "\"nothing\"",
                                         "Temp", "TEMP", "a.b#_c", "nothing", "zz", "\"\""};
    // One byte decides the whole shape. The bytes 24, 5, 25, 3 write "5.25e3": 24 is divisible by
    // 3 and has bits 8 and 16 set but not 32.
    const uint8_t b = Next();
    if (b % 3 == 0) {
      *out += std::to_string(Next());
      if (b & 8) *out += std::string(1, point_) + std::to_string(Next());
      if (b & 16) *out += "e" + std::string(b & 32 ? "-" : "") + std::to_string(Next() % 40);
    } else {
      *out += kNames[Next() % (sizeof(kNames) / sizeof(kNames[0]))];
      if (b & 64) *out += "`";
    }
  }

  void Expression(int depth, std::string* out) {
    static const char* const kBinary[] = {" + ", "-", " * ", "/", "^", " mod ", "<<", ">>", ">=",
                                          "<>", "=", " and ", " or ", " xor ", " bitand ", " bitor ",
                                          " < ", " > ", "<="};
    static const char* const kUnary[] = {"-", "+", "not ", "bitnot "};
    static const char* const kFunctions[] = {"sqrt", "exp", "log10", "log", "round", "abs", "sin",
                                             "time", "date", "atan2", "bit", "min", "max", "rand",
                                             "avg", "byte", "t_avg", "t_max", "t_min", "if",
                                             "ros_tee", "ros_delta", "ros_rect"};
    static const char* const kBreakers[] = {"(", ")", ",", "$", "\"", " ", "e", "`", "+", "1e"};
    const uint8_t b = Next();
    // The breaker goes in front of an operand, because 0xFF % 5 is 0 and the switch still runs.
    if (b == 0xFF) *out += kBreakers[Next() % (sizeof(kBreakers) / sizeof(kBreakers[0]))];
    // Below depth 5 only operands are written, which bounds the recursion whatever the input says.
    switch (depth > 5 ? 0 : b % 5) {
      case 0:
        Operand(out);
        break;
      case 1:
        Expression(depth + 1, out);
        *out += kBinary[Next() % (sizeof(kBinary) / sizeof(kBinary[0]))];
        Expression(depth + 1, out);
        break;
      case 2:
        *out += kUnary[Next() % 4];
        Expression(depth + 1, out);
        break;
      case 3:
        *out += "(";
        Expression(depth + 1, out);
        *out += ")";
        break;
      default: {
        *out += kFunctions[Next() % (sizeof(kFunctions) / sizeof(kFunctions[0]))];
        *out += "(";
        // Zero to eight arguments, whatever the function takes, so wrong counts are tried as well.
        const int args = Next() % 9;
        for (int i = 0; i < args; ++i) {
          if (i > 0) *out += separator_;
          Expression(depth + 1, out);
        }
        *out += ")";
      }
    }
  }

  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  std::string separator_;
  char point_;
};

}  // namespace

// Bits of the first byte: 1 picks the decimal comma with ";", 2 goes to CheckFormula as its flag,
// 4 turns on the writer. A first byte of 5 writes a European formula.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Setup setup;
  CFormulaEngine& engine = setup.engine;
  if (size == 0) return 0;
  const bool european = (data[0] & 1) != 0;
  // Both settings pairs are valid; a refusal is a fault worth a crash.
  using Change = mv::CFormulaEngine::CharacterChange;
  // The engine lives on between inputs, so the pair is set anew each time. The point comes first
  // because "," cannot become the separator while it is still the decimal point; likewise ";" must
  // be in place before the decimal comma.
  if (engine.SetDecimalPoint('.') != Change::kApplied) std::abort();
  if (engine.SetListSeparator(european ? ';' : ',') != Change::kApplied) std::abort();
  if (european && engine.SetDecimalPoint(',') != Change::kApplied) std::abort();
  const std::string text = (data[0] & 4) != 0
                               ? ExpressionWriter(data + 1, size - 1, european).Write()
                               : std::string(reinterpret_cast<const char*>(data + 1), size - 1);

  FormulaCode code;
  if (!engine.Compile(text, &code)) {
    const FormulaError& e = engine.LastError();
    Require(e.code >= kFormulaBadCharacter && e.code <= kFormulaBadBlockLength);
    Require(static_cast<size_t>(e.start) + e.size <= text.size());
  } else {
    Require(code.Size() <= kMaxFormulaCells);
    Require(IsRunnableFormulaCode(code.Cells()));
    std::string printed;
    const FormulaError pe = engine.FormatFormula(code.Cells(), &printed);
    // Canonical spacing can make the text longer than what was read, so length is the one accepted
    // reason not to print.
    Require(pe.ok() || pe.code == kFormulaTooLong);
    if (pe.ok()) {
      FormulaCode again;
      Require(engine.Compile(printed, &again));
      std::string reprinted;
      Require(engine.FormatFormula(again.Cells(), &reprinted).ok());
      Require(reprinted == printed);
      FormulaCode third;
      // Compared with the second code, not the first: printing may round a number once, and only
      // after that must the code stay the same.
      Require(engine.Compile(reprinted, &third) && third == again);
    }
    engine.Evaluate(code, 0x02000000, 0, 0);
    // Simplify works in place, so it gets a copy.
    FormulaCode folded = code;
    engine.Simplify(&folded);
    Require(IsRunnableFormulaCode(folded.Cells()));
    std::string folded_text;
    engine.FormatFormula(folded.Cells(), &folded_text);
  }
  // The check with the text itself as the channel's own name.
  std::string checked = text;
  const FormulaError ce = CheckFormula(engine, (data[0] & 2) != 0, text.substr(0, 12), &checked);
  // On an error the caller's text must come back untouched.
  Require(ce.ok() || checked == text);
  // A name left behind would change how the next input reads.
  Require(engine.OwnName().empty());
  return 0;
}
