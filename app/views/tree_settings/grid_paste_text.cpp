/*
 * Takes pasted cell text apart: one function tells a single line from several, the other makes
 * rows of fields in one forward scan.
 */
#include "app/views/tree_settings/grid_paste_text.h"

namespace mv {

bool IsOnePasteLine(std::string_view text) {
  const size_t cr = text.find('\r');
  if (cr == std::string_view::npos) return true;
  const std::string_view rest = text.substr(cr + 1);
  return rest.empty() || rest == "\n";
}

std::vector<std::vector<std::string>> SplitPasteLines(std::string_view text) {
  std::vector<std::vector<std::string>> lines;
  size_t at = 0;
  std::vector<std::string> line;
  while (at < text.size()) {
    const size_t end = text.find_first_of("\t\r", at);
    if (end == std::string_view::npos) {
      line.emplace_back(text.substr(at));
      at = text.size();
      break;
    }
    // An empty field is kept, so "a\t\tb" gives three fields and later cells stay in their
    // columns.
    line.emplace_back(text.substr(at, end - at));
    at = end + 1;
    if (text[end] == '\r') {
      if (at < text.size() && text[at] == '\n') ++at;
      lines.push_back(std::move(line));
      line.clear();
    } else if (at == text.size()) {
      break;  // a tab at the very end ends the line
    }
  }
  // Only a last line without a CR is still pending here; "a\r\n" yields one row, not an extra
  // empty one.
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace mv
