/*
 * Splits formula text into tokens by switching between two states: one expects an operand and also
 * takes prefix operators, "(" and function names, the other expects a binary operator, the
 * separator or ")". The state alone tells a prefix "-" from a binary one. Each reader appends its
 * tokens and moves the shared position past them, and the first error ends the run. Numbers beyond
 * the range of a double become a limit or zero instead of an error. Matching of parentheses and
 * argument counts is not checked here.
 */
#include "server/vchannels/formula/formula_tokenizer.h"

#include <charconv>
#include <cstring>
#include <string>

#include "server/vchannels/formula/formula_names.h"
#include "server/vchannels/formula/formula_token_table.h"
#include "server/vchannels/formula/range_limiter.h"

namespace mv {

namespace {

// Starting the operand search here skips the binary operators, so "-" is found as entry 22 and not
// as entry 1.
constexpr uint8_t kFirstOperandEntry = kCodeUnaryPlus;  // 21
constexpr uint8_t kLastPrefixEntry = kCodeOpen;          // 25

// The decimal order of magnitude of a number text whose conversion was out
// of range: positive when it overflowed, negative when it underflowed.
int64_t OrderOfMagnitude(std::string_view text) {
  size_t i = 0;
  int64_t significant_integer_digits = 0;
  int64_t leading_fraction_zeros = 0;
  bool nonzero_seen = false;
  for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
    // Leading zeros add no magnitude: "00120" counts three digits.
    if (text[i] != '0' || nonzero_seen) {
      nonzero_seen = true;
      ++significant_integer_digits;
    }
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && IsAsciiDigit(text[i]); ++i) {
      if (nonzero_seen) continue;
      if (text[i] == '0') {
        ++leading_fraction_zeros;
      } else {
        nonzero_seen = true;
      }
    }
  }
  // A text of zeros only has no magnitude; the caller turns any result that is not positive into
  // 0.
  if (!nonzero_seen) return -1;
  int64_t exponent = 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    for (; i < text.size() && IsAsciiDigit(text[i]); ++i) {
      // Dropping further digits from a billion on keeps the exponent below 10^10, so a very long
      // one cannot overflow.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (text[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  // "123.4e400" gives 3 + 400 = 403, and "0.001e-400" gives -2 - 400 = -402.
  const int64_t base =
      significant_integer_digits > 0 ? significant_integer_digits : -leading_fraction_zeros;
  return base + exponent;
}

class Tokenizer {
 public:
  // Holds a view of the text and references to the syntax and the token list, so all three must
  // outlive the object.
  Tokenizer(std::string_view text, const FormulaSyntax& syntax, size_t capacity,
            std::vector<FormulaToken>& tokens)
      : text_(text), syntax_(syntax), capacity_(capacity), tokens_(tokens) {}

  FormulaError Run();

 private:
  // Error 1 at the character at `pos`.
  FormulaError BadCharacter(size_t pos) const {
    return {kFormulaBadCharacter, static_cast<uint16_t>(pos), 1};
  }
  // Error 6: from the offending position to the end of the text.
  FormulaError TooMany(size_t pos) const {
    return {kFormulaTooLong, static_cast<uint16_t>(pos), static_cast<uint16_t>(text_.size() - pos)};
  }
  void Add(const FormulaCell& cell, size_t start, size_t end) {
    tokens_.push_back({cell, static_cast<uint16_t>(start), static_cast<uint16_t>(end)});
  }
  size_t SkipSpaces(size_t pos) const {
    while (pos < text_.size() && IsTokenSpace(text_[pos])) ++pos;
    return pos;
  }
  std::string_view EntryText(uint8_t code) const {
    // Points at the character inside the syntax, since the table knows only the default separator.
    if (code == kCodeSeparator) return std::string_view(&syntax_.separator, 1);
    return TokenInfoOf(code).text;
  }
  // In the operator state: one binary operator, separator or ")".
  FormulaError ReadOperator();
  // In the operand state: a prefix operator, "(", a function call, or an
  // operand. Sets *operand_done when the state moves on to operators.
  FormulaError ReadOperandSide(bool* operand_done);
  FormulaError ReadNumber();
  FormulaError ReadName();

  std::string_view text_;
  const FormulaSyntax& syntax_;
  size_t capacity_;
  std::vector<FormulaToken>& tokens_;
  size_t pos_ = 0;
};

FormulaError Tokenizer::Run() {
  bool operand_expected = true;
  while (true) {
    pos_ = SkipSpaces(pos_);
    if (pos_ >= text_.size()) break;
    FormulaError error;
    if (operand_expected) {
      bool done = false;
      error = ReadOperandSide(&done);
      if (done) operand_expected = false;
    } else {
      const size_t before = tokens_.size();
      error = ReadOperator();
      // A successful ReadOperator adds exactly one token, found at the old size. After ")" the
      // group is a complete operand, so another operator must follow; a binary operator or
      // separator calls for an operand.
      if (error.ok() && tokens_[before].code() != kCodeClose) operand_expected = true;
    }
    if (!error.ok()) return error;
  }
  // The text stopped after an operator, a separator or an opening parenthesis, as in "a +". Blank
  // text has no tokens and passes as an empty formula.
  if (operand_expected && !tokens_.empty()) {
    return {kFormulaUnexpectedEnd, static_cast<uint16_t>(text_.size() - 1), 1};
  }
  return {};
}

FormulaError Tokenizer::ReadOperator() {
  const std::string_view rest = text_.substr(pos_);
  // The first matching entry wins and no word boundary is needed, so "1 or2" reads as 1, or, 2.
  for (uint8_t code = 0; code <= kCodeClose; ++code) {
    const std::string_view entry = EntryText(code);
    if (!StartsWithNoCase(rest, entry)) continue;
    if (tokens_.size() >= capacity_) return TooMany(pos_);
    Add(MakeOperatorCell(code), pos_, pos_ + entry.size());
    pos_ += entry.size();
    return {};
  }
  return BadCharacter(pos_);
}

FormulaError Tokenizer::ReadOperandSide(bool* operand_done) {
  const std::string_view rest = text_.substr(pos_);
  for (uint8_t code = kFirstOperandEntry; code < kTokenCount; ++code) {
    const std::string_view entry = TokenInfoOf(code).text;
    if (!StartsWithNoCase(rest, entry)) continue;
    // Nothing here can end a formula, so a second slot must be free for what follows: with 9
    // tokens and a capacity of 10, 9 + 2 exceeds 10 and "-" is refused.
    if (code <= kLastPrefixEntry) {
      // Prefix operators and "(" are taken whatever follows them.
      if (tokens_.size() + 2 > capacity_) return TooMany(pos_);
      Add(MakeOperatorCell(code), pos_, pos_ + entry.size());
      pos_ += entry.size();
      return {};
    }
    // A function name only counts when no letter or digit continues it
    // (atan2 is not atan) and "(" follows after blanks.
    size_t p = pos_ + entry.size();
    if (p < text_.size() && (IsAsciiLetter(text_[p]) || IsAsciiDigit(text_[p]))) continue;
    while (p < text_.size() && IsAnySpace(text_[p])) ++p;
    if (p >= text_.size() || text_[p] != '(') break;  // an operand called like a function
    if (tokens_.size() + 2 > capacity_) return TooMany(pos_);
    size_t q = p + 1;
    while (q < text_.size() && IsAnySpace(text_[q])) ++q;
    if (q < text_.size() && text_[q] == ')') {
      // A call without arguments skips the operand state, which would reject the ")". Both tokens
      // span the whole call.
      Add(MakeOperatorCell(code), pos_, q + 1);
      Add(MakeOperatorCell(kCodeClose), pos_, q + 1);
      pos_ = q + 1;
      *operand_done = true;
      return {};
    }
    // The "(" is part of the function token, so no separate opening token follows; ReadOperator
    // later takes the ")".
    Add(MakeOperatorCell(code), pos_, p + 1);
    pos_ = p + 1;
    return {};
  }
  const char c = text_[pos_];
  if (IsAsciiDigit(c) || c == syntax_.decimal_point) {
    if (tokens_.size() >= capacity_) return TooMany(pos_);
    *operand_done = true;
    return ReadNumber();
  }
  if (IsNameStart(c)) {
    if (tokens_.size() >= capacity_) return TooMany(pos_);
    *operand_done = true;
    return ReadName();
  }
  return BadCharacter(pos_);
}

FormulaError Tokenizer::ReadNumber() {
  const size_t start = pos_;
  size_t p = pos_;
  while (p < text_.size() && IsAsciiDigit(text_[p])) ++p;
  if (p < text_.size() && text_[p] == syntax_.decimal_point) {
    ++p;
    while (p < text_.size() && IsAsciiDigit(text_[p])) ++p;
  }
  if (p < text_.size() && (text_[p] == 'e' || text_[p] == 'E')) {
    // The scan runs ahead on q while p stays before the "e", so "2e5" is taken whole but "2e+"
    // ends after the 2.
    size_t q = p + 1;
    if (q < text_.size() && (text_[q] == '+' || text_[q] == '-')) ++q;
    // Without digits the "e" is not part of the number.
    if (q < text_.size() && IsAsciiDigit(text_[q])) {
      p = q;
      while (p < text_.size() && IsAsciiDigit(text_[p])) ++p;
    }
  }
  std::string number(text_.substr(start, p - start));
  // The conversion accepts only ".", so with a decimal comma "3,5" is copied and becomes "3.5".
  if (syntax_.decimal_point != '.') {
    const size_t point = number.find(syntax_.decimal_point);
    if (point != std::string::npos) number[point] = '.';
  }
  Add(MakeNumberCell(ReadFormulaNumber(number)), start, p);
  pos_ = p;
  return {};
}

FormulaError Tokenizer::ReadName() {
  const size_t start = pos_;
  const size_t end = ScanName(text_, start);
  const std::string_view written = text_.substr(start, end - start);
  ChannelID id = kNoChannel;
  // The own name is compared first and as written, quotes included, so it takes precedence over an
  // input found by the look-up.
  if (!syntax_.own_name.empty() && EqualsNoCase(written, syntax_.own_name)) {
    id = kOwnChannelRef;
  } else {
    std::string_view bare = written;
    if (!bare.empty() && bare.front() == '"') {
      bare.remove_prefix(1);
      // After a lone quote the view is already empty, and back() must not be called on it.
      if (!bare.empty() && bare.back() == '"') bare.remove_suffix(1);
    }
    if (!bare.empty() && syntax_.lookups != nullptr) id = syntax_.lookups->FindInputByName(bare);
  }
  if (id == kNoChannel) {
    return {kFormulaUnknownName, static_cast<uint16_t>(start), static_cast<uint16_t>(end - start)};
  }
  size_t p = SkipSpaces(end);
  bool previous = false;
  // Blanks may stand between the name and its accent. Without an accent the position returns to
  // the end of the name, which keeps those blanks out of the token.
  if (p < text_.size() && text_[p] == '`') {
    previous = true;
    pos_ = p + 1;
  } else {
    pos_ = end;
  }
  Add(MakeReferenceCell(id, previous), start, pos_);
  return {};
}

}  // namespace

double ReadFormulaNumber(std::string_view text) {
  double value = 0.0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value,
                                         std::chars_format::general);
  (void)ptr;
  if (ec == std::errc::result_out_of_range) {
    // The conversion leaves the value untouched when out of range, so the text itself must tell
    // the direction: "1e400" gives 401 and the limit, "1e-400" gives -399 and 0.
    return OrderOfMagnitude(text) > 0 ? kFormulaValueLimit : 0.0;
  }
  // A lone decimal point, which ReadNumber lets through, has no digits to convert and counts as 0.
  if (ec != std::errc()) return 0.0;
  return LimitNumberFromText(value);
}

FormulaError TokenizeFormula(std::string_view text, const FormulaSyntax& syntax, size_t capacity,
                             std::vector<FormulaToken>& tokens) {
  // Earlier contents are discarded; after an error the list keeps the tokens read before it.
  tokens.clear();
  Tokenizer tokenizer(text, syntax, capacity, tokens);
  return tokenizer.Run();
}

}  // namespace mv
