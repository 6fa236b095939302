/*
 * Finds where a name in formula text ends and decides whether it can stand without quotes. Writing
 * and the single-name check both rest on the plain-name test, so changing it shifts both.
 */
#include "server/vchannels/formula/formula_names.h"

namespace mv {

bool StartsWithNoCase(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (size_t i = 0; i < word.size(); ++i) {
    if (AsciiLower(text[i]) != AsciiLower(word[i])) return false;
  }
  return true;
}

size_t ScanName(std::string_view text, size_t start) {
  size_t pos = start + 1;
  if (text[start] == '"') {
    while (pos < text.size() && text[pos] != '"') ++pos;
    return pos < text.size() ? pos + 1 : pos;
  }
  while (pos < text.size() && IsNameChar(text[pos])) ++pos;
  return pos;
}

bool IsPlainFormulaName(std::string_view name) {
  // A double quote passes IsNameStart, so it is refused separately.
  if (name.empty() || name[0] == '"' || !IsNameStart(name[0])) return false;
  for (char c : name) {
    if (!IsNameChar(c)) return false;
  }
  return !StartsWithNoCase(name, "not") && !StartsWithNoCase(name, "bitnot");
}

std::string WriteFormulaName(std::string_view name) {
  if (IsPlainFormulaName(name)) return std::string(name);
  std::string written;
  written.reserve(name.size() + 2);
  written += '"';
  written += name;
  written += '"';
  return written;
}

bool IsSingleFormulaName(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '"') {
    // An unclosed name also scans to the end of the text, so the last character is checked too;
    // the size test refuses an empty pair of quotes.
    return text.size() > 2 && ScanName(text, 0) == text.size() && text.back() == '"';
  }
  return IsPlainFormulaName(text);
}

}  // namespace mv
