/*
 * Text helpers for a grid: two splitters that cut a string at a separator and keep empty parts, so
 * positions still match columns, and an ordering for cell texts. The ordering tries both texts as
 * numbers first and falls back to a comparison without case.
 */
#include "app/views/tree_settings/param_grid.h"

#include <algorithm>
#include <cctype>

#include "common/number_text.h"

namespace mv {

// The result has one part more than there are tabs: an empty text gives one empty part, and "a\t"
// gives "a" and an empty one.
std::vector<std::string> SplitTabs(std::string_view text) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (true) {
    const size_t tab = text.find('\t', start);
    if (tab == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, tab - start));
    start = tab + 1;
  }
}

std::vector<std::string> FormatHeaderTexts(std::string_view format) {
  std::vector<std::string> texts;
  size_t start = 0;
  while (true) {
    const size_t bar = format.find('|', start);
    std::string_view part =
        format.substr(start, bar == std::string_view::npos ? std::string_view::npos : bar - start);
    // At most one leading marker is dropped: "<Name|^Value" gives "Name" and "Value".
    if (!part.empty() && (part[0] == '<' || part[0] == '^' || part[0] == '>')) {
      part.remove_prefix(1);
    }
    texts.emplace_back(part);
    if (bar == std::string_view::npos) return texts;
    start = bar + 1;
  }
}

namespace {

bool AsNumber(std::string_view text, double* value) {
  return ParseLocaleNumber(text, ".", value);
}

int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // The cast matters because tolower is undefined for negative char values other than EOF.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  // With a common prefix the shorter text comes first, "ab" before "abc".
  return a.size() < b.size() ? -1 : 1;
}

}  // namespace

bool GridTextLess(std::string_view a, std::string_view b) {
  double na = 0;
  double nb = 0;
  const bool a_number = AsNumber(a, &na);
  const bool b_number = AsNumber(b, &nb);
  if (a_number && b_number) return na < nb;
  // Numbers sort before other text, so "2", "10", "a" is ascending order.
  if (a_number != b_number) return a_number;
  return CompareNoCase(a, b) < 0;
}

}  // namespace mv
