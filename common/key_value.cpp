/*
 * Looks up and writes "key = value" lines in a text. Lookups need the form PrepareKeyValueText
 * produces, because a key is found only behind a carriage return and its line must end with one.
 * The readers share one search and differ in how they convert the value text; when they return
 * false, the caller's default has been stored. The writers append a whole line or, on refusal,
 * nothing.
 */
#include "common/key_value.h"

#include <cmath>
#include <limits>

#include "common/number_text.h"
#include "platform/ascii.h"
#include "platform/rounding.h"

namespace mv {

namespace {

// The value text (between "=" and the line end) of the first line of `key`
// that qualifies; false when none does.
bool FindValueText(std::string_view text, std::string_view key, std::string_view* value_text) {
  if (key.empty()) return false;
  // The carriage return ties the key to the start of a line, so "Gain" is not found inside
  // "OldGain". Case must match.
  std::string needle = "\r";
  needle.append(key);
  size_t from = 0;
  while (true) {
    const size_t at = text.find(needle, from);
    if (at == std::string_view::npos) return false;
    from = at + 1;
    const size_t after = at + needle.size();
    if (after >= text.size()) return false;
    const char next = text[after];
    // Without this test the key "Gain" would match the line "Gain2 = 5". The search moves on to
    // later lines instead.
    if (next != ' ' && next != '=' && next != '\t') continue;
    const size_t line_end = text.find('\r', after);
    if (line_end == std::string_view::npos) continue;
    // The "=" must stand on the key's own line: a line without one must not
    // borrow the value of the line below.
    const size_t equals = text.find('=', after);
    // The search for "=" runs to the end of the text, so a hit beyond line_end belongs to a later
    // line.
    if (equals == std::string_view::npos || equals > line_end) continue;
    *value_text = text.substr(equals + 1, line_end - equals - 1);
    return true;
  }
}

bool ValidKey(std::string_view key) {
  // A key "a b" would also answer a lookup of "a", since a blank may follow a key.
  return !key.empty() && key.find_first_of(" \t=\r\n") == std::string_view::npos;
}

}  // namespace

std::string PrepareKeyValueText(std::string_view file_text) {
  std::string prepared;
  prepared.reserve(file_text.size() + 2);
  prepared.push_back('\r');
  // CR LF becomes two carriage returns; the empty line between them matches no key, so both
  // line-end styles can be read.
  for (char c : file_text) prepared.push_back(c == '\n' ? '\r' : c);
  prepared.push_back('\r');
  return prepared;
}

bool ReadKeyValue(std::string_view text, std::string_view key, double* value,
                  double default_value) {
  std::string_view value_text;
  if (!FindValueText(text, key, &value_text)) {
    *value = default_value;
    return false;
  }
  *value = LeadingNumber(value_text);
  return true;
}

bool ReadKeyValue(std::string_view text, std::string_view key, int32_t* value,
                  int32_t default_value) {
  std::string_view value_text;
  if (FindValueText(text, key, &value_text)) {
    const double rounded = RoundHalfEven(LeadingNumber(value_text));
    // The range is tested before the cast, as converting a double outside int32_t is undefined.
    // NaN fails the comparisons and gives the default.
    if (rounded >= std::numeric_limits<int32_t>::min() &&
        rounded <= std::numeric_limits<int32_t>::max()) {
      *value = static_cast<int32_t>(rounded);
      return true;
    }
  }
  *value = default_value;
  return false;
}

bool ReadKeyValue(std::string_view text, std::string_view key, std::string* value,
                  std::string_view default_value) {
  std::string_view value_text;
  if (FindValueText(text, key, &value_text)) {
    const size_t open = value_text.find('"');
    // An unquoted value is read as a number and returned as that number's text, not as it stands
    // in the line.
    if (open == std::string_view::npos) {
      *value = std::string(Trim(StandardNumberText(LeadingNumber(value_text)), kSpaces));
      return true;
    }
    const size_t close = value_text.find('"', open + 1);
    // An opening quote without a closing one on the same line gives the default.
    if (close != std::string_view::npos) {
      *value = std::string(value_text.substr(open + 1, close - open - 1));
      return true;
    }
  }
  *value = std::string(default_value);
  return false;
}

bool WriteKeyValue(std::string* out, std::string_view key, std::string_view text) {
  if (!ValidKey(key) || text.find_first_of("\r\n") != std::string_view::npos) return false;
  out->append(key);
  // The quotes keep a text such as "007" from being read back through the number conversion.
  out->append(" = \"");
  out->append(text);
  out->append("\"\r\n");
  return true;
}

bool WriteKeyNumber(std::string* out, std::string_view key, double number) {
  if (!ValidKey(key) || !std::isfinite(number)) return false;
  out->append(key);
  out->append(" =");
  out->append(StandardNumberText(number));
  out->append("\r\n");
  return true;
}

}  // namespace mv
