/*
 * Converts between numbers and text independently of the process locale. Both readers, the lenient
 * LeadingNumber and the strict ParseLocaleNumber, first build a normalised text with "." and "e",
 * which ConvertNormalised then turns into a double. ParseWholeNumber adds rounding and range
 * checks to the strict reader. The functions keep no state between calls.
 */
#include "common/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/ascii.h"
#include "platform/rounding.h"

namespace mv {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Converts a normalised number text ("-12.5e3") without any locale.
bool ConvertNormalised(const std::string& normalised, double* value) {
  // from_chars accepts no leading "+", which is why both readers drop that sign. The result goes
  // through a local, so the caller's variable changes only on success.
  double v = 0;
  const auto result = std::from_chars(normalised.data(), normalised.data() + normalised.size(), v);
  if (result.ec != std::errc() || result.ptr != normalised.data() + normalised.size()) return false;
  if (!std::isfinite(v)) return false;
  *value = v;
  return true;
}

// Appends an exponent part read at s[*i] ("e", optional sign, digits) to
// *out. Leaves *i unchanged and appends nothing when no digit follows.
void TakeExponent(std::string_view s, size_t* i, std::string* out) {
  size_t j = *i + 1;
  // Writes "e" whichever letter was read, because from_chars does not know the "D" form: "1.5D3"
  // becomes "1.5e3".
  std::string exponent = "e";
  if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent.push_back(s[j++]);
  const size_t first_digit = j;
  while (j < s.size() && IsDigit(s[j])) exponent.push_back(s[j++]);
  // For "12e" the position stays on the letter. LeadingNumber then returns 12, while
  // ParseLocaleNumber refuses the text because characters remain.
  if (j == first_digit) return;
  out->append(exponent);
  *i = j;
}

}  // namespace

double LeadingNumber(std::string_view text) {
  std::string s;
  s.reserve(text.size());
  for (char c : text) {
    // Dropping blanks before parsing makes "1 234" read as 1234.
    if (c != ' ' && c != '\t' && c != '\n') s.push_back(c);
  }
  size_t i = 0;
  std::string normalised;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') normalised.push_back('-');
    ++i;
  }
  size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) {
    normalised.push_back(s[i++]);
    ++digits;
  }
  if (i < s.size() && s[i] == '.') {
    normalised.push_back('.');
    ++i;
    while (i < s.size() && IsDigit(s[i])) {
      normalised.push_back(s[i++]);
      ++digits;
    }
  }
  // Digits are counted on both sides of the point, so ".5" is a number but "." or "-" alone is
  // not.
  if (digits == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    TakeExponent(s, &i, &normalised);
  }
  double value = 0;
  return ConvertNormalised(normalised, &value) ? value : 0;
}

std::string StandardNumberText(double value) {
  // Negative zero also compares equal to 0, so it never shows a minus sign.
  if (value == 0) return " 0";
  char buffer[64];
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::general, 15);
  std::string text(buffer, result.ptr);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  const bool negative = text[0] == '-';
  const size_t digits_at = negative ? 1 : 0;
  // Removes the zero only when a point follows it: "0.5" becomes ".5" and "-0.25" becomes "-.25".
  if (text.size() > digits_at + 1 && text[digits_at] == '0' && text[digits_at + 1] == '.') {
    text.erase(digits_at, 1);
  }
  return negative ? text : " " + text;
}

bool ParseLocaleNumber(std::string_view text, std::string_view decimal_separator, double* value) {
  const std::string_view s = Trim(text, kSpaces);
  size_t i = 0;
  std::string normalised;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    if (s[i] == '-') normalised.push_back('-');
    ++i;
  }
  size_t digits = 0;
  bool separator_seen = false;
  while (i < s.size()) {
    if (IsDigit(s[i])) {
      normalised.push_back(s[i++]);
      // The separator may be several bytes long and is accepted once. A second one ends the loop,
      // and the leftover text makes the call fail.
      ++digits;
    } else if (!separator_seen && !decimal_separator.empty() &&
               s.substr(i, decimal_separator.size()) == decimal_separator) {
      normalised.push_back('.');
      i += decimal_separator.size();
      separator_seen = true;
    } else {
      break;
    }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) TakeExponent(s, &i, &normalised);
  if (i != s.size()) return false;
  return ConvertNormalised(normalised, value);
}

bool ParseWholeNumber(std::string_view text, int32_t* value) {
  double number = 0;
  if (!ParseLocaleNumber(text, ".", &number)) return false;
  // After a successful parse, an "e" can only belong to an exponent, so "1e3" is refused although
  // it is a whole number.
  if (Trim(text, kSpaces).find_first_of("eE") != std::string_view::npos) return false;
  const double rounded = RoundHalfEven(number);
  // The range is checked after rounding, so 2147483647.4 is still accepted. A double holds both
  // limits exactly.
  if (rounded < std::numeric_limits<int32_t>::min() ||
      rounded > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  *value = static_cast<int32_t>(rounded);
  return true;
}

std::string Utf8Prefix(std::string_view text, int count) {
  if (count <= 0) return {};
  int seen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Bytes of the form 10xxxxxx continue a code point. The cut is made only where the next one
    // starts, so a two-byte "µ" counts once and stays whole.
    const bool starts_code_point = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_code_point) {
      if (seen == count) return std::string(text.substr(0, i));
      ++seen;
    }
  }
  return std::string(text);
}

}  // namespace mv
