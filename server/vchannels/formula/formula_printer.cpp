/*
 * Turns postfix cells back into infix text by running them over a stack of printed parts, each
 * carrying the precedence of its outermost operation. Operands push a part, operators merge the
 * topmost parts in place, and a function replaces its arguments by one call. Whether a part needs
 * parentheses is decided when it is merged, from its stored precedence and that of the operator
 * taking it in. The caller's text is written only after the whole code has been printed.
 */
#include "server/vchannels/formula/formula_printer.h"

#include <charconv>
#include <vector>

#include "server/vchannels/formula/formula_names.h"
#include "server/vchannels/formula/formula_token_table.h"

namespace mv {

namespace {

// One printed sub-expression and the precedence of its outermost operation.
struct Part {
  std::string text;
  uint8_t precedence;
};

constexpr FormulaError kNotOneExpression{kFormulaNotOneExpression, 0, 0};
constexpr FormulaError kTooLong{kFormulaTooLong, 0, 0};

std::string Parenthesised(const Part& part, bool needed) {
  return needed ? "(" + part.text + ")" : part.text;
}

std::string ReferenceText(const FormulaCell& cell, const FormulaSyntax& syntax) {
  const ChannelID id = cell.Channel();
  std::string name;
  if (id == kOwnChannelRef) {
    name = std::string(syntax.own_name);
  } else if (syntax.lookups != nullptr) {
    if (auto raw = syntax.lookups->GetInputName(id); raw && !raw->empty()) {
      name = WriteFormulaName(*raw);
    }
  }
  // An empty own name, absent look-ups and a channel without a name all end up here, so a
  // reference never prints as nothing.
  if (name.empty()) name = "#???#";
  if (cell.code == kCodePreviousSample) name += '`';
  return name;
}

}  // namespace

std::string FormatFormulaNumber(double value, char decimal_point) {
  char buffer[64];
  // With 15 digits the longest text, such as "-1.23456789012345e-300", has 22 characters, so the
  // buffer always suffices and the error code needs no test.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                    std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  if (decimal_point != '.') {
    const size_t point = text.find('.');
    if (point != std::string::npos) text[point] = decimal_point;
  }
  return text;
}

FormulaError FormatFormulaCells(std::span<const FormulaCell> cells, const FormulaSyntax& syntax,
                                size_t text_capacity, size_t part_capacity, std::string& text) {
  std::vector<Part> parts;
  parts.reserve(cells.size() < part_capacity ? cells.size() : part_capacity);
  for (const FormulaCell& cell : cells) {
    const uint8_t code = cell.code;
    if (code == kCodeNumber) {
      if (parts.size() >= part_capacity) return kTooLong;
      parts.push_back({FormatFormulaNumber(cell.NumberValue(), syntax.decimal_point),
                       kPrecedenceOperand});
    } else if (IsReferenceCode(code)) {
      if (parts.size() >= part_capacity) return kTooLong;
      parts.push_back({ReferenceText(cell, syntax), kPrecedenceOperand});
    } else if (IsBinaryCode(code)) {
      if (parts.size() < 2) return kNotOneExpression;
      const TokenInfo& info = TokenInfoOf(code);
      // The right part is moved out before the pop destroys it; the left part then becomes the top
      // and is reused for the result.
      Part right = std::move(parts.back());
      parts.pop_back();
      Part& left = parts.back();
      // Operators group from the left, so equal precedence puts parentheses on the right side
      // only: a b - c - prints "a - b - c", but a b c - - prints "a - (b - c)".
      left.text = Parenthesised(left, left.precedence < info.precedence) + " " + info.text + " " +
                  Parenthesised(right, right.precedence <= info.precedence);
      left.precedence = info.precedence;
      if (left.text.size() >= text_capacity) return kTooLong;
    } else if (code >= kCodeUnaryPlus && code <= kCodeBitNot) {
      if (parts.empty()) return kNotOneExpression;
      Part& operand = parts.back();
      // A nested prefix operator has equal precedence and stays bare, as in "--a", while a binary
      // operation inside gives "-(a + b)".
      operand.text = TokenInfoOf(code).text + Parenthesised(operand, operand.precedence < kPrecedenceUnary);
      operand.precedence = kPrecedenceUnary;
      if (operand.text.size() >= text_capacity) return kTooLong;
    } else if (IsFunctionCode(code)) {
      const int16_t args = cell.ArgCount();
      if (args < 0 || static_cast<size_t>(args) > parts.size()) return kNotOneExpression;
      std::string call = TokenInfoOf(code).text;
      call += '(';
      // Without arguments this equals parts.size(), so the loop is skipped and the call prints as
      // "rand()".
      const size_t first = parts.size() - static_cast<size_t>(args);
      for (size_t i = first; i < parts.size(); ++i) {
        if (i > first) {
          call += syntax.separator;
          call += ' ';
        }
        call += parts[i].text;
      }
      call += ')';
      parts.resize(first);
      if (call.size() >= text_capacity) return kTooLong;
      if (parts.size() >= part_capacity) return kTooLong;
      parts.push_back({std::move(call), kPrecedenceOperand});
    } else {
      return kNotOneExpression;
    }
  }
  if (parts.empty() && cells.empty()) {
    text.clear();
    return {};
  }
  if (parts.size() != 1) return kNotOneExpression;
  // A lone number or reference has not passed any length test yet, so the final text is measured
  // here.
  if (parts[0].text.size() + 1 > text_capacity) return kTooLong;
  text = std::move(parts[0].text);
  return {};
}

}  // namespace mv
