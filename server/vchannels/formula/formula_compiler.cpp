/*
 * Reorders formula tokens from infix to postfix cells in one pass with a stack of pending tokens.
 * Operands go straight to the output, while operators wait until a token of lower or equal
 * precedence, a closing parenthesis or the end releases them. Errors carry the position of the
 * token that caused them, which for a delayed operator lies before the token being read.
 */
#include "server/vchannels/formula/formula_compiler.h"

#include <cstring>

#include "server/vchannels/formula/formula_token_table.h"

namespace mv {

namespace {

class Compiler {
 public:
  Compiler(std::span<const FormulaToken> tokens, size_t capacity, std::vector<FormulaCell>& cells)
      : tokens_(tokens), capacity_(capacity), cells_(cells) {}

  FormulaError Run();

 private:
  static FormulaError At(int16_t code, const FormulaToken& t) {
    return {code, t.start, static_cast<uint16_t>(t.end - t.start)};
  }
  // A function's errors point at its name only, not at the "(" it covers.
  static FormulaError AtName(int16_t code, const FormulaToken& t) {
    return {code, t.start, static_cast<uint16_t>(std::strlen(TokenInfoOf(t.code()).text))};
  }
  // Precedence of a stacked token; functions and "(" stop every operator.
  static uint8_t StackPrecedence(const FormulaToken& t) {
    const TokenKind kind = TokenInfoOf(t.code()).kind;
    if (kind == TokenKind::kFunction || kind == TokenKind::kOpen) return 0;
    return TokenInfoOf(t.code()).precedence;
  }
  FormulaError Emit(const FormulaCell& cell, const FormulaToken& source) {
    if (cells_.size() >= capacity_) return At(kFormulaTooLong, source);
    cells_.push_back(cell);
    return {};
  }
  FormulaError EmitFunction(const FormulaToken& t, int args);
  FormulaError PushOperator(const FormulaToken& t);
  FormulaError Close(const FormulaToken& close);
  FormulaError Finish();

  std::span<const FormulaToken> tokens_;
  size_t capacity_;
  std::vector<FormulaCell>& cells_;
  std::vector<FormulaToken> stack_;
};

FormulaError Compiler::Run() {
  for (size_t i = 0; i < tokens_.size(); ++i) {
    const FormulaToken& t = tokens_[i];
    const uint8_t code = t.code();
    FormulaError error;
    if (code == kCodeNumber || IsReferenceCode(code)) {
      error = Emit(t.cell, t);
    } else if (IsFunctionCode(code)) {
      // Close counts arguments as separators plus one and so cannot yield zero. An empty list is
      // therefore settled here by looking ahead, and `++i` skips its closing parenthesis.
      if (i + 1 < tokens_.size() && tokens_[i + 1].code() == kCodeClose) {
        error = EmitFunction(t, 0);  // an empty argument list
        ++i;
      } else {
        stack_.push_back(t);
      }
    } else if (code == kCodeOpen) {
      stack_.push_back(t);
    } else if (code == kCodeClose) {
      error = Close(t);
    } else {
      error = PushOperator(t);
    }
    if (!error.ok()) return error;
  }
  return Finish();
}

FormulaError Compiler::EmitFunction(const FormulaToken& t, int args) {
  const TokenInfo& info = TokenInfoOf(t.code());
  if (args < info.min_args || args > info.max_args) return AtName(kFormulaArgumentCount, t);
  // The arguments' cells are already in the output, so the last cell ends the last argument. A
  // length written as 5+5 ends in an operator cell and is refused.
  if (IsBlockFunctionCode(t.code())) {
    // The block length must be written as a plain number.
    const bool ok = !cells_.empty() && cells_.back().IsNumber() &&
                    cells_.back().NumberValue() >= 1.0 &&
                    cells_.back().NumberValue() <= kMaxBlockLength;
    if (!ok) return AtName(kFormulaBadBlockLength, t);
  }
  return Emit(MakeFunctionCell(t.code(), static_cast<int16_t>(args)), t);
}

FormulaError Compiler::PushOperator(const FormulaToken& t) {
  const uint8_t p = TokenInfoOf(t.code()).precedence;
  while (!stack_.empty()) {
    const uint8_t top = StackPrecedence(stack_.back());
    // Equal binary precedences pop, so 1-2-3 becomes 1 2 - 3 -. Equal prefix operators do not,
    // because the earlier one still waits for its operand. A separator leaves earlier separators
    // stacked, since Close has to count them.
    const bool pop = p < top || (p == top && p != kPrecedenceSeparator && p != kPrecedenceUnary);
    if (!pop) break;
    const FormulaToken popped = stack_.back();
    stack_.pop_back();
    const FormulaError error = Emit(MakeOperatorCell(popped.code()), popped);
    if (!error.ok()) return error;
  }
  // A unary plus changes no value and has no runnable code, so it is dropped: +2 compiles to the
  // single cell 2.
  if (t.code() != kCodeUnaryPlus) stack_.push_back(t);
  return {};
}

// Unwinds the stack to the matching opener. For f(1,2+3) it holds f, the separator and the plus:
// the plus is emitted, one separator is counted, and f is emitted with two arguments.
FormulaError Compiler::Close(const FormulaToken& close) {
  int separators = 0;
  FormulaToken last_separator{};  // the one nearest the ")"
  while (true) {
    if (stack_.empty()) return At(kFormulaUnmatchedClose, close);
    const FormulaToken top = stack_.back();
    stack_.pop_back();
    const uint8_t code = top.code();
    if (code == kCodeOpen) {
      // Plain parentheses hold one expression.
      if (separators > 0) return At(kFormulaBadCharacter, last_separator);
      return {};
    }
    if (IsFunctionCode(code)) return EmitFunction(top, 1 + separators);
    if (code == kCodeSeparator) {
      if (separators++ == 0) last_separator = top;
      continue;
    }
    const FormulaError error = Emit(MakeOperatorCell(code), top);
    if (!error.ok()) return error;
  }
}

FormulaError Compiler::Finish() {
  // An unclosed "(" or call is the better diagnosis for a separator inside
  // it; a separator is only reported when no call is left open.
  const FormulaToken* separator = nullptr;
  // Walks down from the top, so the innermost open call is reported: f(g(1 names g. A separator is
  // only remembered until the scan ends, because an opener may lie beneath it.
  for (size_t i = stack_.size(); i-- > 0;) {
    const uint8_t code = stack_[i].code();
    if (code == kCodeOpen) return At(kFormulaNotClosed, stack_[i]);
    if (IsFunctionCode(code)) return AtName(kFormulaNotClosed, stack_[i]);
    if (code == kCodeSeparator && separator == nullptr) separator = &stack_[i];
  }
  if (separator != nullptr) return At(kFormulaBadCharacter, *separator);
  // Only operators are left, the scan having returned on everything else. Popping emits the later
  // ones first, which bind at least as tightly as those below.
  while (!stack_.empty()) {
    const FormulaToken top = stack_.back();
    stack_.pop_back();
    const FormulaError error = Emit(MakeOperatorCell(top.code()), top);
    if (!error.ok()) return error;
  }
  return {};
}

}  // namespace

FormulaError CompileFormulaTokens(std::span<const FormulaToken> tokens, size_t cell_capacity,
                                  std::vector<FormulaCell>& cells) {
  cells.clear();
  Compiler compiler(tokens, cell_capacity, cells);
  return compiler.Run();
}

}  // namespace mv
