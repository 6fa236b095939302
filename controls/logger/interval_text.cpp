/*
 * Converts between numbers and the comma lists the logger uses, independent of the locale because
 * it relies on to_chars and from_chars.
 */
#include "controls/logger/interval_text.h"

#include <charconv>
#include <cmath>

namespace mv {

std::string ShortNumber(double value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return "0";
  std::string text(buffer, end);
  // At most one of the two erasures applies: "0.5" becomes ".5" and "-0.25" becomes "-.25". A
  // plain "0" has no point and stays.
  if (text.rfind("0.", 0) == 0) text.erase(0, 1);
  if (text.rfind("-0.", 0) == 0) text.erase(1, 1);
  return text;
}

std::vector<std::optional<double>> ParseNumberList(std::string_view text) {
  std::vector<std::optional<double>> out;
  size_t start = 0;
  while (start < text.size()) {
    size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) comma = text.size();
    std::string_view field = text.substr(start, comma - start);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (!field.empty() && field.front() == '.') {
      // from_chars wants a digit before the point; the lists leave it out.
      std::string with_zero = "0" + std::string(field);
      auto r = std::from_chars(with_zero.data(), with_zero.data() + with_zero.size(), value);
      ec = r.ec;
      // Maps the end back to the original field, less the added zero: for ".5" the parse of "0.5"
      // stops at 3, giving 2, the field's full length.
      ptr = field.data() + (r.ptr - with_zero.data() - 1);
    }
    const bool whole = !field.empty() && ec == std::errc() && ptr == field.data() + field.size();
    // from_chars accepts "inf" and "nan", so finiteness is checked apart.
    out.push_back(whole && std::isfinite(value) ? std::optional<double>(value) : std::nullopt);
    start = comma + 1;
  }
  return out;
}

}  // namespace mv
