/*
 * Takes formula text through tokenizer and compiler into FormulaCode, prints code back, and folds
 * constant parts. Compiling and printing each work on one snapshot of the settings. The character
 * pair, which clients may change without the lock, lives in a single atomic word, while the own
 * name, look-ups and last error rely on the caller holding the lock.
 */
#include "server/vchannels/formula/formula_engine.h"

#include <vector>

#include "common/combine_quality.h"
#include "server/vchannels/formula/formula_compiler.h"
#include "server/vchannels/formula/formula_names.h"
#include "server/vchannels/formula/formula_operations.h"
#include "server/vchannels/formula/formula_tokenizer.h"
#include "server/vchannels/formula/range_limiter.h"

namespace mv {

namespace {

// The decimal point goes in the low byte, the separator in the high one: '.' (0x2E) and ',' (0x2C)
// give 0x2C2E. The casts to uint8_t keep a negative char from spreading its sign bits over the
// other byte.
uint16_t PackCharacters(char decimal_point, char separator) {
  return static_cast<uint16_t>(static_cast<uint8_t>(decimal_point) |
                               (static_cast<uint16_t>(static_cast<uint8_t>(separator)) << 8));
}

}  // namespace

CFormulaEngine::CFormulaEngine(const Clock& clock, const TimeZone& zone)
    : clock_(clock), zone_(zone), random_state_(clock.Now() ^ 0x9E3779B97F4A7C15ull) {}

void CFormulaEngine::SetLookups(const FormulaLookups* lookups) {
  // Shared by every engine and counted from 1, so a FormulaCode whose stamp is still 0 does not
  // match an installed object and takes its addresses first.
  static std::atomic<uint64_t> installations{0};
  lookups_ = lookups;
  lookups_installation_ = ++installations;
}

// Going from '.' and ',' to ',' and ';', the first call asks for ',' twice, which cannot serve, so
// the old pair stays in use and the request is kept in the high half. The second call finds ','
// there and pairs it with ';'.
CFormulaEngine::CharacterChange CFormulaEngine::ChangeCharacters(char decimal_point,
                                                                 char separator, bool is_point) {
  uint32_t current = characters_.load();
  while (true) {
    const char point = is_point ? decimal_point : static_cast<char>((current >> 16) & 0xFF);
    const char sep = is_point ? static_cast<char>(current >> 24) : separator;
    const bool usable = IsUsableDecimalPoint(point, sep) && IsUsableSeparator(sep, point);
    const uint32_t in_use = usable ? PackCharacters(point, sep) : (current & 0xFFFF);
    const uint32_t next = in_use | (static_cast<uint32_t>(PackCharacters(point, sep)) << 16);
    // On failure `current` is reloaded and the pair judged again, so a character another client
    // set in between is not lost.
    if (characters_.compare_exchange_weak(current, next)) {
      return usable ? CharacterChange::kApplied : CharacterChange::kWaitingForTheOther;
    }
  }
}

CFormulaEngine::CharacterChange CFormulaEngine::SetDecimalPoint(char c) {
  // Unusable beside any separator: nothing to wait for.
  if (!IsUsableDecimalPoint(c, '\0')) return CharacterChange::kRefused;
  return ChangeCharacters(c, '\0', true);
}

CFormulaEngine::CharacterChange CFormulaEngine::SetListSeparator(char c) {
  if (!IsUsableSeparator(c, '\0')) return CharacterChange::kRefused;
  return ChangeCharacters('\0', c, false);
}

void CFormulaEngine::SetOwnName(std::string_view name) {
  if (IsSingleFormulaName(name)) {
    own_name_.assign(name);
  } else {
    own_name_.clear();
  }
}

FormulaSyntax CFormulaEngine::SyntaxSnapshot() const {
  // One load serves both characters, so a concurrent change cannot mix an old decimal point with a
  // new separator.
  const uint32_t characters = characters_.load();
  FormulaSyntax syntax;
  syntax.decimal_point = static_cast<char>(characters & 0xFF);
  syntax.separator = static_cast<char>((characters >> 8) & 0xFF);
  syntax.own_name = own_name_;
  syntax.lookups = lookups_;
  return syntax;
}

bool CFormulaEngine::Compile(std::string_view text, FormulaCode* code) {
  if (text.size() > kMaxFormulaTextLength) {
    last_error_ = {kFormulaTooLong, 0, 0};
    return false;
  }
  const FormulaSyntax syntax = SyntaxSnapshot();
  std::vector<FormulaToken> tokens;
  // Each stage overwrites the last error, so a successful compile also clears the one left by an
  // earlier call.
  last_error_ = TokenizeFormula(text, syntax, kMaxFormulaTokens, tokens);
  if (!last_error_.ok()) return false;
  std::vector<FormulaCell> cells;
  last_error_ = CompileFormulaTokens(tokens, kMaxFormulaCells, cells);
  if (!last_error_.ok()) return false;
  *code = FormulaCode(std::move(cells));
  return true;
}

void CFormulaEngine::GetErrorPosition(int* start, int* size) const {
  *start = last_error_.start;
  *size = last_error_.size;
}

FormulaError CFormulaEngine::FormatFormula(std::span<const FormulaCell> cells, std::string* text,
                                           size_t text_capacity, size_t part_capacity) const {
  return FormatFormulaCells(cells, SyntaxSnapshot(), text_capacity, part_capacity, *text);
}

// Replays the code with `out` as both stack and new code, folding when the operand cells at its
// end are all numbers. 1+2+c, in postfix 1 2 + c +, shrinks to 3 c +, but c+1+2 stays, because its
// second plus finds an operator cell before the 2.
void CFormulaEngine::Simplify(FormulaCode* code) {
  // A view into the cells of *code itself, which is why the result is built aside and assigned
  // last.
  const std::span<const FormulaCell> cells = code->Cells();
  std::vector<FormulaCell> out;
  out.reserve(cells.size());
  Quality ignored = kQualityGood;
  double args[kMaxFormulaCells];
  for (const FormulaCell& cell : cells) {
    const uint8_t op = cell.code;
    if (IsBinaryCode(op) && out.size() >= 2 && out[out.size() - 2].IsNumber() && out.back().IsNumber()) {
      const double a = out[out.size() - 2].NumberValue();
      const double b = out.back().NumberValue();
      out.pop_back();
      out.back() = MakeNumberCell(LimitRange(ApplyBinaryOperator(op, a, b, ignored), ignored));
    } else if (IsUnaryCode(op) && !out.empty() && out.back().IsNumber()) {
      out.back() = MakeNumberCell(ApplyUnaryOperator(op, out.back().NumberValue(), ignored));
    } else if (IsFunctionCode(op) && op != kCodeTime && op != kCodeDate && op != kCodeRand) {
      const auto count = static_cast<size_t>(cell.ArgCount());
      // Tested before the subtractions below, which would wrap around in unsigned arithmetic if
      // `out` held fewer cells than the call has arguments.
      bool constant = count <= out.size();
      for (size_t k = 0; constant && k < count; ++k) {
        constant = out[out.size() - count + k].IsNumber();
        args[k] = constant ? out[out.size() - count + k].NumberValue() : 0.0;
      }
      if (!constant || count == 0) {
        out.push_back(cell);
        continue;
      }
      const double value =
          IsBlockFunctionCode(op)
              ? args[0]
              : LimitRange(ApplyPlainFunction(op, args, static_cast<int>(count), ignored), ignored);
      out.resize(out.size() - count);
      out.push_back(MakeNumberCell(value));
    } else {
      // Kept as they are: numbers, references, operators with an operand that is not constant, and
      // "time", "date" and "rand", whose value depends on when they run.
      out.push_back(cell);
    }
  }
  *code = FormulaCode(std::move(out));
}

}  // namespace mv
